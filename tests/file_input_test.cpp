// Reads that cannot hang or fail for the wrong reason: inputs that are not regular files,
// file systems without locks, reads the system cuts short, and stream errors whose
// stream is gone by the time they are caught.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "bitmap_builder.h"
#include "foot/image/codec/alpha_import.h"
#include "foot/image/foot_object.h"
#include "foot/platform/win32/file_handle_p.h"
#include "foot/support/exception.h"
#include "foot/support/file_stream.h"
#include "foot/support/replace_file_stream.h"
#include "image_file_fixture.h"

namespace foot {
namespace {

namespace fs = std::filesystem;

// What an action raised, if anything.
struct Outcome {
  bool raised = false;
  std::string message;
  std::string reason;
  bool raiser_gone = false;
};

Outcome Run(const std::function<void()>& action) {
  Outcome outcome;
  try {
    action();
  } catch (const Exception& e) {
    outcome = {true, e.Message, e.Reason, e.Raiser == nullptr};
  }
  return outcome;
}

// Runs action on a thread of its own. A hang guard, not a timing check: when the action is
// still blocked after 10 seconds the test fails, and both ends of the FIFO are opened and
// closed once so that the blocked open returns and the thread can be joined.
Outcome RunGuarded(const std::function<void()>& action, const std::string& fifo) {
  auto done = std::async(std::launch::async, [&] { return Run(action); });
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the read blocked";
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    if (reader >= 0) ::close(reader);
  }
  return done.get();
}

// Puts a test's replacement of a system call in place for one scope.
class ReadCallScope {
 public:
  explicit ReadCallScope(platform::ReadCall call) { platform::SetReadCall(call); }
  ~ReadCallScope() { platform::SetReadCall(nullptr); }
  ReadCallScope(const ReadCallScope&) = delete;
  ReadCallScope& operator=(const ReadCallScope&) = delete;
};

class FlockCallScope {
 public:
  explicit FlockCallScope(platform::FlockCall call) {
    platform::SetFlockCall(call);
    platform::ResetNoLockNotice();
  }
  ~FlockCallScope() {
    platform::SetFlockCall(nullptr);
    platform::ResetNoLockNotice();
  }
  FlockCallScope(const FlockCallScope&) = delete;
  FlockCallScope& operator=(const FlockCallScope&) = delete;
};

class FileInputTest : public test::ImageFileTest {
 protected:
  std::string MakeFifo(const std::string& name) {
    const std::string path = dir_.File(name);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    return path;
  }
  std::string MakeSocket(const std::string& name) {
    const std::string path = dir_.File(name);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof address.sun_path);
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);  // the socket's name stays in the folder
    return path;
  }
  std::string LinkTo(const std::string& target, const std::string& name) {
    const std::string path = dir_.File(name);
    fs::create_symlink(target, path);
    return path;
  }
};

TEST_F(FileInputTest, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
  const std::string fifo_bmp = MakeFifo("fifo.bmp");
  const std::string fifo_f = MakeFifo("fifo.f");
  const std::string device_bmp = LinkTo("/dev/null", "null.bmp");
  const std::string device_f = LinkTo("/dev/null", "null.f");
  const std::string socket_bmp = MakeSocket("s.bmp");
  const auto load = [](const std::string& file) {
    auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
    image->LoadFromFile(file);
  };
  const auto import = [](const std::string& file) {
    auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
    image->ImportAlpha(file, asAverage, false);
  };
  const auto read_stream = [](const std::string& file) {
    TAFileStream stream(file, ReadAccess, NoSharing, SequentialScan, NormalAttributes);
  };
  const auto write_stream = [](const std::string& file) {
    TAFileStream stream(file, WriteAccess, NoSharing, SequentialScan, NormalAttributes);
  };
  const struct {
    const char* what;
    std::string file;
    std::function<void(const std::string&)> act;
  } cases[] = {
      {"BMP load of a FIFO", fifo_bmp, load},
      {".f load of a FIFO", fifo_f, load},
      {"alpha import of a FIFO", fifo_bmp, import},
      {"read stream on a FIFO", fifo_f, read_stream},
      {"write stream on a FIFO", fifo_f, write_stream},
      {"BMP load of a device", device_bmp, load},
      {".f load of a device", device_f, load},
      {"alpha import of a device", device_bmp, import},
      {"BMP load of a socket", socket_bmp, load},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = RunGuarded([&] { c.act(c.file); }, c.file);
    const std::string message = "Cannot create stream for file \"" + c.file + "\".";
    EXPECT_TRUE(outcome.raised);
    EXPECT_EQ(outcome.message, message);
    EXPECT_EQ(outcome.reason, "Not a regular file");
    EXPECT_EQ(test::TakeLog(), StreamEntry(message, "TAFileStream.Create", "Not a regular file"));
  }
  // A FIFO, a device and a socket are present (only a folder is not), so that the readers
  // open them and give the refusal instead of passing them over in silence.
  for (const auto& file : {fifo_bmp, device_bmp, socket_bmp})
    EXPECT_TRUE(FilePresent(file)) << file;
}

