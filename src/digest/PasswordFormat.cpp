#include "digest/PasswordFormat.h"

#include <algorithm>
#include <cstring>

#include "rtl/Base64.h"
#include "rtl/SysUtils.h"
#include "rtl/SystemRandom.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

int32_t OrDefault(int32_t Value, const TPasswordRange& Range) { return Value != 0 || !Range.Exists() ? Value : Range.Default; }

String RangeText(const TPasswordRange& Range) { return IntToStr(Range.Min) + u" to " + IntToStr(Range.Max); }

// "--cost" for "bcrypt": empty when Value (0: not given) suits Range.
String CheckOne(const TPasswordFormatInfo& Info, const char16_t* Option, const char16_t* What, int32_t Value,
                const TPasswordRange& Range) {
  if (Value == 0) return String();
  if (!Range.Exists()) return String(Info.Name) + u" has no " + What + u": drop " + Option;
  if (!Range.Contains(Value))
    return String(Option) + u" " + IntToStr(Value) + u" is not within " + RangeText(Range) + u", the " + What +
           u" " + Info.Name + u" takes (default " + IntToStr(Range.Default) + u")";
  return String();
}

}  // namespace

TPasswordFormat::TPasswordFormat(const TPasswordFormatInfo& Info, const TPasswordParams& Params)
    : FInfo(Info),
      FParams{OrDefault(Params.Cost, Info.Cost), OrDefault(Params.MemoryKiB, Info.MemoryKiB),
              OrDefault(Params.Lanes, Info.Lanes)} {
  if (const String problem = CheckPasswordParams(Info, FParams); !problem.empty())
    throw EPasswordFormatError(problem);
}

void TPasswordFormat::RandomSaltBytes(void* Out, size_t Size) const {
  if (Size > kRandomPoolSize) {
    SystemRandomBytes(Out, Size);
    return;
  }
  if (kRandomPoolSize - FRandomUsed < Size) {
    SystemRandomBytes(FRandomPool, kRandomPoolSize);
    FRandomUsed = 0;
  }
  std::memcpy(Out, FRandomPool + FRandomUsed, Size);
  FRandomUsed += Size;
}

const TPasswordFormatInfo* FindPasswordFormat(StringView Name) {
  int32_t mode = -1;
  const bool numeric = !Name.empty() && Name.size() < 9 &&
                       std::all_of(Name.begin(), Name.end(), [](Char c) { return c >= u'0' && c <= u'9'; });
  if (numeric) mode = StrToInt(String(Name));
  for (const TPasswordFormatInfo& info : RegisteredPasswordFormats())
    if (SameText(Name, info.Name) || (numeric && info.Mode == mode)) return &info;
  return nullptr;
}

int32_t PasswordFormatIndex(const TPasswordFormatInfo* Info) {
  const auto formats = RegisteredPasswordFormats();
  for (size_t i = 0; i < formats.size(); ++i)
    if (&formats[i] == Info) return static_cast<int32_t>(i);
  return -1;
}

String CheckPasswordParams(const TPasswordFormatInfo& Info, const TPasswordParams& Params) {
  const char16_t* cost = Info.CostName != nullptr ? Info.CostName : u"cost";
  if (String e = CheckOne(Info, u"--cost", cost, Params.Cost, Info.Cost); !e.empty()) return e;
  if (String e = CheckOne(Info, u"--argon2-memory", u"memory in KiB", Params.MemoryKiB, Info.MemoryKiB); !e.empty())
    return e;
  if (String e = CheckOne(Info, u"--argon2-lanes", u"lanes", Params.Lanes, Info.Lanes); !e.empty()) return e;
  // Argon2 gives every lane at least eight blocks of 1 KiB.
  if (Info.Lanes.Exists()) {
    const int64_t lanes = Params.Lanes != 0 ? Params.Lanes : Info.Lanes.Default;
    const int64_t memory = Params.MemoryKiB != 0 ? Params.MemoryKiB : Info.MemoryKiB.Default;
    if (memory < 8 * lanes)
      return u"--argon2-memory " + IntToStr(static_cast<int32_t>(memory)) + u" is less than 8 KiB for each of the " +
             IntToStr(static_cast<int32_t>(lanes)) + u" lanes";
  }
  return String();
}

String CheckPasswordSalt(const TPasswordFormatInfo& Info, StringView Salt) {
  const TSaltRule& rule = Info.Salt;
  const String name = Info.Name;
  if (rule.Alphabet == nullptr) return name + u" has no salt: drop -s/--salt";
  const String quoted = u"'" + String(Salt) + u"'";
  const std::string_view alphabet(rule.Alphabet);
  for (const Char c : Salt)
    if (c > 0x7F || alphabet.find(static_cast<char>(c)) == std::string_view::npos)
      return u"the salt " + quoted + u" holds " + String(1, c) + u", which " + name + u" salts do not: they are made of " +
             Utf8Decode(std::string(alphabet));
  const auto length = static_cast<int32_t>(Salt.size());
  if (length < rule.MinLength || length > rule.MaxLength) {
    const String wanted = rule.MinLength == rule.MaxLength
                              ? IntToStr(rule.MinLength)
                              : IntToStr(rule.MinLength) + u" to " + IntToStr(rule.MaxLength);
    return u"the salt " + quoted + u" has " + IntToStr(length) + u" characters; a " + name + u" salt has " + wanted;
  }
  if (rule.LastCharacters != nullptr && std::string_view(rule.LastCharacters).find(static_cast<char>(Salt.back())) ==
                                            std::string_view::npos)
    return u"the salt " + quoted + u" ends in " + String(1, Salt.back()) + u"; a " + name +
           u" salt's last character is one of " + Utf8Decode(rule.LastCharacters);
  if (rule.Base64 != TSaltRule::TBase64::No) {
    std::string bytes;
    if (!Base64Decode(Utf8Encode(Salt), rule.Base64 == TSaltRule::TBase64::Padded, bytes))
      return u"the salt " + quoted + u" is not Base64" +
             (rule.Base64 == TSaltRule::TBase64::Padded ? u" with '=' padding" : u" without padding") + u", as " + name +
             u" writes its salt";
    if (static_cast<int32_t>(bytes.size()) < rule.MinBytes)
      return u"the salt " + quoted + u" holds " + IntToStr(static_cast<int32_t>(bytes.size())) + u" bytes; " + name +
             u" needs at least " + IntToStr(rule.MinBytes);
  }
  return String();
}

bool SameHashString(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  uint8_t diff = 0;
  for (size_t i = 0; i < A.size(); ++i) diff |= static_cast<uint8_t>(A[i] ^ B[i]);
  return diff == 0;
}

}  // namespace ostrel
