/*
 * Describes a finished table run as JSON: a short report with the counts of each column, and a
 * manifest that adds the settings the run used. Both read a TTableRunRecord, whose Result must be
 * set first, and share CountsJson for the column entries. The JSON is put together as text, so
 * strings pass through Json for quoting while numbers, booleans and finished fragments are joined
 * as they are. Salt and key appear only as fingerprints.
 */
#include "cli/TableRunRecord.h"

#include <ctime>
#include <memory>

#include "OstrelVersion.h"
#include "digest/DigestRegistry.h"
#include "digest/HMACDigest.h"
#include "engine/SaltLayout.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

// The fixed message every fingerprint is computed over. Changing it changes all fingerprints, and
// new manifests could no longer be compared with earlier ones.
constexpr char kFingerprintText[] = "ostrel fingerprint 1";

std::string Json(StringView s) {
  const std::string bytes = Utf8Encode(s);
  std::string out = "\"";
  for (const char c : bytes) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<uint8_t>(c) < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(static_cast<uint8_t>(c)));
          out += code;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string Number(int64_t n) { return std::to_string(n); }
// Row 0 stands for "no such row" and becomes null.
std::string RowOrNull(int64_t row) { return row == 0 ? "null" : std::to_string(row); }
const char* Bool(bool b) { return b ? "true" : "false"; }

const char16_t* InvalidName(TInvalidValues v) {
  switch (v) {
    case TInvalidValues::Keep: return u"keep";
    case TInvalidValues::Empty: return u"empty";
    case TInvalidValues::Error: return u"error";
    case TInvalidValues::Hash: break;
  }
  // Hash leaves the switch by break and gets its name here; there is no default label, so a
  // compiler can warn when a new value is not handled.
  return u"hash";
}

std::string CountsJson(const TTableColumn& Column, const TTableColumnCounts& Counts, const char* Indent) {
  const std::string in = Indent;
  // Field counts from 0 and is shown from 1, so the first column is field 1. The text ends without
  // a comma or line break, which lets the manifest add members to the same object.
  return in + "\"name\": " + Json(Column.Name) + ",\n" + in + "\"field\": " + Number(static_cast<int64_t>(Column.Field + 1)) +
         ",\n" + in + "\"kind\": " + Json(FieldKindName(Column.Kind)) + ",\n" + in + "\"hashed\": " + Number(Counts.Hashed) +
         ",\n" + in + "\"empty\": " + Number(Counts.Empty) + ",\n" + in + "\"invalid\": " + Number(Counts.Invalid) + ",\n" +
         in + "\"already_digests\": " + Number(Counts.Digests) + ",\n" + in +
         "\"first_empty_row\": " + RowOrNull(Counts.FirstEmpty) + ",\n" + in +
         "\"first_invalid_row\": " + RowOrNull(Counts.FirstInvalid) + ",\n" + in +
         "\"first_digest_row\": " + RowOrNull(Counts.FirstDigest);
}

String InputName(const TCliOptions& Cli) { return Cli.Input.empty() ? String(u"-") : Cli.Input; }

}  // namespace

// The secret is the key of an HMAC-SHA256 over the fixed text, and the first 8 of the 32 digest
// bytes become 16 lower-case hex digits. Equal secrets give equal fingerprints, so two runs can be
// compared without the secret being written down.
std::string SecretFingerprint(const uint8_t* Secret, size_t Size) {
  THMACDigest hmac(CreateDigest(u"sha256"), Secret, static_cast<uint32_t>(Size));
  hmac.Init();
  // The size leaves out the literal's closing zero byte.
  hmac.Update(kFingerprintText, sizeof kFingerprintText - 1);
  uint8_t digest[32];
  hmac.Final(digest);
  std::string hex;
  for (int i = 0; i < 8; ++i) {
    // High half first: the byte 0xA7 gives a, then 7.
    hex += "0123456789abcdef"[digest[i] >> 4];
    hex += "0123456789abcdef"[digest[i] & 15];
  }
  return hex;
}

String UtcTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#ifdef _WIN32
  // The Windows function takes its arguments in the opposite order to gmtime_r. Both fill the
  // caller's tm, not a shared static one.
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return Utf8Decode(text);
}

std::string TableReportJson(const TTableRunRecord& Record) {
  const TTableRunResult& result = *Record.Result;
  std::string json = "{\n  \"input\": " + Json(InputName(*Record.Cli)) + ",\n  \"rows\": " + Number(result.Rows) +
                     ",\n  \"columns\": [";
  const auto& columns = result.Layout.Columns();
  // Counts runs parallel to the layout's columns, so one index serves both. The comma goes before
  // each entry but the first, which keeps the list valid with one column or none.
  for (size_t c = 0; c < columns.size(); ++c)
    json += std::string(c ? "," : "") + "\n    {\n" + CountsJson(columns[c], result.Counts[c], "      ") + "\n    }";
  return json + "\n  ]\n}\n";
}

