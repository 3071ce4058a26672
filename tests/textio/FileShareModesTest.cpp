// The file share modes that the line reader and writer rely on, and the whole-count reads
// and writes of handle streams under them.
// POSIX only: pipes, descriptors and the shell.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "TextIoTestSupport.h"

namespace ostrel {
namespace {

using namespace textio_test;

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
      {createShared, fmOpenRead | fmShareDenyNone, false},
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
        EXPECT_NE(e.Message().find(u"being used by another process"), String::npos);
      }
      EXPECT_EQ(opened, c.allowed) << std::hex << c.first << " then " << c.second;
      EXPECT_EQ(ReadBytes(dir.Path("f")), "content") << "a refused opener never truncates";
    }
    EXPECT_NO_THROW(TFileStream(dir.Name("f"), c.second)) << "closing the first lets the second in";
  }
}

TEST(FileShareModes, DevicesAreSharedAndNeverTruncated) {
  if (access("/dev/null", W_OK) != 0) GTEST_SKIP();
  TFileStream a(u"/dev/null", fmCreate | fmShareDenyWrite);
  TFileStream b(u"/dev/null", fmCreate | fmShareDenyWrite);
  EXPECT_EQ(a.Write("x", 1), 1);
}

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

}  // namespace
}  // namespace ostrel

#endif  // _WIN32
