/*
 * Wraps the system's file calls in a stream whose handles are plain 32-bit numbers, with 0 for
 * failure. TAFileStream opens the named file if it exists and creates it otherwise, and can
 * truncate it afterwards. Each failed operation is raised through RaiseStreamError, which logs the
 * error and records it in the stream, so the destructor can clear the raiser of an error still
 * held. The first open also installs the log routine that notes a file system without locks.
 */
#include "foot/support/file_stream.h"

#include <cerrno>

#include "foot/support/exception.h"
#include "foot/support/log.h"
#include "foot/support/sections.h"

namespace foot {

namespace {

// INVALID_HANDLE_VALUE is mapped to 0, so callers test handles only against 0.
uint32_t HandleOrZero(platform::FileHandle handle) {
  return handle == platform::INVALID_HANDLE_VALUE ? 0 : handle;
}

// The log's entry for the first open that goes on without a lock.
void LogNoLock(const std::string& name, int error) {
  platform::SectionGuard guard(ReportSection);
  LogStream.Write("Notice: files on the file system of \"" + name +
                  "\" are opened without a lock, as it keeps none (" +
                  platform::SystemErrorText(error) + ")." + LineBreak + LineBreak);
}

platform::FileHandle OpenOrCreate(const std::string& name, uint32_t access, uint32_t share_mode,
                                  uint32_t disposition, uint32_t flags_and_attributes) {
  // A function-local static is initialized exactly once, even with concurrent callers, so the
  // notice routine is installed before the first open and never again; the comma expression makes
  // its value true.
  static const bool noticed = (platform::SetNoLockNotice(&LogNoLock), true);
  static_cast<void>(noticed);
  return platform::CreateFileA(name, access, share_mode, disposition, flags_and_attributes);
}

}  // namespace

bool FilePresent(const std::string& name) {
  const uint32_t attributes = platform::GetFileAttributesA(name);
  // A directory counts as absent, so the stream constructor sends its name to the create path.
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

uint32_t OpenFileHandle(const std::string& name, uint32_t access, uint32_t share_mode,
                        uint32_t flags, uint32_t attributes) {
  return HandleOrZero(
      OpenOrCreate(name, access, share_mode, platform::OPEN_EXISTING, flags | attributes));
}

uint32_t CreateFileHandle(const std::string& name, uint32_t access, uint32_t share_mode,
                          uint32_t flags, uint32_t attributes) {
  return HandleOrZero(
      OpenOrCreate(name, access, share_mode, platform::CREATE_ALWAYS, flags | attributes));
}

int32_t ReadFileBytes(uint32_t handle, void* buffer, int32_t count) {
  int32_t done = 0;
  // Failure gives 0; a read cut short gives the bytes done, which ReadBuffer then treats as an
  // error.
  return platform::ReadFile(handle, buffer, count, done) ? done : 0;
}

int32_t WriteFileBytes(uint32_t handle, const void* buffer, int32_t count) {
  int32_t done = 0;
  return platform::WriteFile(handle, buffer, count, done) ? done : 0;
}

uint32_t SetFilePosition(uint32_t handle, int32_t distance, uint32_t origin) {
  return platform::SetFilePointer(handle, distance, origin);
}

bool CloseFileHandle(uint32_t handle) {
  return platform::CloseHandle(handle);
}

TAFileStream::TAFileStream(const std::string& file_name, uint32_t access, uint32_t share_mode,
                           uint32_t flags, uint32_t attributes)
    : FileName(file_name) {
  // AccessTruncate is the stream's own bit: it is removed before the system sees the access mask,
  // and it is handled after the open by SetSize(0).
  const uint32_t system_access = access & ~AccessTruncate;
  Handle = FilePresent(FileName)
               ? OpenFileHandle(FileName, system_access, share_mode, flags, attributes)
               : CreateFileHandle(FileName, system_access, share_mode, flags, attributes);
  if (Handle == 0) FailCreate(errno);
  if ((access & AccessTruncate) != 0) {
    try {
      SetSize(0);
    } catch (Exception& e) {
      // A constructor that throws runs no destructor, so the handle is closed here, and the error
      // must not name a stream that will never exist.
      CloseFileHandle(Handle);
      e.Raiser = nullptr;
      throw;
    }
  }
}

TAFileStream::TAFileStream(std::string file_name) : FileName(std::move(file_name)) {}

TAFileStream::~TAFileStream() {
  Flush();
  if (Handle != 0) CloseFileHandle(Handle);
  // An error of this stream that is still on its way (or held) must not name a dead
  // object; its raise entry in the log has named the stream already.
  if (raised_error_ != nullptr && raised_error_->Raiser == this) raised_error_->Raiser = nullptr;
}

// E.g. what "Cannot create stream for file " and file name a.txt give the message: Cannot create
// stream for file "a.txt". Only a raiser that is a TAFileStream has the error recorded in it.
void RaiseStreamError(const char* what, const std::string& file_name, const char* location,
                      const TObject* raiser, int error) {
  const auto* stream = dynamic_cast<const TAFileStream*>(raiser);
  try {
    RaiseError(what + ("\"" + file_name + "\"."), location, raiser, false,
               platform::SystemErrorText(error));
  } catch (Exception& e) {
    if (stream != nullptr) {
      // current_exception refers to the error itself, which it keeps alive.
      stream->raised_ = std::current_exception();
      stream->raised_error_ = &e;
    }
    throw;
  }
}

void TAFileStream::Fail(const char* what, const char* location, int error) const {
  RaiseStreamError(what, FileName, location, this, error);
}

void TAFileStream::FailCreate(int error) const {
  try {
    Fail("Cannot create stream for file ", "TAFileStream.Create", error);
  } catch (Exception& e) {
    // The logged entry named the stream.
    e.Raiser = nullptr;
    throw;
  }
}

void TAFileStream::SetSize(int32_t new_size) {
  // The position is set first because the end of the file is put at the current position, which is
  // then left at new_size.
  SetFilePosition(Handle, new_size, platform::FILE_BEGIN);
  if (!platform::SetEndOfFile(Handle)) {
    Fail("Cannot setsize stream for file ", "TAFileStream.SetSize", errno);
  }
}

void TAFileStream::ReadBuffer(void* buffer, int32_t count) {
  if (count == 0) return;
  errno = 0;  // a read that ends at the end of the file has no system reason
  if (ReadFileBytes(Handle, buffer, count) != count) {
    Fail("Cannot readbuffer from stream for file ", "TAFileStream.ReadBuffer", errno);
  }
}

void TAFileStream::WriteBuffer(const void* buffer, int32_t count) {
  if (count == 0) return;
  errno = 0;
  if (WriteFileBytes(Handle, buffer, count) != count) {
    Fail("Cannot writebuffer to stream for file ", "TAFileStream.WriteBuffer", errno);
  }
}

int32_t TAFileStream::Write(const void* buffer, int32_t count) {
  // Unlike WriteBuffer, returns the byte count (0 on failure) and raises nothing.
  return WriteFileBytes(Handle, buffer, count);
}

int32_t TAFileStream::Seek(int32_t offset, uint32_t origin) {
  return static_cast<int32_t>(SetFilePosition(Handle, offset, origin));
}

void TAFileStream::Flush() {
  platform::FlushFileBuffers(Handle);
}

}  // namespace foot