// Reads of at most 4 KiB, every other one interrupted by a signal before any byte moved.
ssize_t ChoppedRead(int fd, void* buffer, std::size_t count) {
  static std::atomic<int> calls{0};
  if (calls++ % 2 == 1) {
    errno = EINTR;
    return -1;
  }
  return ::read(fd, buffer, std::min<std::size_t>(count, 4096));
}

TEST_F(FileInputTest, ReadsCutShortByTheSystemAreCarriedOn) {
  const auto pixels = test::CountingBytes(90 * 70 * 4, 3);
  auto original = test::MakeImage(90, 70, pixels);
  for (const char* name : {"cut.f", "cut.bmp"}) {
    SCOPED_TRACE(name);
    const std::string file = dir_.File(name);
    ASSERT_TRUE(original->SaveToFile(file));
    TFoot image;
    {
      ReadCallScope chopped(&ChoppedRead);
      ASSERT_TRUE(image.LoadFromFile(file));
    }
    ExpectPicture(image, 90, 70, pixels);
  }
  const std::string raw = dir_.File("raw.bin");
  test::WriteFile(raw, test::CountingBytes(10000, 1));
  const uint32_t handle = OpenFileHandle(raw, ReadAccess, NoSharing, 0, 0);
  ASSERT_NE(handle, 0u);
  std::vector<uint8_t> buffer(12000);
  {
    ReadCallScope chopped(&ChoppedRead);
    EXPECT_EQ(ReadFileBytes(handle, buffer.data(), 12000), 10000);  // all of it, then the end
  }
  buffer.resize(10000);
  EXPECT_EQ(buffer, test::CountingBytes(10000, 1));
  CloseFileHandle(handle);
}

// Every read after the first ones fails as a failing disk does.
std::atomic<int> good_reads{0};
ssize_t FailingRead(int fd, void* buffer, std::size_t count) {
  if (good_reads-- > 0) return ::read(fd, buffer, count);
  errno = EIO;
  return -1;
}

TEST_F(FileInputTest, StreamErrorsCaughtAfterTheStreamIsGoneNameNoRaiser) {
  const std::string f = dir_.File("f.bin");
  test::WriteFile(f, std::vector<uint8_t>(100, 7));
  fs::create_directory(dir_.File("gone"));
  const struct {
    const char* what;
    std::function<void()> act;
    std::string message;
    std::string location;
    std::string reason;
    const char* raiser;
  } cases[] = {
      {"a read that fails mid-file",
       [&] {
         good_reads = 1;
         ReadCallScope failing(&FailingRead);
         TAFileStream stream(f, ReadAccess, NoSharing, SequentialScan, NormalAttributes);
         uint8_t buffer[60];
         stream.ReadBuffer(buffer, 50);
         stream.ReadBuffer(buffer, 50);
       },
       "Cannot readbuffer from stream for file \"" + f + "\".", "TAFileStream.ReadBuffer",
       "Input/output error", "TAFileStream"},
      {"a write refused",
       [&] {
         TAFileStream stream(f, ReadAccess, NoSharing, SequentialScan, NormalAttributes);
         stream.WriteBuffer("abc", 3);
       },
       "Cannot writebuffer to stream for file \"" + f + "\".", "TAFileStream.WriteBuffer",
       "Bad file descriptor", "TAFileStream"},
      {"a size refused",
       [&] {
         auto stream = std::make_unique<TAFileStream>(f, ReadAccess, NoSharing, SequentialScan,
                                                      NormalAttributes);
         stream->SetSize(3);
       },
       "Cannot setsize stream for file \"" + f + "\".", "TAFileStream.SetSize", "Invalid argument",
       "TAFileStream"},
      {"a commit into a folder that went away",
       [&] {
         TAReplaceFileStream stream(dir_.File("gone/out.bin"));
         stream.WriteBuffer("abc", 3);
         fs::remove(dir_.File("gone"));
         stream.Commit();
       },
       "Cannot replace stream for file \"" + dir_.File("gone/out.bin") + "\".",
       "TAReplaceFileStream.Commit", "No such file or directory", "TAReplaceFileStream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.act();
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, c.message);
      EXPECT_EQ(e.Reason, c.reason);
      EXPECT_EQ(e.Raiser, nullptr);
      // What a caller does with an error it caught: its catch entry reads the raiser.
      std::string entry;
      LogException(&e, CatchPrefix, entry);
      EXPECT_EQ(entry, "Exception catch with message \"" + c.message +
                           "\" by raiser N/A at location \"" + c.location +
                           " \". Reason: " + c.reason + ".\r\n\r\n");
    }
    // The raise entry, written while the stream lived, names it.
    const std::string raised = StreamEntry(c.message, c.location, c.reason, c.raiser);
    EXPECT_EQ(test::TakeLog().substr(0, raised.size()), raised);
  }
}

