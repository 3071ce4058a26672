#include "cli/HmacKey.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "rtl/FileStream.h"
#include "rtl/SecureZero.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

// A key file is a secret, not a list: anything this large is the wrong file.
constexpr int64_t kLargestKeyFile = 1 << 20;

// The file's bytes without one line break at the end: "echo secret > key" makes a key of
// "secret", as its writer meant.
std::vector<uint8_t> ReadKeyFile(const String& Path) {
  TFileStream file(Path, fmOpenRead | fmShareDenyWrite);
  const int64_t size = file.Size();
  if (size > kLargestKeyFile) throw Exception(u"HMAC key file " + Path + u" is larger than 1 MiB");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0) file.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
  size_t end = bytes.size();
  if (end > 0 && bytes[end - 1] == '\n') --end;
  if (end > 0 && bytes[end - 1] == '\r' && end < bytes.size()) --end;
  if (end < bytes.size()) SecureZero(bytes.data() + end, bytes.size() - end);
  bytes.resize(end);
  return bytes;
}

std::vector<uint8_t> ReadKeyVariable(const String& Name) {
#ifdef _WIN32
  const wchar_t* value = _wgetenv(reinterpret_cast<const wchar_t*>(Name.c_str()));
  if (value == nullptr) throw Exception(u"HMAC key variable " + Name + u" is not set");
  const std::string bytes = Utf8Encode(String(reinterpret_cast<const Char*>(value)));
#else
  const char* value = std::getenv(Utf8Encode(Name).c_str());
  if (value == nullptr) throw Exception(u"HMAC key variable " + Name + u" is not set");
  const std::string bytes(value);
#endif
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

std::shared_ptr<const TSecretBytes> LoadHmacKey(const TCliOptions& Options) {
  if (!Options.KeyedHash()) return nullptr;
  const bool fromFile = !Options.HmacKeyFile.empty();
  std::vector<uint8_t> bytes = fromFile ? ReadKeyFile(Options.HmacKeyFile) : ReadKeyVariable(Options.HmacKeyEnv);
  if (bytes.empty())
    throw Exception(fromFile ? u"HMAC key file " + Options.HmacKeyFile + u" is empty"
                             : u"HMAC key variable " + Options.HmacKeyEnv + u" is empty");
  auto key = std::make_shared<const TSecretBytes>(bytes.data(), bytes.size());
  SecureZero(bytes.data(), bytes.size());
  return key;
}

}  // namespace ostrel
