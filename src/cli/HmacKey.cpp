#include "cli/HmacKey.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "rtl/FileStream.h"
#include "rtl/NoDumpScope.h"
#include "rtl/SecureZero.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

#ifdef _WIN32
#include <cwchar>
#endif

namespace ostrel {

namespace {

// A key file is a secret, not a list: anything this large is the wrong file.
constexpr size_t kLargestKey = 1 << 20;

// Key bytes on their way in: every buffer they pass through is wiped before it is freed.
class TKeyBuffer {
 public:
  ~TKeyBuffer() { Wipe(); }
  uint8_t* Room(size_t Count) {
    if (FData.size() - FSize < Count) {
      std::vector<uint8_t> larger(std::max(FData.size() * 2, FSize + Count));
      if (FSize > 0) std::memcpy(larger.data(), FData.data(), FSize);
      Wipe();
      FData.swap(larger);
    }
    return FData.data() + FSize;
  }
  void Commit(size_t Count) { FSize += Count; }
  void Append(const char* Bytes, size_t Count) {
    std::memcpy(Room(Count), Bytes, Count);
    Commit(Count);
  }
  // "echo secret > key" and KEY=$(cat key) both mean "secret": one line break at the end,
  // LF, CR LF or CR, is not part of the key.
  void DropOneLineBreak() {
    const size_t before = FSize;
    if (FSize >= 2 && FData[FSize - 2] == '\r' && FData[FSize - 1] == '\n')
      FSize -= 2;
    else if (FSize >= 1 && (FData[FSize - 1] == '\n' || FData[FSize - 1] == '\r'))
      --FSize;
    if (FSize < before) SecureZero(FData.data() + FSize, before - FSize);
  }
  const uint8_t* Data() const { return FData.data(); }
  size_t Size() const { return FSize; }

 private:
  void Wipe() {
    if (!FData.empty()) SecureZero(FData.data(), FData.size());
  }
  std::vector<uint8_t> FData;
  size_t FSize = 0;
};

// Read as a stream to its end, so that pipes, /dev/stdin and /proc files (which tell no
// size) serve as well as files.
void ReadKeyFile(TFileStream& file, const String& Path, TKeyBuffer& Key) {
  for (;;) {
    const size_t want = 64 * 1024;
    const int32_t got = file.Read(Key.Room(want), static_cast<int32_t>(want));
    if (got <= 0) break;
    Key.Commit(static_cast<size_t>(got));
    if (Key.Size() > kLargestKey) throw Exception(u"HMAC key file " + Path + u" is larger than 1 MiB");
  }
}

void ReadKeyVariable(const String& Name, TKeyBuffer& Key) {
#ifdef _WIN32
  wchar_t* value = _wgetenv(reinterpret_cast<const wchar_t*>(Name.c_str()));
  if (value == nullptr) throw Exception(u"HMAC key variable " + Name + u" is not set");
  std::string bytes = Utf8Encode(String(reinterpret_cast<const Char*>(value)));
  SecureZero(value, std::wcslen(value) * sizeof(wchar_t));
  Key.Append(bytes.data(), bytes.size());
  WipeString(bytes);
  _wputenv_s(reinterpret_cast<const wchar_t*>(Name.c_str()), L"");
#else
  const std::string name = Utf8Encode(Name);
  char* value = std::getenv(name.c_str());
  if (value == nullptr) throw Exception(u"HMAC key variable " + Name + u" is not set");
  const size_t size = std::strlen(value);
  if (size > kLargestKey) throw Exception(u"HMAC key variable " + Name + u" is larger than 1 MiB");
  Key.Append(value, size);
  // The process's own copy goes: the environment block is what /proc shows and a dump holds.
  SecureZero(value, size);
  ::unsetenv(name.c_str());
#endif
}

}  // namespace

std::shared_ptr<const TSecretBytes> LoadHmacKey(const TCliOptions& Options) {
  if (!Options.KeyedHash()) return nullptr;
  const bool fromFile = !Options.HmacKeyFile.empty();
  TKeyBuffer key;
  std::shared_ptr<const TSecretBytes> held;
  // Opened before the process gives up being dumpable: its /proc files then belong to root.
  std::unique_ptr<TFileStream> file;
  if (fromFile) file = std::make_unique<TFileStream>(Options.HmacKeyFile, fmOpenRead | fmShareDenyWrite);
  {
    TNoDumpScope noDump;  // until the key's own scope has begun
    if (fromFile)
      ReadKeyFile(*file, Options.HmacKeyFile, key);
    else
      ReadKeyVariable(Options.HmacKeyEnv, key);
    key.DropOneLineBreak();
    if (key.Size() == 0)
      throw Exception(fromFile ? u"HMAC key file " + Options.HmacKeyFile + u" is empty"
                               : u"HMAC key variable " + Options.HmacKeyEnv + u" is empty");
    held = std::make_shared<const TSecretBytes>(key.Data(), key.Size());
  }
  return held;
}

}  // namespace ostrel
