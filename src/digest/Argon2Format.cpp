#include "digest/Argon2Format.h"

#include <argon2.h>

#include "rtl/Base64.h"
#include "rtl/SecureZero.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

constexpr size_t kSaltBytes = 16;  // a fresh salt; RFC 9106 recommends 128 bits
constexpr size_t kTagBytes = 32;

const char* TypeName(TArgon2Type Type) {
  switch (Type) {
    case TArgon2Type::D: return "argon2d";
    case TArgon2Type::I: return "argon2i";
    case TArgon2Type::ID: break;
  }
  return "argon2id";
}

uint8_t* Bytes(std::string_view s) { return reinterpret_cast<uint8_t*>(const_cast<char*>(s.data())); }

}  // namespace

std::string Argon2Tag(TArgon2Type Type, std::string_view Password, std::string_view Salt, std::string_view Secret,
                      std::string_view AssociatedData, uint32_t Passes, uint32_t MemoryKiB, uint32_t Lanes,
                      size_t TagSize) {
  std::string tag(TagSize, '\0');
  argon2_context context{};
  context.out = Bytes(tag);
  context.outlen = static_cast<uint32_t>(TagSize);
  context.pwd = Bytes(Password);
  context.pwdlen = static_cast<uint32_t>(Password.size());
  context.salt = Bytes(Salt);
  context.saltlen = static_cast<uint32_t>(Salt.size());
  context.secret = Secret.empty() ? nullptr : Bytes(Secret);
  context.secretlen = static_cast<uint32_t>(Secret.size());
  context.ad = AssociatedData.empty() ? nullptr : Bytes(AssociatedData);
  context.adlen = static_cast<uint32_t>(AssociatedData.size());
  context.t_cost = Passes;
  context.m_cost = MemoryKiB;
  context.lanes = Lanes;
  context.threads = 1;
  context.version = ARGON2_VERSION_13;
  context.flags = ARGON2_DEFAULT_FLAGS;  // the library does not wipe the caller's password
  const int result = argon2_ctx(&context, static_cast<argon2_type>(Type));
  if (result != ARGON2_OK)
    throw EPasswordFormatError(u"Argon2 failed: " + Utf8Decode(argon2_error_message(result)));
  return tag;
}

TArgon2Format::TArgon2Format(const TPasswordFormatInfo& Info, const TPasswordParams& Params, TArgon2Type Type)
    : TPasswordFormat(Info, Params),
      FType(Type),
      FShape("\\$" + std::string(TypeName(Type)) +
                 "\\$(v=[0-9]+\\$)?m=[0-9]+,t=[0-9]+,p=[0-9]+\\$[A-Za-z0-9+/]{11,}\\$[A-Za-z0-9+/]{6,}",
             std::regex::ECMAScript | std::regex::optimize) {}

std::string TArgon2Format::Hash(std::string_view Password, std::string_view Salt) {
  std::string salt;
  if (Salt.empty()) {
    salt.resize(kSaltBytes);
    RandomSaltBytes(salt.data(), salt.size());
  } else if (!Base64Decode(Salt, false, salt)) {
    throw EPasswordFormatError(u"the salt is not Base64 without padding");
  }
  std::string tag = Argon2Tag(FType, Password, salt, {}, {}, static_cast<uint32_t>(FParams.Cost),
                              static_cast<uint32_t>(FParams.MemoryKiB), static_cast<uint32_t>(FParams.Lanes), kTagBytes);
  std::string out = "$" + std::string(TypeName(FType)) + "$v=19$m=" + std::to_string(FParams.MemoryKiB) +
                    ",t=" + std::to_string(FParams.Cost) + ",p=" + std::to_string(FParams.Lanes) + "$" +
                    Base64Encode(salt, false) + "$" + Base64Encode(tag, false);
  SecureZero(tag.data(), tag.size());
  return out;
}

bool TArgon2Format::Verify(std::string_view Encoded, std::string_view Password) {
  if (!Recognises(Encoded)) return false;
  const std::string encoded(Encoded);
  return argon2_verify(encoded.c_str(), Password.data(), Password.size(), static_cast<argon2_type>(FType)) == ARGON2_OK;
}

bool TArgon2Format::Recognises(std::string_view Text) const {
  return std::regex_match(Text.begin(), Text.end(), FShape);
}

}  // namespace ostrel
