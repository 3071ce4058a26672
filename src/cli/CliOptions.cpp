#include "cli/CliOptions.h"

#include "rtl/SysUtils.h"

namespace ostrel {

namespace {

enum class TOpt {
  Output, Algorithm, Salt, SaltType, RandomSalt, SaltLength, Lower, OutSource, Delimiter,
  Append, Bom, LineEnding, Threads, Quiet, Help, Version
};

struct TOptionDef {
  Char Short;  // 0: long form only
  const char16_t* Long;
  bool TakesValue;
  TOpt Id;
};

const TOptionDef kOptions[] = {
    {u'o', u"output", true, TOpt::Output},
    {u'a', u"algorithm", true, TOpt::Algorithm},
    {u's', u"salt", true, TOpt::Salt},
    {u't', u"salt-type", true, TOpt::SaltType},
    {u'r', u"random-salt", false, TOpt::RandomSalt},
    {u'n', u"salt-length", true, TOpt::SaltLength},
    {u'l', u"lower", false, TOpt::Lower},
    {u'S', u"out-source", false, TOpt::OutSource},
    {u'd', u"delimiter", true, TOpt::Delimiter},
    {0, u"append", false, TOpt::Append},
    {0, u"bom", false, TOpt::Bom},
    {0, u"line-ending", true, TOpt::LineEnding},
    {u'j', u"threads", true, TOpt::Threads},
    {u'q', u"quiet", false, TOpt::Quiet},
    {u'h', u"help", false, TOpt::Help},
    {0, u"version", false, TOpt::Version},
};

struct TAlgorithmName {
  const char16_t* Name;
  uint8_t HashType;
};

// Our short names and the window's names ("SHA-256" and so on), compared without case.
const TAlgorithmName kAlgorithms[] = {
    {u"md5", 0},    {u"sha1", 1},    {u"sha256", 2}, {u"sha-256", 2},
    {u"sha384", 3}, {u"sha-384", 3}, {u"sha512", 4}, {u"sha-512", 4},
};

const TOptionDef* FindShort(Char c) {
  for (const auto& o : kOptions)
    if (o.Short != 0 && o.Short == c) return &o;
  return nullptr;
}

const TOptionDef* FindLong(StringView name) {
  for (const auto& o : kOptions)
    if (name == o.Long) return &o;
  return nullptr;
}

String Quoted(StringView s) { return u"'" + String(s) + u"'"; }

// An integer in the platform's notation; the platform's message when it is none.
bool ParseInt(const String& value, int32_t& result, String& error) {
  if (TryStrToInt(value, result)) return true;
  error = Format(SInvalidInteger, value);
  return false;
}

// An integer within Min..Max; the message names the option and the range otherwise.
bool ParseIntIn(const String& value, int32_t Min, int32_t Max, const char16_t* option, int32_t& result,
                String& error) {
  int32_t n;
  if (!ParseInt(value, n, error)) return false;
  if (n < Min || n > Max) {
    error = String(option) + u": " + Quoted(value) + u" is not within " + IntToStr(Min) + u" to " + IntToStr(Max);
    return false;
  }
  result = n;
  return true;
}

// Applies one option; false with the error's text when its value is unusable.
bool Apply(TOpt id, const String& value, TCliCommand& command, String& error) {
  TCliOptions& o = command.Options;
  switch (id) {
    case TOpt::Output: o.Output = value; return true;
    case TOpt::Algorithm:
      for (const auto& a : kAlgorithms)
        if (SameText(value, a.Name)) {
          o.Hash.HashType = a.HashType;
          return true;
        }
      error = u"unknown algorithm " + Quoted(value) + u" (md5, sha1, sha256, sha384, sha512)";
      return false;
    case TOpt::Salt: o.Hash.Salt = value; return true;
    case TOpt::SaltType: {
      int32_t n;
      if (!ParseInt(value, n, error)) return false;
      if (n < 0 || n > 6) {
        error = u"salt type " + Quoted(value) + u" is not one of 0 to 6";
        return false;
      }
      o.Hash.SaltType = n;
      return true;
    }
    case TOpt::RandomSalt: o.Hash.RandomSalt = true; return true;
    case TOpt::SaltLength: return ParseIntIn(value, 1, MaxSaltLength, u"-n/--salt-length", o.Hash.SaltLength, error);
    case TOpt::Lower: o.Hash.LowerCase = true; return true;
    case TOpt::OutSource: o.Hash.OutSource = true; return true;
    case TOpt::Delimiter: o.Hash.Delimiter = value; return true;
    case TOpt::Append: o.Append = true; return true;
    case TOpt::Bom: o.WriteBOM = true; return true;
    case TOpt::LineEnding:
      if (SameText(value, u"lf")) {
        o.LineBreak = u"\n";
      } else if (SameText(value, u"crlf")) {
        o.LineBreak = u"\r\n";
      } else {
        error = u"line ending " + Quoted(value) + u" is neither lf nor crlf";
        return false;
      }
      return true;
    case TOpt::Threads: return ParseIntIn(value, 1, MaxCliThreads, u"-j/--threads", o.Threads, error);
    case TOpt::Quiet: o.Quiet = true; return true;
    case TOpt::Help: command.Action = TCliAction::Help; return true;
    case TOpt::Version: command.Action = TCliAction::Version; return true;
  }
  return true;
}

TCliCommand UsageError(String message) {
  TCliCommand command;
  command.Action = TCliAction::UsageError;
  command.Error = std::move(message);
  return command;
}

}  // namespace

String PlatformLineBreak() {
#ifdef _WIN32
  return u"\r\n";
#else
  return u"\n";
#endif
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
      const TOptionDef* option = FindLong(name);
      if (option == nullptr) return UsageError(u"unknown option " + Quoted(arg.substr(0, eq)));
      String value;
      if (option->TakesValue) {
        if (eq != String::npos) {
          value = arg.substr(eq + 1);
        } else if (i + 1 < Args.size()) {
          value = Args[++i];
        } else {
          return UsageError(u"option " + Quoted(arg) + u" needs a value");
        }
      } else if (eq != String::npos) {
        return UsageError(u"option " + Quoted(u"--" + String(name)) + u" takes no value");
      }
      if (!Apply(option->Id, value, command, error)) return UsageError(error);
    } else {
      // -x, bundled flags -lqS, and a value attached (-n16) or following (-n 16)
      for (size_t k = 1; k < arg.size(); ++k) {
        const TOptionDef* option = FindShort(arg[k]);
        if (option == nullptr) return UsageError(u"unknown option " + Quoted(u"-" + String(1, arg[k])));
        String value;
        if (option->TakesValue) {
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
  return command;
}

String CliUsage() {
  return u"Usage: ostrel-cli [OPTIONS] [INPUT]\n"
         u"Writes one line of hexadecimal message digest for every line of INPUT.\n"
         u"\n"
         u"  INPUT                   source list file; \"-\" or absent: standard input\n"
         u"  -o, --output FILE       hash list file; \"-\" or absent: standard output\n"
         u"  -a, --algorithm NAME    md5 (default), sha1, sha256, sha384, sha512; the window's names\n"
         u"                          \"MD5\", \"SHA1\", \"SHA-256\", \"SHA-384\", \"SHA-512\" are accepted too, in any case\n"
         u"  -s, --salt TEXT         static salt (default empty)\n"
         u"  -t, --salt-type N       salt layout 0..6, numbered as the window's list (default 0)\n"
         u"                            0 no salt              1 HASH(String + Salt)   2 HASH(Salt + String)\n"
         u"                            3 Salt + HASH(String + Salt)    4 Salt + HASH(Salt + String)\n"
         u"                            5 HASH(String + Salt) + Salt    6 HASH(Salt + String) + Salt\n"
         u"  -r, --random-salt       a fresh random salt for every line\n"
         u"  -n, --salt-length N     length of each random salt, 1..1048576 (default 32)\n"
         u"  -l, --lower             lower-case hexadecimal\n"
         u"  -S, --out-source        write the source line, the delimiter and the hash\n"
         u"  -d, --delimiter TEXT    delimiter for --out-source (default \",\")\n"
         u"      --append            append to the output file\n"
         u"      --bom               write the UTF-8 byte-order mark at the start of an empty output\n"
         u"      --line-ending lf|crlf   (default: the platform's own: lf on Linux, crlf on Windows)\n"
         u"  -j, --threads N         worker threads, 1..1024 (default: every core); random salts\n"
         u"                          aside, the output never depends on it\n"
         u"  -q, --quiet             no progress display (warnings still show)\n"
         u"  -h, --help              usage;   --version   version\n"
         u"\n"
         u"Input is read as UTF-8 unless a byte-order mark says UTF-16. A line longer than 65535\n"
         u"characters is hashed as several lines, with a warning. The output is written to a\n"
         u"temporary file and takes the place of FILE only when complete; input and output may not\n"
         u"be the same file. Exit status: 0 on success, 1 on a run-time error, 2 on a usage error.\n";
}

}  // namespace ostrel
