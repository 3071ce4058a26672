#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/FileStream.h"
#include "rtl/HandleStream.h"
#include "rtl/WriteBehind.h"
#include "textio/TextIoTestSupport.h"

#ifdef __linux__
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace ostrel {
namespace {

using textio_test::ReadBytes;
using textio_test::TScratchDir;

// Bytes that differ from one place to the next, so that a piece written twice or at the
// wrong place shows.
std::string Pattern(size_t Size, int Seed) {
  std::string bytes(Size, '\0');
  for (size_t i = 0; i < Size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(Seed)) % 26);
  return bytes;
}

void Put(TStream& Stream, const std::string& Bytes) {
  Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

constexpr int64_t kWindow = 64 * 1024;

// Writing behind changes nothing in the file, however the writes fall on the windows: pieces
// smaller and larger than a window, a move back over bytes already on their way to the disk,
// a descriptor that appends.
TEST(WriteBehind, TheFileHoldsWhatWasWritten) {
  TScratchDir dir;
  std::string expected;
  {
    TFileStream file(dir.Name("out.bin"), fmCreate);
    file.SetWriteBehind(kWindow);
    for (const size_t piece : {size_t{1000}, size_t{70000}, size_t{3}, size_t{200000}, size_t{65536}}) {
      const std::string bytes = Pattern(piece, static_cast<int>(expected.size()));
      Put(file, bytes);
      expected += bytes;
    }
    file.SetPosition(5000);
    const std::string over = Pattern(150000, 11);
    Put(file, over);
    expected.replace(5000, over.size(), over);
    file.SetPosition(static_cast<int64_t>(expected.size()));
    const std::string tail = Pattern(90000, 5);
    Put(file, tail);
    expected += tail;
  }
  EXPECT_EQ(ReadBytes(dir.Path("out.bin")), expected);

#ifdef __linux__
  // Appending through a descriptor of its own, after bytes someone else wrote.
  const int fd = ::open(dir.Path("out.bin").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  {
    THandleStream appending(fd, dir.Name("out.bin"));
    appending.SetWriteBehind(kWindow);
    for (int i = 0; i < 5; ++i) {
      const std::string bytes = Pattern(50000, i);
      Put(appending, bytes);
      expected += bytes;
    }
  }
  ::close(fd);
  EXPECT_EQ(ReadBytes(dir.Path("out.bin")), expected);
#endif
}

#ifdef __linux__
// The point of it: bytes a few windows behind the end are on the disk and out of the cache.
TEST(WriteBehind, WrittenBytesLeaveThePageCache) {
  TScratchDir dir;
  struct statfs fs {};
  if (::statfs(dir.Path("").c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC)
    GTEST_SKIP() << "the temporary folder is in memory: its pages cannot leave";
  constexpr size_t kSize = 64 * kWindow;
  {
    TFileStream file(dir.Name("out.bin"), fmCreate);
    file.SetWriteBehind(kWindow);
    const std::string piece = Pattern(static_cast<size_t>(kWindow) / 4, 1);
    for (size_t done = 0; done < kSize; done += piece.size()) Put(file, piece);
    file.SetWriteBehind(0);  // waits for what was handed over
  }
  const int fd = ::open(dir.Path("out.bin").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  void* map = ::mmap(nullptr, kSize, PROT_READ, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident(kSize / page);
  ASSERT_EQ(::mincore(map, kSize, resident.data()), 0);
  size_t cached = 0;
  for (size_t i = 0; i < resident.size() / 2; ++i) cached += resident[i] & 1;
  EXPECT_EQ(cached, 0u) << "pages of the first half still in the page cache";
  ::munmap(map, kSize);
  ::close(fd);
}
#endif

}  // namespace
}  // namespace ostrel
