#pragma once
// Password-storage formats: slow, salted hashes written as the strings that systems store and
// the cracking tools read ("$6$salt$...", "$argon2id$v=19$...", "sha256:1000:salt:hash").
// Each format is described once (TPasswordFormatInfo: names, mode number, cost and salt
// rules), so that the command line, its checks and a window's fields all read the same table;
// an instance (TPasswordFormat) hashes and checks on one thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace ostrel {

// The work a hash costs; 0 in a field: the format's default.
struct TPasswordParams {
  int32_t Cost = 0;       // bcrypt's log2 rounds, SHA-crypt rounds, PBKDF2 iterations, Argon2's t ...
  int32_t MemoryKiB = 0;  // Argon2's m
  int32_t Lanes = 0;      // Argon2's p
  bool operator==(const TPasswordParams&) const = default;
};

// A parameter's valid values; Max 0: the format has no such parameter.
struct TPasswordRange {
  int32_t Min = 0, Max = 0, Default = 0;
  bool Exists() const { return Max != 0; }
  bool Contains(int64_t v) const { return v >= Min && v <= Max; }
};

// The salt as the format writes it inside its string; Alphabet nullptr: the format has none.
struct TSaltRule {
  const char* Alphabet = nullptr;
  int32_t MinLength = 0, MaxLength = 0;
  // The characters the last one may be (bcrypt's 22 characters hold 128 bits, so the last
  // holds only two); nullptr: any of the alphabet.
  const char* LastCharacters = nullptr;
  // The salt is Base64 of bytes, padded or not: it must decode.
  enum class TBase64 : uint8_t { No, Unpadded, Padded } Base64 = TBase64::No;
  int32_t MinBytes = 0;  // of the decoded salt
};

class TPasswordFormat;

struct TPasswordFormatInfo {
  const char16_t* Name;   // on the command line: "sha512crypt"
  const char16_t* Title;  // in a list for people: "sha512crypt ($6$)"
  int32_t Mode;           // the cracking tools' mode number; -1: none
  const char16_t* CostName;  // what --cost counts: "rounds", "log2 of the rounds" ...; nullptr: no cost
  TPasswordRange Cost;
  TPasswordRange MemoryKiB;  // Argon2 only
  TPasswordRange Lanes;      // Argon2 only
  TSaltRule Salt;
  // The format hashes only this many bytes of a password (bcrypt 72, descrypt 8); 0: all.
  int32_t MaxPasswordBytes;
  std::unique_ptr<TPasswordFormat> (*Create)(const TPasswordFormatInfo& Info, const TPasswordParams& Params);
};

// Raised when a hash cannot be made: parameters or a salt the format refuses.
OSTREL_EXCEPTION(EPasswordFormatError, Exception)

class TPasswordFormat {
 public:
  TPasswordFormat(const TPasswordFormatInfo& Info, const TPasswordParams& Params);
  virtual ~TPasswordFormat() = default;
  TPasswordFormat(const TPasswordFormat&) = delete;
  TPasswordFormat& operator=(const TPasswordFormat&) = delete;

  const TPasswordFormatInfo& Info() const { return FInfo; }
  // The parameters in force, defaults filled in.
  const TPasswordParams& Params() const { return FParams; }

  // Password's hash string. Salt is the salt as the string writes it (checked beforehand with
  // CheckPasswordSalt); empty: a fresh salt from the system's generator.
  virtual std::string Hash(std::string_view Password, std::string_view Salt) = 0;
  // Whether Encoded, a string of this format (any parameters and salt), is Password's hash.
  virtual bool Verify(std::string_view Encoded, std::string_view Password) = 0;
  // Whether Text has this format's shape (no hashing is done).
  virtual bool Recognises(std::string_view Text) const = 0;

 protected:
  // Size bytes from the system's generator for a fresh salt. They come from a pool filled
  // 1 KiB at a time: one system call for dozens of lines of a fast format (descrypt spends
  // a tenth of its time in getrandom otherwise). Salts are not secret.
  void RandomSaltBytes(void* Out, size_t Size) const;

  const TPasswordFormatInfo& FInfo;
  TPasswordParams FParams;

 private:
  static constexpr size_t kRandomPoolSize = 1024;
  mutable uint8_t FRandomPool[kRandomPoolSize];
  mutable size_t FRandomUsed = kRandomPoolSize;
};

// Every format, in the order lists show them.
std::span<const TPasswordFormatInfo> RegisteredPasswordFormats();
// The format called Name (in any case) or numbered Name by the cracking tools; nil for none.
const TPasswordFormatInfo* FindPasswordFormat(StringView Name);
// Its place in RegisteredPasswordFormats(); -1 for nil.
int32_t PasswordFormatIndex(const TPasswordFormatInfo* Info);

// Empty when Params suit the format, else the message, naming the valid range.
String CheckPasswordParams(const TPasswordFormatInfo& Info, const TPasswordParams& Params);
// Empty when Salt may be written as the format's salt, else the message.
String CheckPasswordSalt(const TPasswordFormatInfo& Info, StringView Salt);

// Constant-time comparison of two hash strings.
bool SameHashString(std::string_view A, std::string_view B);

}  // namespace ostrel
