/*
 * Writes new content through TFileReplacement and checks what the target name holds before and
 * after each way the object can end. Content goes to a temporary file beside the target, and
 * Commit puts it under the target's name; Discard or plain destruction leaves the old bytes.
 * Around that path the tests cover what carries over from the old file, how links are followed or
 * replaced, which targets are refused, and devices, which are written in place. Most tests work in
 * a scratch folder of their own and list it afterwards where leftovers matter.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "rtl/FileReplacement.h"
#include "rtl/FileStream.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "support/SmallFileSystem.h"
#include "support/SystemErrors.h"
#include "textio/TextIoTestSupport.h"

#ifdef _WIN32
#include "rtl/WindowsApi.h"
#endif

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using textio_test::ReadBytes;
using textio_test::TScratchDir;
using textio_test::WriteBytes;

// Directory iteration has no set order, so the names are sorted to be comparable with a fixed
// list.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes to the replacement's stream without ending it; the caller decides whether the bytes reach
// the target.
void Put(TFileReplacement& r, const std::string& bytes) {
  r.Stream()->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Runs the same replacement three times with a different end. For "destroy" neither branch is
// taken, so the destructor at the inner brace has to clean up.
TEST(FileReplacement, TargetKeepsItsBytesUntilCommitAndAfterAnyOtherEnd) {
  TScratchDir dir;
  // No file "x" is made; the name serves to get the scratch folder's own path.
  const std::string folder = fs::path(dir.Path("x")).parent_path().string();
  for (const char* end : {"commit", "discard", "destroy"}) {
    WriteBytes(dir.Path("out.txt"), "old");
    {
      TFileReplacement r(dir.Name("out.txt"), TLinkHandling::FollowLink, true);
      Put(r, "new");
      const std::string temp = Utf8Encode(r.TempFileName());
      EXPECT_EQ(fs::path(temp).parent_path(), fs::path(folder)) << "the temporary file lies beside its target";
      // rfind with position 0 can match at the start alone, so this is a prefix test.
      EXPECT_EQ(fs::path(temp).filename().string().rfind("out.txt.", 0), 0u) << temp;
      EXPECT_EQ(ReadBytes(dir.Path("out.txt")), "old");
      if (std::string(end) == "commit") r.Commit();
      if (std::string(end) == "discard") r.Discard();
    }
    EXPECT_EQ(ReadBytes(dir.Path("out.txt")), std::string(end) == "commit" ? "new" : "old") << end;
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"out.txt"}) << end << ": no temporary file remains";
  }
}

TEST(FileReplacement, ANameWithoutAFolderReplacesTheFileInTheCurrentOne) {
  TScratchDir dir;
  const fs::path saved = fs::current_path();
  // The current folder belongs to the whole process, so it is saved above and put back after the
  // loop for the tests that follow.
  fs::current_path(fs::path(dir.Path("x")).parent_path());
  for (const char* content : {"first", "second"}) {  // made, then replaced
    TFileReplacement r(u"out.txt", TLinkHandling::FollowLink, false);
    Put(r, content);
    r.Commit();
    EXPECT_EQ(ReadBytes("out.txt"), content);
  }
  fs::current_path(saved);
  EXPECT_EQ(NamesIn(fs::path(dir.Path("x")).parent_path().string()), std::vector<std::string>{"out.txt"});
}

TEST(FileReplacement, TemporaryNamesAreUnpredictable) {
  TScratchDir dir;
  String first;
  {
    TFileReplacement r(dir.Name("out.txt"), TLinkHandling::FollowLink, false);
    first = r.TempFileName();
  }
  TFileReplacement again(dir.Name("out.txt"), TLinkHandling::FollowLink, false, u".part");
  // The earlier object is gone by now, so its name would be free to use again. The comparison
  // leaves out the first name's last four characters, since this object is given another ending.
  EXPECT_NE(again.TempFileName().substr(0, first.size() - 4), first.substr(0, first.size() - 4))
      << "the same target gets another name each time";
  // Five is the length of ".part".
  EXPECT_EQ(again.TempFileName().substr(again.TempFileName().size() - 5), u".part");
}

TEST(FileReplacement, ModeOwnerAndLinksOfTheTarget) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX only: permission bits, owners, symbolic links and /proc/self/fd; "
                  "FileReplacement.AttributesOfTheTargetOnWindows stands for it there";
#else
  TScratchDir dir;
  WriteBytes(dir.Path("out.txt"), "old");
  // 0640 differs from the 0644 that a new file gets under the common umask 022, so a match shows
  // that the bits were taken from the old file.
  fs::permissions(dir.Path("out.txt"), fs::perms(0640));
  {
    TFileReplacement r(dir.Name("out.txt"), TLinkHandling::FollowLink, false);
    Put(r, "new");
    r.Commit();
  }
  EXPECT_EQ(static_cast<int>(fs::status(dir.Path("out.txt")).permissions() & fs::perms::mask), 0640)
      << "the new file has the old one's permission bits";

  // A link named by the user stays a link, and its destination gets the content.
  WriteBytes(dir.Path("real.txt"), "old");
  // A relative destination counts from the link's folder, not from the current one, so the
  // replacement has to resolve it there.
  fs::create_symlink("real.txt", dir.Path("link.txt"));
  {
    TFileReplacement r(dir.Name("link.txt"), TLinkHandling::FollowLink, false);
    Put(r, "through");
    r.Commit();
  }
  EXPECT_TRUE(fs::is_symlink(dir.Path("link.txt")));
  EXPECT_EQ(ReadBytes(dir.Path("real.txt")), "through");

  // Links under /proc report a size of 64, whatever the length of what they name.
  const std::string longName = dir.Path(std::string(120, 'n') + ".txt");
  // The file name alone has 124 characters, so a buffer sized by the reported 64 would cut the
  // path short.
  WriteBytes(longName, "old");
  // The descriptor stays open during the replacement, because the link under /proc/self/fd exists
  // just as long as it does.
  const int fd = ::open(longName.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  {
    TFileReplacement r(Utf8Decode("/proc/self/fd/" + std::to_string(fd)), TLinkHandling::FollowLink, false);
    Put(r, "long");
    r.Commit();
  }
  ::close(fd);
  // Read by name, not through fd: the descriptor still refers to the file that was open before the
  // replacement.
  EXPECT_EQ(ReadBytes(longName), "long");

  // A link at a file the program owns is replaced, and the file it pointed to is left alone.
  {
    // link.txt still points to real.txt here, which holds "through" from the earlier step; that
    // content shows below that the write did not go through the link.
    TFileReplacement r(dir.Name("link.txt"), TLinkHandling::ReplaceLink, false);
    Put(r, "replaced");
    r.Commit();
  }
  EXPECT_FALSE(fs::is_symlink(dir.Path("link.txt")));
  EXPECT_EQ(ReadBytes(dir.Path("link.txt")), "replaced");
  EXPECT_EQ(ReadBytes(dir.Path("real.txt")), "through");
#endif
}

#ifdef _WIN32
// The counterpart of the permission test: attributes play the part of mode bits here.
TEST(FileReplacement, AttributesOfTheTargetOnWindows) {
  TScratchDir dir;
  WriteBytes(dir.Path("out.txt"), "old");
  const std::wstring target = fs::path(dir.Path("out.txt")).wstring();
  ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
  {
    TFileReplacement r(dir.Name("out.txt"), TLinkHandling::FollowLink, false);
    Put(r, "new");
    r.Commit();
  }
  EXPECT_EQ(ReadBytes(dir.Path("out.txt")), "new");
  EXPECT_NE(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "the new file is hidden as the old one was";

  // A read-only file is not replaced, as POSIX refuses a file that may not be written.
  ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  // The refusal comes from the constructor, before a caller has written anything.
  EXPECT_THROW(TFileReplacement(dir.Name("out.txt"), TLinkHandling::FollowLink, false), EFCreateError);
  EXPECT_EQ(ReadBytes(dir.Path("out.txt")), "new");
  ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileReplacement, NamesBeyond260CharactersOnWindows) {
  TScratchDir dir;
  // Folders of 100 characters each: the file's full name passes 300.
  String folder = dir.Name(std::string(100, 'a'));
  // Each round adds a separator and 100 characters, so the folder part gains 100 + 101 + 101 = 302
  // beyond the scratch path.
  for (const char c : {'b', 'c'}) folder += u"\\" + String(100, static_cast<char16_t>(c));
  ASSERT_TRUE(ForceDirectories(folder));
  const String name = folder + u"\\out.txt";
  ASSERT_GT(name.size(), 300u);
  // The first round makes the file and the second replaces it, so both cases meet the long name.
  for (const char* content : {"first", "second"}) {
    TFileReplacement r(name, TLinkHandling::FollowLink, true);
    Put(r, content);
    r.Commit();
    TFileStream in(name, fmOpenRead | fmShareDenyWrite);
    std::string got(static_cast<size_t>(in.Size()), '\0');
    in.ReadBuffer(got.data(), static_cast<int64_t>(got.size()));
    EXPECT_EQ(got, content);
  }
  EXPECT_TRUE(FileExists(name));
  // Six is the length of "second", the content of the last round.
  EXPECT_EQ(FileSizeOf(name), 6);
  EXPECT_TRUE(DeleteFile(name));
}
#endif

TEST(FileReplacement, TargetsThatCannotBeReplaced) {
  TScratchDir dir;
  WriteBytes(dir.Path("out.txt"), "old");
  // Stays alive to the end of the test and so holds out.txt while the second writer tries to take
  // it.
  TFileReplacement first(dir.Name("out.txt"), TLinkHandling::FollowLink, false);
  try {
    TFileReplacement second(dir.Name("out.txt"), TLinkHandling::FollowLink, false);
    FAIL() << "a file being replaced is not replaced by a second writer at the same time";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find(test_support::SharingViolationText()), String::npos) << Utf8Encode(e.Message());
  }
  // Missing folders are not made on the way; the constructor fails instead.
  EXPECT_THROW(TFileReplacement(dir.Name("no/such/folder/out.txt"), TLinkHandling::FollowLink, false), EFCreateError);
  fs::create_directory(dir.Path("folder"));
  EXPECT_THROW(TFileReplacement(dir.Name("folder"), TLinkHandling::FollowLink, false), EFCreateError);

  // A device is written as it is, never renamed over.
#ifdef _WIN32
  const String nullDevice = u"NUL";
#else
  const String nullDevice = u"/dev/null";
#endif
  // Renaming a file over the device would destroy it for the whole system, so there is no
  // temporary file and the empty name tells callers so.
  TFileReplacement device(nullDevice, TLinkHandling::FollowLink, true);
  EXPECT_TRUE(device.InPlace());
  EXPECT_TRUE(device.TempFileName().empty());
  Put(device, "gone");
  device.Commit();
#ifndef _WIN32
  // Checked after Commit: a rename would have left a regular file here.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
#endif
}

TEST(FileReplacement, FullDiskLeavesTheTargetAndNoTemporaryFile) {
  test_support::TSmallFileSystem disk(64);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  WriteBytes(disk.Path("out.txt"), "old");
  const std::string block(16 * 1024, 'x');
  try {
    TFileReplacement r(Utf8Decode(disk.Path("out.txt")), TLinkHandling::FollowLink, true);
    // Eight blocks of 16 KiB make 128 KiB, twice what the disk holds. The error may come from a
    // write or from Commit, so both stand inside the try.
    for (int i = 0; i < 8; ++i) Put(r, block);
    r.Commit();
    FAIL() << "the disk holds 64 KiB";
  } catch (const EWriteError& e) {
    // The message names the target the user asked for, not the temporary file that ran out of
    // room.
    EXPECT_EQ(e.Message(), u"Cannot write file \"" + Utf8Decode(disk.Path("out.txt")) + u"\". No space left on device");
  }
  EXPECT_EQ(ReadBytes(disk.Path("out.txt")), "old");
  // By now r has been destroyed on the way to the handler, so its temporary file must be gone.
  EXPECT_EQ(disk.Names(), std::vector<std::string>{"out.txt"});
}

}  // namespace
}  // namespace ostrel
