// The host's stand-ins for the Win32 file calls the support library is built on.
//
// A handle is a 32-bit number and 0 is never a valid one. File names are byte strings;
// every '\' in a name becomes '/' when the name is handed to the system. Positions are
// signed 32-bit: a move outside 0..2^31-1 is refused. A failing call leaves the
// system's reason in errno.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>

namespace foot::platform {

using FileHandle = uint32_t;

inline constexpr FileHandle INVALID_HANDLE_VALUE = 0xFFFFFFFFu;
inline constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
inline constexpr uint32_t INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr uint32_t FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;

// Desired access. Other bits are not mapped on this host, and a request carrying one
// is refused.
inline constexpr uint32_t GENERIC_READ = 0x80000000u;
inline constexpr uint32_t GENERIC_WRITE = 0x40000000u;

// Creation dispositions.
inline constexpr uint32_t CREATE_ALWAYS = 2;
inline constexpr uint32_t OPEN_EXISTING = 3;

// Move methods.
inline constexpr uint32_t FILE_BEGIN = 0;
inline constexpr uint32_t FILE_CURRENT = 1;
inline constexpr uint32_t FILE_END = 2;

// The handle of an open descriptor, and the descriptor of a handle (-1 for none).
FileHandle HandleOfDescriptor(int fd);
int DescriptorOfHandle(FileHandle handle);

// Closes a descriptor on a failure's way out, leaving errno (the failure's reason) as it
// was.
int CloseKeepingErrno(int fd);

// Whether two file names name the same file as far as their spelling tells: on this host
// names are case-sensitive, so only the same bytes do.
bool FileNamesEqual(const std::string& a, const std::string& b);

// The name as this host spells it: every '\' becomes '/'.
std::string HostFileName(const std::string& name);

// The attributes of name: FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL
// for anything else, INVALID_FILE_ATTRIBUTES when there is nothing of that name.
uint32_t GetFileAttributesA(const std::string& name);

// How long an open waits for a file that another handle holds (FileInUse) before it
// fails: 5 seconds unless set otherwise.
std::chrono::milliseconds FileLockWait();
void SetFileLockWait(std::chrono::milliseconds wait);

// errno of an open that gave up waiting for a file held by another handle.
inline constexpr int FileInUse = EWOULDBLOCK;

// errno of an open refused because the name is not a regular file or a folder (a FIFO, a
// device, a socket): a code of this layer's own, past the system's.
inline constexpr int NotRegularFile = 0x10001;

// The system's text for errno error ("No space left on device"); FileInUse reads "File is
// in use by another process", NotRegularFile "Not a regular file"; 0 gives an empty text.
std::string SystemErrorText(int error);

// Told, once per process, of the first open that went on without a lock because the file
// system keeps none (flock failed with ENOLCK, EOPNOTSUPP or ENOSYS: NFS without a lock
// daemon, some FUSE mounts), with the file's name and that errno. The layer above
// installs it to log the fact; null (the start) tells nobody.
using NoLockNotice = void (*)(const std::string& name, int error);
void SetNoLockNotice(NoLockNotice notice);

// Opens (OPEN_EXISTING) or creates, emptying an existing file (CREATE_ALWAYS), the file
// name; INVALID_HANDLE_VALUE on failure. A folder cannot be opened, and anything else that
// is not a regular file (a FIFO, a device, a socket) is refused at once with errno
// NotRegularFile: the open never waits for the other end of a FIFO. The handle holds an
// advisory lock on the file for its life: with share_mode 0 an exclusive one when it may
// write and a shared one when it only reads (so readers never keep each other out); with
// any other share mode a shared one. A lock held by another handle is waited for up to
// FileLockWait, then the open fails with errno FileInUse. On a file system that keeps no
// locks the handle holds none (see SetNoLockNotice). An existing file is emptied only once
// the lock is held.
FileHandle CreateFileA(const std::string& name, uint32_t desired_access, uint32_t share_mode,
                       uint32_t creation_disposition, uint32_t flags_and_attributes);

// A read or a write of count bytes at the handle's position; done is what moved. False on
// failure (done 0), e.g. a negative count or a handle opened without that access. A read
// stops early only at the end of the file (done is then what was there) or when the system
// refuses the rest (errno holds the reason). A write cut short (a full disk, a size limit)
// goes on with the rest, as a disk write does on the system the calls are named after,
// until the system refuses: then done is what was written and errno holds the reason.
bool ReadFile(FileHandle handle, void* buffer, int32_t count, int32_t& done);
bool WriteFile(FileHandle handle, const void* buffer, int32_t count, int32_t& done);

// Moves the position and returns it, or INVALID_SET_FILE_POINTER (position unchanged)
// when the move fails or would leave 0..2^31-1.
uint32_t SetFilePointer(FileHandle handle, int32_t distance, uint32_t move_method);

// Cuts or extends the file to the current position.
bool SetEndOfFile(FileHandle handle);
// Writes the system's buffers for the file to disk; false on a handle without write access.
bool FlushFileBuffers(FileHandle handle);
bool CloseHandle(FileHandle handle);

// Win32 form: the directory's length when it fits in buffer_length bytes with its
// terminating zero (copied into buffer), else the size needed, terminator included;
// 0 on failure.
uint32_t GetCurrentDirectoryA(uint32_t buffer_length, char* buffer);

}  // namespace foot::platform