TEST_F(FileInputTest, AFailingDiskUnderAReaderLeavesNoRaiser) {
  const std::string foot_file = dir_.File("eio.f");
  const std::string mask_file = dir_.File("eio.bmp");
  ASSERT_TRUE(test::MakeImage(4, 4, test::CountingBytes(64, 5))->SaveToFile(foot_file));
  ASSERT_TRUE(test::MakeImage(4, 4, test::CountingBytes(64, 6))->SaveToFile(mask_file));
  const struct {
    const char* what;
    std::string file;
    std::function<void(TFoot&)> act;
  } cases[] = {
      // The header is read, then the pixels fail.
      {"load", foot_file, [&](TFoot& image) { image.LoadFromFile(foot_file); }},
      {"alpha import", mask_file,
       [&](TFoot& image) { image.ImportAlpha(mask_file, asAverage, false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = test::MakeImage(4, 4, test::CountingBytes(64, 7));
    const std::string message = "Cannot readbuffer from stream for file \"" + c.file + "\".";
    good_reads = 1;
    {
      ReadCallScope failing(&FailingRead);
      try {
        c.act(*image);
        ADD_FAILURE() << "nothing raised";
      } catch (const Exception& e) {
        EXPECT_EQ(e.Message, message);
        EXPECT_EQ(e.Raiser, nullptr);
        std::string entry;
        LogException(&e, CatchPrefix, entry);
      }
    }
    const std::string raised =
        StreamEntry(message, "TAFileStream.ReadBuffer", "Input/output error");
    EXPECT_EQ(test::TakeLog().substr(0, raised.size()), raised);
  }
}

// A file system that keeps no locks: flock fails with the error given.
std::atomic<int> flock_error{0};
int NoFlock(int /*fd*/, int /*operation*/) {
  errno = flock_error.load();
  return -1;
}

TEST_F(FileInputTest, FileSystemsWithoutLocksAreReadWithoutOne) {
  const auto pixels = test::CountingBytes(16, 9);
  const std::string file = dir_.File("nolock.f");
  ASSERT_TRUE(test::MakeImage(2, 2, pixels)->SaveToFile(file));
  for (const int error : {ENOLCK, EOPNOTSUPP, ENOSYS}) {
    SCOPED_TRACE(error);
    flock_error = error;
    const FlockCallScope no_locks(&NoFlock);
    TFoot a, b;
    FootManager->ShareByName = false;
    EXPECT_TRUE(a.LoadFromFile(file));
    EXPECT_TRUE(b.LoadFromFile(file));
    ExpectPicture(b, 2, 2, pixels);
    EXPECT_NO_THROW(
        TAFileStream(dir_.File("new.bin"), WriteAccess, NoSharing, SequentialScan, NormalAttributes)
            .WriteBuffer("x", 1));
    // Said once for the process, whatever the number of opens.
    EXPECT_EQ(test::TakeLog(), "Notice: files on the file system of \"" + file +
                                   "\" are opened without a lock, as it keeps none (" +
                                   platform::SystemErrorText(error) + ").\r\n\r\n");
  }
  // Any other failure of the lock still refuses the open.
  flock_error = EIO;
  const FlockCallScope failing_lock(&NoFlock);
  TFoot image;
  EXPECT_THROW(image.LoadFromFile(file), Exception);
  EXPECT_EQ(test::TakeLog(), StreamEntry("Cannot create stream for file \"" + file + "\".",
                                         "TAFileStream.Create", "Input/output error"));
}

// A ".f" whose byte size lies past the most one read() moves (0x7FFFF000 bytes) and below
// 2^31: written and read back whole. It takes 2 GiB of memory and of disk, so it runs only
// with FOOT_SLOW_TESTS=1.
TEST_F(FileInputTest, FootFileLargerThanOneReadRoundTrips) {
  const char* slow = std::getenv("FOOT_SLOW_TESTS");
  if (slow == nullptr || std::string(slow) != "1") GTEST_SKIP() << "set FOOT_SLOW_TESTS=1";
  constexpr int32_t Width = 23136;
  constexpr int32_t Height = 23205;
  constexpr int64_t Bytes = int64_t{Width} * Height * 4;
  static_assert(Bytes > 0x7FFFF000 && Bytes + 24 <= INT32_MAX);
  if (fs::space(dir_.Path()).available < static_cast<uintmax_t>(Bytes) + (256u << 20)) {
    GTEST_SKIP() << "not enough free disk space";
  }
  const auto pattern = [](int64_t i) { return static_cast<uint8_t>((i * 131) ^ (i >> 20)); };
  const std::string file = dir_.File("large.f");
  {
    TFoot image;
    image.SetSize(Width, Height, false);
    for (int64_t i = 0; i < Bytes; ++i)
      image.Data->Bits[i] = pattern(i);
    ASSERT_TRUE(image.SaveToFile(file));
  }
  ASSERT_EQ(fs::file_size(file), static_cast<uintmax_t>(Bytes + 24));
  TFoot image;
  FootManager->ShareByName = false;
  ASSERT_TRUE(image.LoadFromFile(file));
  ASSERT_EQ(image.Data->Width, Width);
  ASSERT_EQ(image.Data->Height, Height);
  int64_t wrong = 0;
  for (int64_t i = 0; i < Bytes; ++i)
    wrong += image.Data->Bits[i] != pattern(i) ? 1 : 0;
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace foot
