#include "cli/CliOptions.h"

#include <algorithm>
#include <utility>

#include "cli/CliOptionTable.h"
#include "digest/DigestModes.h"
#include "digest/DigestRegistry.h"
#include "digest/PasswordFormat.h"
#include "engine/PasswordHashList.h"
#include "rtl/CodePageNames.h"
#include "rtl/Files.h"
#include "rtl/NameBytes.h"
#include "rtl/Encoding.h"
#include "rtl/SysUtils.h"

namespace ostrel {

namespace {

// A SHA family member as the standards write it ("SHA-1", "SHA-512/224", also "SHA-512-224")
// in the registry's short form ("sha1", "sha512-224"); any other name as it is.
String ShortShaName(StringView Name) {
  String name(Name);
  if (name.size() > 4 && SameText(StringView(name).substr(0, 4), u"sha-") && name[4] >= u'0' && name[4] <= u'9') {
    name.erase(3, 1);
    std::replace(name.begin(), name.end(), u'/', u'-');
  }
  return name;
}

// The digest's place in the registry (its HashType) for a short name ("sha3-256"), the
// window's name ("SHA-256", "BLAKE2b-512") or a SHA name as the standards write it ("SHA-1"),
// compared without case; -1 for none.
int32_t FindAlgorithm(StringView Name) {
  const auto digests = RegisteredDigests();
  const String shortName = ShortShaName(Name);
  for (size_t i = 0; i < digests.size(); ++i)
    if (SameText(shortName, digests[i].Name) || SameText(Name, digests[i].Title)) return static_cast<int32_t>(i);
  return -1;
}

const TCliOptionDef* FindShort(Char c) {
  for (const auto& o : CliOptionTable())
    if (o.Short != 0 && o.Short == c) return &o;
  return nullptr;
}

const TCliOptionDef* FindLong(StringView name) {
  for (const auto& o : CliOptionTable())
    if (name == o.Long) return &o;
  return nullptr;
}

String Quoted(StringView s) { return u"'" + String(s) + u"'"; }

// An integer in the platform's notation; the platform's message after the option's name
// when it is none.
bool ParseInt(const String& value, const char16_t* option, int32_t& result, String& error) {
  if (TryStrToInt(value, result)) return true;
  error = String(option) + u": " + Format(SInvalidInteger, value);
  return false;
}

// An integer within Min..Max; the message names the option and the range otherwise.
bool ParseIntIn(const String& value, int32_t Min, int32_t Max, const char16_t* option, int32_t& result,
                String& error) {
  int32_t n;
  if (!ParseInt(value, option, n, error)) return false;
  if (n < Min || n > Max) {
    error = String(option) + u": " + Quoted(value) + u" is not within " + IntToStr(Min) + u" to " + IntToStr(Max);
    return false;
  }
  result = n;
  return true;
}

// Applies one option; false with the error's text when its value is unusable.
bool Apply(TCliOptionId id, const String& value, TCliCommand& command, String& error) {
  TCliOptions& o = command.Options;
  switch (id) {
    case TCliOptionId::Output:
      if (value.empty()) {
        error = u"-o/--output needs a file name (\"-\" is standard output)";
        return false;
      }
      o.Output = value;
      return true;
    case TCliOptionId::Algorithm: {
      // One name, or several digests split at commas: one field each. A password-storage
      // format or a mode number stands alone.
      o.AlgorithmGiven = true;
      o.Table.AlgorithmGiven = true;
      o.Hash.PasswordFormat = -1;
      o.Hash.HashTypes.clear();
      for (size_t start = 0;;) {
        const size_t end = std::min(value.find(u',', start), value.size());
        const String name = value.substr(start, end - start);
        int32_t found = FindAlgorithm(name);
        if (found < 0 && start == 0 && end == value.size()) {
          if (const TPasswordFormatInfo* format = FindPasswordFormat(name)) {
            o.Hash.PasswordFormat = PasswordFormatIndex(format);
            return true;
          }
        }
        if (found < 0) {
          int32_t mode;
          if (TryStrToInt(name, mode)) found = DigestOfMode(mode);
        }
        if (found < 0) {
          error = u"unknown algorithm " + Quoted(name) + u" (--list-algorithms lists them)";
          return false;
        }
        if (start == 0) o.Hash.HashType = static_cast<uint8_t>(found);
        o.Hash.HashTypes.push_back(static_cast<uint8_t>(found));
        if (end == value.size()) break;
        start = end + 1;
      }
      if (o.Hash.HashTypes.size() == 1) o.Hash.HashTypes.clear();
      return true;
    }
    case TCliOptionId::Salt: o.Hash.Salt = NameAsText(value); return true;
    case TCliOptionId::SaltType: {
      int32_t n;
      if (!ParseInt(value, u"-t/--salt-type", n, error)) return false;
      if (n < 0 || n > 6) {
        error = u"salt type " + Quoted(value) + u" is not one of 0 to 6";
        return false;
      }
      o.Hash.SaltType = n;
      o.SaltLayoutGiven = true;
      return true;
    }
    case TCliOptionId::RandomSalt: o.Hash.RandomSalt = o.SaltLayoutGiven = true; return true;
    case TCliOptionId::SaltLength: o.SaltLayoutGiven = true; return ParseIntIn(value, 1, MaxSaltLength, u"-n/--salt-length", o.Hash.SaltLength, error);
    case TCliOptionId::Lower: o.Hash.LowerCase = true; return true;
    case TCliOptionId::OutSource: o.Hash.OutSource = true; return true;
    case TCliOptionId::Delimiter: o.Hash.Delimiter = NameAsText(value); return true;
    case TCliOptionId::Append: o.Append = true; return true;
    case TCliOptionId::Bom: o.WriteBOM = true; return true;
    case TCliOptionId::LineEnding:
      if (SameText(value, u"lf")) {
        o.LineBreak = u"\n";
      } else if (SameText(value, u"crlf")) {
        o.LineBreak = u"\r\n";
      } else {
        error = u"line ending " + Quoted(value) + u" is neither lf nor crlf";
        return false;
      }
      return true;
    case TCliOptionId::Threads: return ParseIntIn(value, 1, MaxCliThreads, u"-j/--threads", o.Threads, error);
    case TCliOptionId::Quiet: o.Quiet = true; return true;
    case TCliOptionId::ListAlgorithms: command.Action = TCliAction::ListAlgorithms; return true;
    case TCliOptionId::HmacKeyFile:
    case TCliOptionId::HmacKeyEnv:
      if (value.empty()) {
        error = String(id == TCliOptionId::HmacKeyFile ? u"--hmac-key-file" : u"--hmac-key-env") + u" needs a name";
        return false;
      }
      // NAME=VALUE is a key typed where its variable's name belongs: never repeated back.
      if (id == TCliOptionId::HmacKeyEnv && value.find(u'=') != String::npos) {
        error = u"--hmac-key-env takes the name of an environment variable, not NAME=VALUE (the value is not shown)";
        return false;
      }
      (id == TCliOptionId::HmacKeyFile ? o.HmacKeyFile : o.HmacKeyEnv) = value;
      return true;
    case TCliOptionId::Help: command.Action = TCliAction::Help; return true;
    case TCliOptionId::Version: command.Action = TCliAction::Version; return true;
    case TCliOptionId::NormalizeTrim: o.Hash.Normalise.Trim = true; return true;
    case TCliOptionId::NormalizeLower: o.Hash.Normalise.Lower = true; return true;
    case TCliOptionId::NormalizeNfc: o.Hash.Normalise.Nfc = true; return true;
    case TCliOptionId::NormalizeEmail:
      o.Hash.Normalise.Trim = o.Hash.Normalise.Trim || EmailNormalisation.Trim;
      o.Hash.Normalise.Lower = o.Hash.Normalise.Lower || EmailNormalisation.Lower;
      return true;
    case TCliOptionId::HashFirst: o.Hash.HashFirst = true; return true;
    case TCliOptionId::HexInput:
      if (value.empty() || SameText(value, u"strict")) {
        o.Hash.HexInput = THexInput::Strict;
      } else if (SameText(value, u"lenient")) {
        o.Hash.HexInput = THexInput::Lenient;
      } else {
        error = u"--hex-input " + Quoted(value) + u" is neither strict nor lenient";
        return false;
      }
      return true;
    case TCliOptionId::HexOutput: o.Hash.HexOutput = true; return true;
    case TCliOptionId::Raw: o.Hash.Raw = true; return true;
    case TCliOptionId::Cost:
      o.PasswordParamsGiven = true;
      return ParseIntIn(value, 1, 2147483647, u"--cost", o.Hash.Password.Cost, error);
    case TCliOptionId::Argon2Memory:
      o.PasswordParamsGiven = true;
      return ParseIntIn(value, 1, 2147483647, u"--argon2-memory", o.Hash.Password.MemoryKiB, error);
    case TCliOptionId::Argon2Lanes:
      o.PasswordParamsGiven = true;
      return ParseIntIn(value, 1, 2147483647, u"--argon2-lanes", o.Hash.Password.Lanes, error);
    case TCliOptionId::Verify: o.Verify = true; return true;
    case TCliOptionId::DigestEncoding: {
      TDigestEncoding encoding;
      if (!DigestEncodingOfName(value, encoding)) {
        error = u"--digest-encoding " + Quoted(value) + u" is none of hex, HEX, base64, base64url";
        return false;
      }
      o.Hash.Encoding = encoding;
      return true;
    }
    case TCliOptionId::Csv:
    case TCliOptionId::NoHeader:
    case TCliOptionId::Columns:
    case TCliOptionId::Profile:
    case TCliOptionId::Region:
    case TCliOptionId::Invalid:
    case TCliOptionId::Rehash:
    case TCliOptionId::Report:
    case TCliOptionId::Manifest: return ApplyTableOption(id, value, o.Table, error);
    case TCliOptionId::Encoding: {
      const int32_t codePage = CodePageOfName(value);
      if (codePage == 0) {
        error = u"unknown encoding " + Quoted(value) + u" (" + CodePageNamesHelp() + u")";
        return false;
      }
      if (!TMBCSEncoding(codePage).Available()) {
        error = u"encoding " + Quoted(value) + u" is not available on this system";
        return false;
      }
      o.SourceCodePage = codePage;
      return true;
    }
  }
  return true;
}

// The options of tables that contradict each other or the rest; empty when they agree.
String TableConflict(const TCliOptions& o) {
  const TCliTableOptions& t = o.Table;
  const bool tableOnly = !t.Header || !t.Columns.empty() || !t.Profile.empty() || !t.Region.empty() ||
                         t.Invalid != TInvalidValues::Hash || t.Rehash || !t.Report.empty() || !t.Manifest.empty();
  if (!t.Csv && tableOnly)
    return u"--columns, --no-header, --profile, --region, --invalid, --rehash, --report and --manifest need --csv";
  for (const uint8_t type : o.Hash.HashTypes)
    if (!DigestTakesBytes(type))
      return u"NTLM hashes a password's UTF-16 text: it cannot be one of several algorithms";
  if (!t.Csv) return String();
  if (t.Columns.empty() && t.Profile.empty()) return u"--csv needs --columns or --profile";
  if (t.Columns.empty() && !t.Header) return u"--no-header needs --columns: there are no header names to go by";
  const String d = TableDelimiter(o);
  if (d.size() != 1 || d[0] > 0x7F || d[0] == u'"' || d[0] == u'\r' || d[0] == u'\n')
    return u"with --csv, -d is the table's delimiter: one ASCII character other than '\"', CR and LF (\"tab\" for a tab)";
  if (o.Hash.RandomSalt) return u"--csv takes a static salt only: a random salt per row could never be matched";
  if (o.Hash.OutSource || o.Hash.HashFirst || o.Hash.HexInput != THexInput::Off || o.Hash.HexOutput || o.Hash.Raw ||
      o.Append || o.SourceCodePage != 0 || o.WriteBOM)
    return u"--csv keeps every field, the row ends and the byte-order mark as read: -S, --hash-first, --hex-input, "
           u"--hex-output, --raw, --append, --encoding and --bom do not go with it";
  return String();
}

// Options that contradict each other; empty when they agree.
String Conflict(const TCliOptions& o) {
  const THashListOptions& h = o.Hash;
  if (h.Raw && o.SourceCodePage != 0) return u"--raw hashes the bytes as they are and reads no encoding: drop --encoding";
  if (h.Raw && h.Normalise.Any())
    return u"--raw hashes the bytes as they are: the --normalize-* options work on text and cannot go with it";
  if (h.HexInput != THexInput::Off && h.Normalise.Any())
    return u"--hex-input takes $HEX[...] lines as exact bytes: the --normalize-* options cannot go with it";
  if (h.HexOutput && !h.WritesSource()) return u"--hex-output needs --out-source or --hash-first";
  if (!o.HmacKeyFile.empty() && !o.HmacKeyEnv.empty())
    return u"--hmac-key-file and --hmac-key-env both name a key: give one";
  if (!DigestTakesBytes(h.HashType) && o.KeyedHash())
    return u"NTLM hashes a password's UTF-16 text and has no HMAC: drop --hmac-key-file or --hmac-key-env";
  if (h.PasswordFormat >= 0) {
    const String name = RegisteredPasswordFormats()[static_cast<size_t>(h.PasswordFormat)].Name;
    if (o.SaltLayoutGiven)
      return u"the salt layouts (-t, -r, -n) do not apply to " + name +
             u": its salt is inside its string; -s fixes it, otherwise every line gets a fresh one";
    if (o.KeyedHash()) return name + u" has no key: drop --hmac-key-file or --hmac-key-env";
    if (o.Table.Csv) return name + u" writes the strings that systems store, not table fields: --csv does not go with it";
    if (h.Encoding) return name + u" writes its own encoded string: --digest-encoding does not apply to it";
    if (String problem = CheckPasswordOptions(h); !problem.empty()) return problem;
  } else if (o.PasswordParamsGiven) {
    return u"--cost, --argon2-memory and --argon2-lanes go with a password-storage format (-a bcrypt, -a 1800 ...)";
  }
  if (!DigestTakesBytes(h.HashType) && h.Raw) return u"NTLM hashes a password's UTF-16 text, not raw bytes: drop --raw";
  if (o.Verify && h.RandomSalt) return u"--verify cannot check random salts: the output does not hold them";
  if (o.Verify && (o.Table.Csv || !h.HashTypes.empty() || h.Encoding))
    return u"--verify checks hex digests and storage strings of one kind: --csv, several -a names and "
           u"--digest-encoding do not go with it";
  if (String table = TableConflict(o); !table.empty()) return table;
  return String();
}

// Starts from a fresh command, so options applied before the error are dropped and the caller sees
// defaults beside the message.
TCliCommand UsageError(String message) {
  TCliCommand command;
  command.Action = TCliAction::UsageError;
  command.Error = std::move(message);
  return command;
}

}  // namespace

String TableDelimiter(const TCliOptions& Options) {
  return Options.Hash.Delimiter == u"tab" ? String(u"\t") : Options.Hash.Delimiter;
}

TCliCommand ParseCliOptions(const std::vector<String>& Args) {
  TCliCommand command;
  command.Options.LineBreak = PlatformLineBreak();
  bool haveInput = false;
  bool optionsEnded = false;

  auto takeInput = [&](const String& arg) -> bool {
    if (haveInput) return false;
    command.Options.Input = arg;
    haveInput = true;
    return true;
  };
  for (size_t i = 0; i < Args.size(); ++i) {
    const String& arg = Args[i];
    String error;
    if (optionsEnded || arg.size() < 2 || arg[0] != u'-') {
      if (arg.empty()) return UsageError(u"an empty input file name (\"-\" or none is standard input)");
      if (!takeInput(arg)) return UsageError(u"more than one input file: " + Quoted(command.Options.Input) + u" and " + Quoted(arg));
      continue;
    }
    if (arg == u"--") {
      optionsEnded = true;
      continue;
    }
    if (arg[1] == u'-') {
      // --name or --name=value
      const size_t eq = arg.find(u'=');
      const StringView name = StringView(arg).substr(2, eq == String::npos ? String::npos : eq - 2);
      const TCliOptionDef* option = FindLong(name);
      if (option == nullptr) return UsageError(u"unknown option " + Quoted(arg.substr(0, eq)));
      String value;
      if (option->TakesValue()) {
        if (eq != String::npos) {
          value = arg.substr(eq + 1);
        } else if (i + 1 < Args.size()) {
          value = Args[++i];
        } else {
          return UsageError(u"option " + Quoted(arg) + u" needs a value");
        }
      } else if (eq != String::npos && option->OptionalValue) {
        value = arg.substr(eq + 1);
        if (value.empty()) return UsageError(u"option " + Quoted(u"--" + String(name)) + u" needs a value after '='");
      } else if (eq != String::npos) {
        return UsageError(u"option " + Quoted(u"--" + String(name)) + u" takes no value");
      }
      if (!Apply(option->Id, value, command, error)) return UsageError(error);
    } else {
      // -x, bundled flags -lqS, and a value attached (-n16) or following (-n 16)
      for (size_t k = 1; k < arg.size(); ++k) {
        const TCliOptionDef* option = FindShort(arg[k]);
        if (option == nullptr) return UsageError(u"unknown option " + Quoted(u"-" + String(1, arg[k])));
        String value;
        if (option->TakesValue()) {
          if (k + 1 < arg.size()) {
            value = arg.substr(k + 1);
          } else if (i + 1 < Args.size()) {
            value = Args[++i];
          } else {
            return UsageError(u"option " + Quoted(u"-" + String(1, arg[k])) + u" needs a value");
          }
          k = arg.size();
        }
        if (!Apply(option->Id, value, command, error)) return UsageError(error);
        if (command.Action != TCliAction::Run) return command;
      }
    }
    // --help and --version end the parsing: what follows them is not checked.
    if (command.Action != TCliAction::Run) return command;
  }
  if (String conflict = Conflict(command.Options); !conflict.empty()) return UsageError(std::move(conflict));
  return command;
}

namespace {

// A help line longer than this breaks at its last space that fits (the generated list of
// algorithms does); examples are never broken, so that they can be copied whole.
constexpr size_t kHelpWidth = 100;
// The column of the examples in every section: two in from the usual text.
constexpr size_t kExampleColumn = 28;

// What stands above and below a section's options, and the column their texts start at.
struct TCliSection {
  TCliOptionGroup Group;
  const char16_t* Heading;
  size_t Column;
  const char16_t* Footer = u"";
};

const TCliSection kSections[] = {
    {TCliOptionGroup::General, u"", 26},
    {TCliOptionGroup::BeforeHashing, u"Before hashing (the source written stays as read; the salt is added after):\n", 26},
    {TCliOptionGroup::PasswordTools, u"The conventions of password-cracking tools:\n", 26,
     u"--raw goes with neither --encoding nor the normalize options, --hex-input not with the\n"
     u"normalize options.\n"},
    {TCliOptionGroup::Keyed,
     u"Keyed hashing (HMAC, RFC 2104) with any algorithm but ntlm; the key is never an argument,\n"
     u"which other users could read in the process list:\n",
     28},
    {TCliOptionGroup::Storage,
     u"Password-storage formats (-a bcrypt, -a 3200 ...; --list-algorithms lists them): every line\n"
     u"gets a fresh salt from the system, unless -s gives one as the format writes it:\n",
     28},
    {TCliOptionGroup::Tables,
     u"Tables (--csv), and how digests are written:\n", 28},
};

// Every registered digest's name, the default one marked.
String AlgorithmNames() {
  const auto digests = RegisteredDigests();
  const size_t defaultType = THashListOptions().HashType;
  String names;
  for (size_t i = 0; i < digests.size(); ++i) {
    if (i > 0) names += u", ";
    names += digests[i].Name;
    if (i == defaultType) names += u" (default)";
  }
  return names;
}

// Text whose first line starts at column At; its further lines, its own and those broken
// off a line too long, start at Column.
void AppendText(String& out, StringView text, size_t At, size_t Column) {
  auto newLine = [&] {
    out += u'\n';
    out.append(Column, u' ');
    At = Column;
  };
  for (;;) {
    const size_t end = text.find(u'\n');
    StringView line = text.substr(0, end);
    while (At < kHelpWidth && At + line.size() > kHelpWidth) {
      const size_t cut = line.rfind(u' ', kHelpWidth - At);
      if (cut == StringView::npos || cut == 0) break;
      out += line.substr(0, cut);
      newLine();
      line = line.substr(cut + 1);
    }
    out += line;
    if (end == StringView::npos) return;
    newLine();
    text = text.substr(end + 1);
  }
}

// "  -o, --output FILE       text": the text at the column, or two spaces after a longer head.
void AppendRow(String& out, const String& head, StringView text, size_t Column) {
  const size_t at = std::max(Column, head.size() + 2);
  out += head;
  out.append(at - head.size(), u' ');
  AppendText(out, text, at, Column);
}

// The help text with the lists that the program knows put in: the digests and the code pages.
String OptionText(const TCliOptionDef& Option) {
  String text = Option.Help;
  const std::pair<StringView, String> lists[] = {{u"{algorithms}", AlgorithmNames()},
                                                 {u"{encodings}", CodePageNamesHelp()}};
  for (const auto& [placeholder, list] : lists)
    if (const size_t at = text.find(placeholder); at != String::npos) text.replace(at, placeholder.size(), list);
  return text;
}

}  // namespace

String CliUsage() {
  String out = u"Usage: ostrel-cli [OPTIONS] [INPUT]\n"
               u"Writes one line of hexadecimal message digest for every line of INPUT.\n"
               u"\n";
  AppendRow(out, u"  INPUT", u"source list file; \"-\" or absent: standard input", kSections[0].Column);
  out += u'\n';
  const auto options = CliOptionTable();
  for (const TCliSection& section : kSections) {
    if (&section != &kSections[0]) out += u'\n';
    out += section.Heading;
    for (size_t i = 0; i < options.size(); ++i) {
      const TCliOptionDef& option = options[i];
      if (option.Group != section.Group || option.SharesLine) continue;
      AppendRow(out, (option.Short != 0 ? u"  " : u"      ") + CliOptionHead(option), OptionText(option), section.Column);
      for (size_t k = i + 1; k < options.size() && options[k].SharesLine; ++k)
        out += u"   " + CliOptionHead(options[k]) + u"   " + OptionText(options[k]);
      out += u'\n';
      if (option.Example != nullptr) {
        out.append(kExampleColumn, u' ');
        out += u"e.g. " + String(option.Example) + u"\n";
      }
    }
    out += section.Footer;
  }
  out += u"\n"
         u"Input is read as UTF-8 unless a byte-order mark says UTF-16 (or --encoding names another\n"
         u"code page). Bytes that are not UTF-8 are hashed as U+FFFD, with a warning counting the lines\n"
         u"that held them. A line longer than 65535 characters is hashed as several lines, with a\n"
         u"warning. The output is written to a temporary file and takes the place of FILE only when\n"
         u"complete; input and output may not be the same file. Exit status: 0 on success, 1 on a\n"
         u"run-time error (a malformed $HEX[ line too), 2 on a usage error.\n";
  return out;
}

}  // namespace ostrel
