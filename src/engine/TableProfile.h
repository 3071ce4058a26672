#pragma once
// A platform's rules for a table, read from a small text file so that a user can copy one
// and change a rule without a new build:
//
//   # comment
//   title: Google Ads Customer Match
//   page: <the title of the platform's page the rules come from>   (any number)
//   algorithm: sha256
//   encoding: hex
//   email: trim lower gmail-dots
//   phone: e164
//   name: trim lower no-spaces
//   column First Name: name          (a usual header name and its kind; names compare without case)
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/DigestText.h"
#include "engine/FieldRules.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace ostrel {

OSTREL_EXCEPTION(ETableProfileError, Exception)

struct TProfileColumn {
  String Header;
  TFieldKind Kind;
};

class TTableProfile {
 public:
  // Reads a profile's text (UTF-8, a byte-order mark allowed). Raises ETableProfileError
  // "profile NAME, line N: ..." for a line it cannot read.
  static TTableProfile Parse(std::string_view Text, const String& Name);

  const String& Name() const { return FName; }
  const String& Title() const { return FTitle; }
  const std::vector<String>& Pages() const { return FPages; }
  // Set when the profile names one; the command line's choice comes first.
  const std::optional<uint8_t>& HashType() const { return FHashType; }
  const std::optional<TDigestEncoding>& Encoding() const { return FEncoding; }
  // The kind's rules; nil when the profile has none for it.
  const TFieldRules* Rules(TFieldKind Kind) const;
  const std::vector<TProfileColumn>& Columns() const { return FColumns; }
  // The kind of a usual header name (compared without regard to case); false for none.
  bool KindOfHeader(StringView Header, TFieldKind& Kind) const;

 private:
  String FName, FTitle;
  std::vector<String> FPages;
  std::optional<uint8_t> FHashType;
  std::optional<TDigestEncoding> FEncoding;
  std::optional<TFieldRules> FRules[6];
  std::vector<TProfileColumn> FColumns;
};

}  // namespace ostrel
