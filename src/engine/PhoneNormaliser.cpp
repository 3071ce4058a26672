#include "engine/PhoneNormaliser.h"

#include <array>

#include "engine/PhoneModule.h"
#include "rtl/Unicode.h"

namespace ostrel {

// The module's parser and the latest results by their text: the library's parse costs tens
// of microseconds, and the same number comes back many times in a table of orders or visits.
struct TPhoneNormaliser::TParser {
  struct TEntry {
    std::string Key;
    std::string E164;
    bool Used = false;
    bool Valid = false;
  };
  static constexpr size_t kEntries = 1024;  // a power of two

  const TPhoneModule::TCalls& Calls;
  OstrelPhoneParser* const Parser;  // null where the module is missing or cannot set up
  std::array<TEntry, kEntries> Recent;

  explicit TParser(const TPhoneModule& Module)
      : Calls(Module.Calls()), Parser(Module.Loaded() ? Calls.ParserNew() : nullptr) {}
  ~TParser() {
    if (Parser) Calls.ParserFree(Parser);
  }
  TParser(const TParser&) = delete;
  TParser& operator=(const TParser&) = delete;

  static size_t Slot(std::string_view Key) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (const char c : Key) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 32)) & (kEntries - 1);
  }

  bool Parse(std::string_view Value, const std::string& Region, std::string& Out) {
    if (Parser == nullptr) return false;
    char e164[OSTREL_PHONE_E164_SIZE];
    const size_t length = Calls.ToE164(Parser, Value.data(), Value.size(), Region.c_str(), e164);
    Out.assign(e164, length);
    return length != 0;
  }
};

TPhoneNormaliser::TPhoneNormaliser(const String& Region) : FRegion(Region.empty() ? "ZZ" : Utf8Encode(Region)) {}
TPhoneNormaliser::TPhoneNormaliser(TPhoneNormaliser&&) noexcept = default;
TPhoneNormaliser::~TPhoneNormaliser() = default;

bool TPhoneNormaliser::ToE164(std::string_view Number, std::string& Out) {
  if (!FParser) FParser = std::make_unique<TParser>(TPhoneModule::Instance());
  TParser::TEntry& entry = FParser->Recent[TParser::Slot(Number)];
  if (!entry.Used || entry.Key != Number) {
    entry.Used = false;  // until it holds this number's result
    entry.Valid = FParser->Parse(Number, FRegion, entry.E164);
    entry.Key.assign(Number);
    entry.Used = true;
  }
  if (!entry.Valid) return false;
  Out = entry.E164;
  return true;
}

bool TPhoneNormaliser::Available() { return TPhoneModule::Instance().Loaded(); }

String TPhoneNormaliser::WhyUnavailable() { return TPhoneModule::Instance().Problem(); }

bool TPhoneNormaliser::IsKnownRegion(const String& Region) {
  const TPhoneModule& module = TPhoneModule::Instance();
  if (!module.Loaded()) return TwoLetters(Region);
  return module.Calls().IsKnownRegion(Utf8Encode(Region).c_str()) != 0;
}

std::vector<String> TPhoneNormaliser::KnownRegions() {
  const TPhoneModule& module = TPhoneModule::Instance();
  std::vector<String> names;
  if (!module.Loaded()) return names;
  const std::string_view list = module.Calls().Regions();
  for (size_t start = 0, end; (end = list.find(' ', start)) != std::string_view::npos; start = end + 1)
    names.push_back(Utf8Decode(list.substr(start, end - start)));
  return names;
}

}  // namespace ostrel
