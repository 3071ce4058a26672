#pragma once
// A folder on a file system of its own with little room, for tests of what happens when a
// disk fills up. Needs the right to mount (root); otherwise Mounted() is false and the test
// skips with the reason.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/mount.h>
#endif

namespace ostrel::test_support {

class TSmallFileSystem {
 public:
  explicit TSmallFileSystem(size_t KiB) {
    FPath = std::filesystem::temp_directory_path() / ("ostrel-small-fs-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(FPath);
#ifndef _WIN32
    const std::string options = "size=" + std::to_string(KiB) + "k";
    if (::mount("tmpfs", FPath.c_str(), "tmpfs", 0, options.c_str()) == 0)
      FMounted = true;
    else
      FReason = "cannot mount a small file system here (" + std::string(std::strerror(errno)) + "); needs root";
#else
    (void)KiB;
    FReason = "no small file system on this platform";
#endif
  }
  ~TSmallFileSystem() {
#ifndef _WIN32
    if (FMounted) ::umount2(FPath.c_str(), MNT_DETACH);
#endif
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TSmallFileSystem(const TSmallFileSystem&) = delete;
  TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;

  bool Mounted() const { return FMounted; }
  // From now on nothing can be written there, not even by root.
  bool MakeReadOnly() {
#ifndef _WIN32
    return FMounted && ::mount("tmpfs", FPath.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
#else
    return false;
#endif
  }
  const std::string& Reason() const { return FReason; }
  std::string Path(const std::string& name) const { return (FPath / name).string(); }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FPath)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path FPath;
  bool FMounted = false;
  std::string FReason;
};

}  // namespace ostrel::test_support
