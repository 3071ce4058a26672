#pragma once
// Fixtures of the text I/O tests: a scratch folder, files of given bytes, and streams that
// record what is done to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "rtl/MemoryStream.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

namespace ostrel::textio_test {

// A folder of its own for each test, removed afterwards.
class TScratchDir {
 public:
  TScratchDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    FPath = std::filesystem::temp_directory_path() /
            ("ostrel-" + std::string(info ? info->name() : "test") + "-" + std::to_string(std::random_device{}()) + "-" +
             std::to_string(counter++));
    std::filesystem::create_directories(FPath);
  }
  ~TScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  std::string Path(const std::string& name) const { return (FPath / name).string(); }
  String Name(const std::string& name) const { return Utf8Decode(Path(name)); }

 private:
  std::filesystem::path FPath;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline TMemoryStream* MemoryStreamOf(const std::string& bytes) {
  auto* stream = new TMemoryStream();
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream->SetPosition(0);
  return stream;
}

inline std::string BytesOf(TMemoryStream& stream) {
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

// A memory stream that records the size of every write, can refuse writes after a number
// of bytes, and counts how many of its kind were destroyed.
class TRecordingStream : public TMemoryStream {
 public:
  static inline int Destroyed = 0;
  ~TRecordingStream() override { ++Destroyed; }

  int32_t Write(const void* Buffer, int32_t Count) override {
    if (FailAfter >= 0) {
      const int32_t allowed = static_cast<int32_t>(std::max<int64_t>(0, FailAfter - Size()));
      if (allowed == 0) throw EWriteError(u"Stream write error");
      Count = std::min(Count, allowed);
    }
    Writes.push_back(Count);
    return TMemoryStream::Write(Buffer, Count);
  }

  std::vector<int32_t> Writes;
  int64_t FailAfter = -1;  // -1: never fail
};

}  // namespace ostrel::textio_test
