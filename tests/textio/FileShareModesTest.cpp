// The file share modes that the line reader and writer rely on, and the whole-count reads
// and writes of handle streams under them. Windows enforces the share modes itself; POSIX
// has the run-time layer's locks, which refuse a little more.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "TextIoTestSupport.h"
#include "rtl/FileStream.h"
#include "rtl/HandleStream.h"
#include "support/SystemErrors.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"
#else
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace ostrel {
namespace {

using namespace textio_test;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

TEST(FileShareModes, SecondOpenerIsRefusedWhereTheFirstDenies) {
  const uint16_t readShared = fmOpenRead | fmShareDenyWrite;     // the line reader
  const uint16_t createShared = fmCreate | fmShareDenyWrite;     // the line writer, replacing
  const uint16_t appendShared = fmOpenReadWrite | fmShareDenyWrite;  // the line writer, appending
  const uint16_t readExclusive = fmOpenRead | fmShareExclusive;  // the stream text reader's own files
  struct Case {
    uint16_t first, second;
    bool allowed;
  };
  const Case cases[] = {
      {readShared, readShared, true},
      {readShared, createShared, false},
      {readShared, appendShared, false},
      {createShared, readShared, false},
      {appendShared, appendShared, false},
      {createShared, createShared, false},
      {readExclusive, readShared, false},
      {readShared, readExclusive, false},
      {readShared, fmOpenRead | fmShareDenyNone, true},
      {readShared, fmOpenWrite | fmShareDenyNone, false},
      // A writer that lets others read lets in a reader that lets others write. POSIX's
      // locks know no such reader, so the writer's exclusive lock keeps it out.
      {createShared, fmOpenRead | fmShareDenyNone, kWindows},
  };
  TScratchDir dir;
  for (const auto& c : cases) {
    WriteBytes(dir.Path("f"), "content");
    {
      TFileStream first(dir.Name("f"), c.first);
      if (c.first == createShared) first.Write("content", 7);
      bool opened = true;
      try {
        TFileStream second(dir.Name("f"), c.second);
      } catch (const EFileStreamError& e) {
        opened = false;
        EXPECT_NE(e.Message().find(test_support::SharingViolationText()), String::npos) << Utf8Encode(e.Message());
      }
      EXPECT_EQ(opened, c.allowed) << std::hex << c.first << " then " << c.second;
    }
    // Read once the first is closed: on Windows its share mode may keep this reader out too.
    EXPECT_EQ(ReadBytes(dir.Path("f")), "content") << "a refused opener never truncates";
    EXPECT_NO_THROW(TFileStream(dir.Name("f"), c.second)) << "closing the first lets the second in";
  }
}

TEST(FileShareModes, DevicesAreSharedAndNeverTruncated) {
#ifdef _WIN32
  const String nullDevice = u"NUL";
#else
  if (access("/dev/null", W_OK) != 0) GTEST_SKIP() << "/dev/null cannot be written here";
  const String nullDevice = u"/dev/null";
#endif
  TFileStream a(nullDevice, fmCreate | fmShareDenyWrite);
  TFileStream b(nullDevice, fmCreate | fmShareDenyWrite);
  EXPECT_EQ(a.Write("x", 1), 1);
}

#ifdef _WIN32
TEST(FileShareModes, ReadWaitsForTheWholeCountFromAPipe) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  THandleStream in(reinterpret_cast<intptr_t>(readEnd));
  DWORD put = 0;
  ASSERT_TRUE(::WriteFile(writeEnd, "abc", 3, &put, nullptr));
  char got[7] = {};
  int32_t n = -1;
  std::thread reader([&] { n = in.Read(got, 6); });
  // Once the first three bytes are taken, a reader that settles for what a pipe has at
  // hand would return; ours reads on until six bytes or the end.
  DWORD pending = 1;
  while (pending > 0) ASSERT_TRUE(::PeekNamedPipe(readEnd, nullptr, 0, nullptr, &pending, nullptr));
  ASSERT_TRUE(::WriteFile(writeEnd, "def", 3, &put, nullptr));
  ::CloseHandle(writeEnd);
  reader.join();
  ::CloseHandle(readEnd);
  EXPECT_EQ(n, 6);
  EXPECT_STREQ(got, "abcdef");
}

TEST(FileShareModes, ReadErrorIsNeverTakenForTheEnd) {
  TScratchDir dir;
  const std::wstring folderName = std::filesystem::path(dir.Path("")).wstring();
  const HANDLE h = ::CreateFileW(folderName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  THandleStream folder(reinterpret_cast<intptr_t>(h));
  char buffer[16];
  try {
    folder.Read(buffer, sizeof buffer);
    ADD_FAILURE();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message().rfind(u"Stream read error. ", 0), 0u) << Utf8Encode(e.Message());
    EXPECT_GT(e.Message().size(), String(u"Stream read error. ").size()) << "the system's reason follows";
  }
  ::CloseHandle(h);
}
#else

TEST(FileShareModes, ReadWaitsForTheWholeCountFromAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  THandleStream in(fds[0]);
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  char got[7] = {};
  int32_t n = -1;
  std::thread reader([&] { n = in.Read(got, 6); });
  // Once the first three bytes are taken, a reader that settles for what a pipe has at
  // hand would return; ours reads on until six bytes or the end.
  int pending = 1;
  while (pending > 0) ASSERT_EQ(ioctl(fds[0], FIONREAD, &pending), 0);
  ASSERT_EQ(write(fds[1], "def", 3), 3);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(n, 6);
  EXPECT_STREQ(got, "abcdef");
}

TEST(FileShareModes, ReadErrorIsNeverTakenForTheEnd) {
  TScratchDir dir;
  const int fd = open(dir.Path("").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  THandleStream folder(fd);
  char buffer[16];
  try {
    folder.Read(buffer, sizeof buffer);
    ADD_FAILURE();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Stream read error. Is a directory");
  }
  close(fd);
}

#endif

}  // namespace
}  // namespace ostrel
