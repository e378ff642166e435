// The support library's file stream and the raw file routines it is built on.
//
// Thread safety: a stream is used by one thread at a time; the raw routines may be called
// on any thread, each handle by one thread at a time.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "foot/platform/win32/file_handle.h"
#include "foot/support/object.h"

namespace foot {

class Exception;

// Bit 0 of a stream's access word: empty the file right after opening it. It is the
// library's own and never reaches the system.
inline constexpr uint32_t AccessTruncate = 1;

// The values the library's readers and writers open their streams with.
inline constexpr uint32_t ReadAccess = platform::GENERIC_READ;
inline constexpr uint32_t WriteAccess = platform::GENERIC_WRITE | AccessTruncate;
inline constexpr uint32_t NoSharing = 0;
inline constexpr uint32_t SequentialScan = platform::FILE_FLAG_SEQUENTIAL_SCAN;
inline constexpr uint32_t NormalAttributes = platform::FILE_ATTRIBUTE_NORMAL;

// False when there is nothing of that name, or when it is a folder. Anything else is
// present, a FIFO or a device included: the readers then open it and refuse it as not a
// regular file, where passing it over would hide why nothing was read.
bool FilePresent(const std::string& name);
// A handle for an existing file, or for a new or emptied one; 0 on failure.
uint32_t OpenFileHandle(const std::string& name, uint32_t access, uint32_t share_mode,
                        uint32_t flags, uint32_t attributes);
uint32_t CreateFileHandle(const std::string& name, uint32_t access, uint32_t share_mode,
                          uint32_t flags, uint32_t attributes);
// The bytes moved, which may be fewer than count; 0 on failure.
int32_t ReadFileBytes(uint32_t handle, void* buffer, int32_t count);
int32_t WriteFileBytes(uint32_t handle, const void* buffer, int32_t count);
// The new position, or 0xFFFFFFFF on failure.
uint32_t SetFilePosition(uint32_t handle, int32_t distance, uint32_t origin);
// Closes the handle; false on failure.
bool CloseFileHandle(uint32_t handle);

// Raises What followed by the quoted file name, with errno Error as the reason, as every
// stream error is raised; Raiser is the stream, or null when it is gone. An error raised
// by a stream names it only while it lives: the stream takes its name out of the error
// when it is destroyed, as it is when the error carries it out of the stream's scope.
[[noreturn]] void RaiseStreamError(const char* what, const std::string& file_name,
                                   const char* location, const TObject* raiser, int error);

// Owns one file handle. Every failure it detects raises the library's Exception with
// the file's name as passed to the constructor, and the system's reason, when it gave
// one, in the exception's Reason.
class TAFileStream : public TObject {
 public:
  // Opens file_name when it is present, else creates it; raises "Cannot create stream
  // for file ..." when neither gives a handle. With AccessTruncate the file is emptied.
  TAFileStream(const std::string& file_name, uint32_t access, uint32_t share_mode, uint32_t flags,
               uint32_t attributes);
  // Flushes and closes the file.
  ~TAFileStream() override;
  TAFileStream(const TAFileStream&) = delete;
  TAFileStream& operator=(const TAFileStream&) = delete;
  const char* ClassName() const override { return "TAFileStream"; }

  // Sets the file's length and leaves the position there.
  void SetSize(int32_t new_size);
  // Moves exactly count bytes or raises; a count of 0 does nothing at all.
  void ReadBuffer(void* buffer, int32_t count);
  void WriteBuffer(const void* buffer, int32_t count);
  // Writes without any check: the bytes written, 0 on failure.
  int32_t Write(const void* buffer, int32_t count);
  // The new position, or -1 when the move is refused; raises nothing.
  int32_t Seek(int32_t offset, uint32_t origin);
  // Asks the system to write the file's buffers to disk; the outcome is ignored.
  void Flush();

  // The file's handle, as the raw routines above take it.
  uint32_t Handle = 0;
  // The file's name as passed to the constructor; every error names it.
  std::string FileName;

 protected:
  // A stream named file_name whose handle the derived class provides.
  explicit TAFileStream(std::string file_name);
  // Raises what followed by the quoted file name, with errno error as the reason.
  [[noreturn]] void Fail(const char* what, const char* location, int error) const;
  // Raises "Cannot create stream for file ..." from a constructor: the exception names no
  // raiser, since the stream is gone once the constructor is left.
  [[noreturn]] void FailCreate(int error) const;

 private:
  friend void RaiseStreamError(const char*, const std::string&, const char*, const TObject*, int);

  // The last error this stream raised, kept alive so that the destructor can take the
  // stream's name out of it: callers catch stream errors after the stream is gone.
  mutable std::exception_ptr raised_;
  mutable Exception* raised_error_ = nullptr;
};

}  // namespace foot
