#include "digest/PhpassFormat.h"

#include "digest/MD5Digest.h"
#include "rtl/SecureZero.h"

namespace ostrel {

namespace {

constexpr char kItoa64[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr size_t kSaltLength = 8;
constexpr size_t kLength = 34;  // "$P$", cost, salt, 22 characters of digest

// phpass's encoding: three bytes at a time, least significant six bits first.
std::string Encode64(const uint8_t* Input, size_t Count) {
  std::string out;
  size_t i = 0;
  while (i < Count) {
    uint32_t value = Input[i++];
    out += kItoa64[value & 0x3f];
    if (i < Count) value |= uint32_t{Input[i]} << 8;
    out += kItoa64[(value >> 6) & 0x3f];
    if (i++ >= Count) break;
    if (i < Count) value |= uint32_t{Input[i]} << 16;
    out += kItoa64[(value >> 12) & 0x3f];
    if (i++ >= Count) break;
    out += kItoa64[(value >> 18) & 0x3f];
  }
  return out;
}

int32_t CostOf(char c) {
  const char* at = std::char_traits<char>::find(kItoa64, 64, c);
  return at == nullptr ? -1 : static_cast<int32_t>(at - kItoa64);
}

}  // namespace

TPhpassFormat::TPhpassFormat(const TPasswordFormatInfo& Info, const TPasswordParams& Params)
    : TPasswordFormat(Info, Params) {}

std::string TPhpassFormat::Encode(char Marker, int32_t Cost, std::string_view Salt, std::string_view Password) {
  TMD5Digest md5;
  uint8_t digest[16];
  md5.Init();
  md5.Update(Salt.data(), static_cast<uint32_t>(Salt.size()));
  md5.Update(Password.data(), static_cast<uint32_t>(Password.size()));
  md5.Final(digest);
  for (uint64_t n = uint64_t{1} << Cost; n != 0; --n) {
    md5.Init();
    md5.Update(digest, sizeof digest);
    md5.Update(Password.data(), static_cast<uint32_t>(Password.size()));
    md5.Final(digest);
  }
  std::string out = std::string("$") + Marker + "$" + kItoa64[Cost] + std::string(Salt) + Encode64(digest, sizeof digest);
  SecureZero(digest, sizeof digest);
  return out;
}

std::string TPhpassFormat::Hash(std::string_view Password, std::string_view Salt) {
  std::string salt(Salt);
  if (salt.empty()) {
    uint8_t random[6];  // eight characters of six bits
    RandomSaltBytes(random, sizeof random);
    salt = Encode64(random, sizeof random);
  }
  return Encode('P', FParams.Cost, salt, Password);
}

bool TPhpassFormat::Verify(std::string_view Encoded, std::string_view Password) {
  if (!Recognises(Encoded)) return false;
  const int32_t cost = CostOf(Encoded[3]);
  if (cost < FInfo.Cost.Min || cost > FInfo.Cost.Max) return false;
  return SameHashString(Encode(Encoded[1], cost, Encoded.substr(4, kSaltLength), Password), Encoded);
}

bool TPhpassFormat::Recognises(std::string_view Text) const {
  if (Text.size() != kLength || Text[0] != '$' || (Text[1] != 'P' && Text[1] != 'H') || Text[2] != '$') return false;
  for (const char c : Text.substr(3))
    if (CostOf(c) < 0) return false;
  return true;
}

}  // namespace ostrel