std::string TableManifestJson(const TTableRunRecord& Record) {
  const TCliOptions& cli = *Record.Cli;
  const TTableOptions& table = *Record.Table;
  const TTableRunResult& result = *Record.Result;
  const auto digests = RegisteredDigests();
  const TDigestEncoding encoding = table.DigestEncoding();

  std::string algorithms;
  // The digest's type number is its index in the registered list, which supplies the name.
  for (const uint8_t type : table.Digests()) algorithms += std::string(algorithms.empty() ? "" : ", ") + Json(digests[type].Name);
  // These values carry their own quotes, so that null can stand bare for encodings that are not
  // hex.
  const char* hexCase = encoding == TDigestEncoding::Hex ? "\"lower\"" : encoding == TDigestEncoding::HexUpper ? "\"upper\"" : "null";

  std::string profile = "null";
  if (table.Profile) {
    std::string pages;
    for (const String& page : table.Profile->Pages()) pages += std::string(pages.empty() ? "" : ", ") + Json(page);
    profile = "{\"name\": " + Json(table.Profile->Name()) + ", \"title\": " + Json(table.Profile->Title()) +
              ", \"pages\": [" + pages + "]}";
  }

  const TSaltLayout layout(table.Hash.SaltType);
  // A salt type without a salt is recorded as 0, whatever number was set.
  std::string salt = "{\"type\": " + Number(layout.Salted() ? table.Hash.SaltType : 0) + ", \"fingerprint\": ";
  // The fingerprint is null when the layout uses no salt and also when the salt is empty.
  // Otherwise it is taken over the salt's UTF-8 bytes.
  if (layout.Salted() && !table.Hash.Salt.empty()) {
    const std::string bytes = Utf8Encode(table.Hash.Salt);
    salt += "\"" + SecretFingerprint(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) + "\"}";
  } else {
    salt += "null}";
  }
  std::string hmac = "null";
  // The key is null when the options ask for no HMAC, and the member is then null as well.
  if (table.Hash.HmacKey)
    hmac = "{\"fingerprint\": \"" + SecretFingerprint(table.Hash.HmacKey->Data(), table.Hash.HmacKey->Size()) + "\"}";

  std::string columns;
  const auto& layoutColumns = result.Layout.Columns();
  for (size_t c = 0; c < layoutColumns.size(); ++c) {
    const TTableColumn& column = layoutColumns[c];
    // Continues the object that CountsJson began, hence the leading comma before hashed_column.
    columns += std::string(c ? "," : "") + "\n    {\n" + CountsJson(column, result.Counts[c], "      ") +
               ",\n      \"hashed_column\": " + Bool(KindIsHashed(column.Kind)) + ",\n      \"rules\": " +
               Json(FieldRulesText(column.Kind, column.Rules)) + "\n    }";
  }

  // One character made from the delimiter byte; a tab leaves Json as \t.
  const String delimiter(1, static_cast<Char>(table.Delimiter));
  // The algorithms, case, profile, salt, hmac and columns are already JSON here; passing them
  // through Json again would turn them into quoted strings.
  return "{\n  \"program\": \"ostrel-cli\",\n  \"version\": " + Json(Utf8Decode(OSTREL_VERSION)) +
         ",\n  \"input\": " + Json(InputName(cli)) + ",\n  \"start\": " + Json(Record.StartTime) +
         ",\n  \"end\": " + Json(Record.EndTime) + ",\n  \"delimiter\": " + Json(delimiter) +
         ",\n  \"header\": " + Bool(table.Header) + ",\n  \"algorithms\": [" + algorithms + "]" +
         ",\n  \"encoding\": " + Json(DigestEncodingName(encoding)) + ",\n  \"case\": " + hexCase +
         ",\n  \"profile\": " + profile + ",\n  \"region\": " + (table.Region.empty() ? std::string("null") : Json(table.Region)) +
         ",\n  \"invalid\": " + Json(InvalidName(table.Invalid)) + ",\n  \"rehash\": " + Bool(table.Rehash) +
         ",\n  \"salt\": " + salt + ",\n  \"hmac\": " + hmac + ",\n  \"rows\": " + Number(result.Rows) +
         ",\n  \"columns\": [" + columns + "\n  ]\n}\n";
}

}  // namespace ostrel
