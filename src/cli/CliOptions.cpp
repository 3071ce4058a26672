/*
 * Turns the command-line arguments into a TCliCommand, or into one whose Action is UsageError and
 * whose Error holds the message. ParseCliOptions walks the arguments once, finds each option in
 * the kOptions table by its short or long form, and hands its id and value to Apply, which checks
 * the value and stores it in the command. Only when all arguments are in does Conflict look at the
 * options together, so their order on the line does not matter to it. The first error ends the
 * parsing. The usage text is written by hand, apart from the table.
 */
#include "cli/CliOptions.h"

#include "digest/DigestRegistry.h"
#include "rtl/CodePageNames.h"
#include "rtl/Encoding.h"
#include "rtl/SysUtils.h"

namespace ostrel {

namespace {

// Ties a row of kOptions to its case in Apply. A new option needs an id, a row, a case and its
// lines in CliUsage; an id without a case would be accepted and change nothing.
enum class TOpt {
  Output, Algorithm, Salt, SaltType, RandomSalt, SaltLength, Lower, OutSource, Delimiter,
  Append, Bom, LineEnding, Threads, Quiet, Help, Version,
  NormalizeTrim, NormalizeLower, NormalizeNfc, NormalizeEmail, HashFirst, HexInput, HexOutput, Raw, Encoding,
  ListAlgorithms, HmacKeyFile, HmacKeyEnv
};

// Long is stored without its leading dashes. The parser tests TakesValue first, so OptionalValue
// counts only in a row where TakesValue is false.
struct TOptionDef {
  Char Short;  // 0: long form only
  const char16_t* Long;
  bool TakesValue;
  TOpt Id;
  // A flag that may carry a value in its long form only: --name=value.
  bool OptionalValue = false;
};

// Both look-ups scan from the top and take the first match, so a short letter or long name must
// appear once only. Rows with four entries leave OptionalValue at false.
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
    {0, u"normalize-trim", false, TOpt::NormalizeTrim},
    {0, u"normalize-lower", false, TOpt::NormalizeLower},
    {0, u"normalize-nfc", false, TOpt::NormalizeNfc},
    {0, u"normalize-email", false, TOpt::NormalizeEmail},
    {0, u"hash-first", false, TOpt::HashFirst},
    {0, u"hex-input", false, TOpt::HexInput, true},
    {0, u"hex-output", false, TOpt::HexOutput},
    {0, u"raw", false, TOpt::Raw},
    {0, u"encoding", true, TOpt::Encoding},
    {0, u"list-algorithms", false, TOpt::ListAlgorithms},
    {0, u"hmac-key-file", true, TOpt::HmacKeyFile},
    {0, u"hmac-key-env", true, TOpt::HmacKeyEnv},
};

// The digest's place in the registry (its HashType) for a short name ("sha3-256") or the
// window's name ("SHA-256", "BLAKE2b-512"), compared without case; -1 for none.
int32_t FindAlgorithm(StringView Name) {
  const auto digests = RegisteredDigests();
  // The position found becomes the HashType, so the registry's order gives the number its meaning;
  // the first entry whose Name or Title matches wins.
  for (size_t i = 0; i < digests.size(); ++i)
    if (SameText(Name, digests[i].Name) || SameText(Name, digests[i].Title)) return static_cast<int32_t>(i);
  return -1;
}

const TOptionDef* FindShort(Char c) {
  // Long-only rows hold 0 as their letter. Without the test for it, a zero character inside an
  // argument would match the first of them, append.
  for (const auto& o : kOptions)
    if (o.Short != 0 && o.Short == c) return &o;
  return nullptr;
}

const TOptionDef* FindLong(StringView name) {
  // The whole name must match, case included: neither --out nor --Output finds output.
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
  // Parsed into a local first, so result keeps its earlier value when the number is malformed or
  // out of range.
  int32_t n;
  if (!ParseInt(value, n, error)) return false;
  // Both ends are allowed. For -j, with 1 to 1024, a typed 0 is refused, which leaves 0 in Threads
  // to mean that the option was not given.
  if (n < Min || n > Max) {
    error = String(option) + u": " + Quoted(value) + u" is not within " + IntToStr(Min) + u" to " + IntToStr(Max);
    return false;
  }
  result = n;
  return true;
}

// Applies one option; false with the error's text when its value is unusable.
bool Apply(TOpt id, const String& value, TCliCommand& command, String& error) {
  // Values are assigned as they come, so a repeated option overrides the earlier one: -a md5 -a
  // sha1 runs sha1. Flags can only be switched on.
  TCliOptions& o = command.Options;
  switch (id) {
    case TOpt::Output: o.Output = value; return true;
    case TOpt::Algorithm: {
      const int32_t found = FindAlgorithm(value);
      if (found < 0) {
        error = u"unknown algorithm " + Quoted(value) + u" (--list-algorithms lists them)";
        return false;
      }
      // HashType is one byte, so the cast keeps the index intact only while the registry has at
      // most 256 entries. The -1 for no match was turned away above.
      o.Hash.HashType = static_cast<uint8_t>(found);
      return true;
    }
    case TOpt::Salt: o.Hash.Salt = value; return true;
    case TOpt::SaltType: {
      int32_t n;
      // Text that is no integer gets the platform's message from ParseInt; an integer such as 7
      // gets the message below, which names the range.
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
      // Replaces the platform's line break, which ParseCliOptions stored before reading any
      // argument.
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
    case TOpt::ListAlgorithms: command.Action = TCliAction::ListAlgorithms; return true;
    case TOpt::HmacKeyFile:
    case TOpt::HmacKeyEnv:
      // An empty name means "not given" to KeyedHash(). Accepting one, say from --hmac-key-file=,
      // would let the run go on with plain digests where the user asked for keyed ones.
      if (value.empty()) {
        error = String(id == TOpt::HmacKeyFile ? u"--hmac-key-file" : u"--hmac-key-env") + u" needs a name";
        return false;
      }
      (id == TOpt::HmacKeyFile ? o.HmacKeyFile : o.HmacKeyEnv) = value;
      return true;
    // An Action other than Run makes ParseCliOptions return at once, before the remaining
    // arguments and the conflict check.
    case TOpt::Help: command.Action = TCliAction::Help; return true;
    case TOpt::Version: command.Action = TCliAction::Version; return true;
    case TOpt::NormalizeTrim: o.Hash.Normalise.Trim = true; return true;
    case TOpt::NormalizeLower: o.Hash.Normalise.Lower = true; return true;
    case TOpt::NormalizeNfc: o.Hash.Normalise.Nfc = true; return true;
    case TOpt::NormalizeEmail:
      // Combined with what is already set, so an earlier --normalize-trim or --normalize-lower
      // survives whatever EmailNormalisation holds. Nfc is left as it was.
      o.Hash.Normalise.Trim = o.Hash.Normalise.Trim || EmailNormalisation.Trim;
      o.Hash.Normalise.Lower = o.Hash.Normalise.Lower || EmailNormalisation.Lower;
      return true;
    case TOpt::HashFirst: o.Hash.HashFirst = true; return true;
    case TOpt::HexInput:
      // An empty value stands for the bare --hex-input, which means strict. The parser refuses
      // --hex-input= with nothing after the sign, so that form does not arrive here.
      if (value.empty() || SameText(value, u"strict")) {
        o.Hash.HexInput = THexInput::Strict;
      } else if (SameText(value, u"lenient")) {
        o.Hash.HexInput = THexInput::Lenient;
      } else {
        error = u"--hex-input " + Quoted(value) + u" is neither strict nor lenient";
        return false;
      }
      return true;
    case TOpt::HexOutput: o.Hash.HexOutput = true; return true;
    case TOpt::Raw: o.Hash.Raw = true; return true;
    case TOpt::Encoding: {
      const int32_t codePage = CodePageOfName(value);
      // CodePageOfName answers 0 for a name it does not know. SourceCodePage uses 0 for "not
      // given", so 0 must not be stored as a choice.
      if (codePage == 0) {
        error = u"unknown encoding " + Quoted(value) + u" (" + CodePageNamesHelp() + u")";
        return false;
      }
      // The name can be known while the system lacks the code page. The temporary encoding exists
      // just to ask, so that the user gets a usage error here and not a failure during the run.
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

// Options that contradict each other; empty when they agree.
String Conflict(const TCliOptions& o) {
  // The checks run in order and the first that fails supplies the message: --raw --encoding latin1
  // --normalize-nfc is told about --encoding only. Each check reads final values, so a new rule
  // can be added without regard to argument order.
  const THashListOptions& h = o.Hash;
  if (h.Raw && o.SourceCodePage != 0) return u"--raw hashes the bytes as they are and reads no encoding: drop --encoding";
  if (h.Raw && h.Normalise.Any())
    return u"--raw hashes the bytes as they are: the --normalize-* options work on text and cannot go with it";
  if (h.HexInput != THexInput::Off && h.Normalise.Any())
    return u"--hex-input takes $HEX[...] lines as exact bytes: the --normalize-* options cannot go with it";
  // Hexadecimal output changes how the source is written, so it has nothing to act on when the
  // lines hold no source.
  if (h.HexOutput && !h.WritesSource()) return u"--hex-output needs --out-source or --hash-first";
  if (!o.HmacKeyFile.empty() && !o.HmacKeyEnv.empty())
    return u"--hmac-key-file and --hmac-key-env both name a key: give one";
  // Tested before the --raw rule below: ntlm with both a key and --raw is told about the key
  // first.
  if (!DigestTakesBytes(h.HashType) && o.KeyedHash())
    return u"NTLM hashes a password's UTF-16 text and has no HMAC: drop --hmac-key-file or --hmac-key-env";
  if (!DigestTakesBytes(h.HashType) && h.Raw) return u"NTLM hashes a password's UTF-16 text, not raw bytes: drop --raw";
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

String PlatformLineBreak() {
#ifdef _WIN32
  return u"\r\n";
#else
  return u"\n";
#endif
}

TCliCommand ParseCliOptions(const std::vector<String>& Args) {
  TCliCommand command;
  // Set before the loop so that --line-ending can override it.
  command.Options.LineBreak = PlatformLineBreak();
  // Kept apart from Input because an empty argument counts as an input too: "" followed by a.txt
  // is two inputs, though Input is still empty after the first.
  bool haveInput = false;
  bool optionsEnded = false;

  // Refuses a second input and leaves the first in place, so that the error can name both.
  auto takeInput = [&](const String& arg) -> bool {
    if (haveInput) return false;
    command.Options.Input = arg;
    haveInput = true;
    return true;
  };
  for (size_t i = 0; i < Args.size(); ++i) {
    const String& arg = Args[i];
    String error;
    // A lone "-" is shorter than two characters and so becomes the input, meaning standard input.
    // After "--" every argument is an input, even -x or a second "--".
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
      // In --threads=8 the sign is at index 9, so 7 characters from index 2 give "threads". Both
      // leading characters are dashes here, so eq is at least 2 and eq - 2 cannot wrap around.
      const StringView name = StringView(arg).substr(2, eq == String::npos ? String::npos : eq - 2);
      const TOptionDef* option = FindLong(name);
      if (option == nullptr) return UsageError(u"unknown option " + Quoted(arg.substr(0, eq)));
      String value;
      if (option->TakesValue) {
        if (eq != String::npos) {
          value = arg.substr(eq + 1);
        } else if (i + 1 < Args.size()) {
          // The next argument is taken whatever it looks like: --output --quiet writes to a file
          // named --quiet. Advancing i keeps it from being parsed again.
          value = Args[++i];
        } else {
          return UsageError(u"option " + Quoted(arg) + u" needs a value");
        }
      } else if (eq != String::npos && option->OptionalValue) {
        // An optional value comes only after '='. In --hex-input lenient, the second word is left
        // to be read as the input file.
        value = arg.substr(eq + 1);
        if (value.empty()) return UsageError(u"option " + Quoted(u"--" + String(name)) + u" needs a value after '='");
      } else if (eq != String::npos) {
        return UsageError(u"option " + Quoted(u"--" + String(name)) + u" takes no value");
      }
      if (!Apply(option->Id, value, command, error)) return UsageError(error);
    } else {
      // -x, bundled flags -lqS, and a value attached (-n16) or following (-n 16)
      for (size_t k = 1; k < arg.size(); ++k) {
        // Each letter of a bundle is looked up and applied in turn: -lqS sets three flags, and
        // -ln16 sets one and then gives "16" to n.
        const TOptionDef* option = FindShort(arg[k]);
        if (option == nullptr) return UsageError(u"unknown option " + Quoted(u"-" + String(1, arg[k])));
        String value;
        if (option->TakesValue) {
          if (k + 1 < arg.size()) {
            // Everything after the letter is the value, a '=' included: -n=16 passes "=16", not
            // "16".
            value = arg.substr(k + 1);
          } else if (i + 1 < Args.size()) {
            value = Args[++i];
          } else {
            return UsageError(u"option " + Quoted(u"-" + String(1, arg[k])) + u" needs a value");
          }
          // The rest of the argument was the value, or there was none, so this ends the loop after
          // Apply. Without it, the 1 and 6 of -n16 would be looked up as options.
          k = arg.size();
        }
        if (!Apply(option->Id, value, command, error)) return UsageError(error);
        // Stops inside a bundle as well: in -hx the h returns before the unknown x is seen.
        if (command.Action != TCliAction::Run) return command;
      }
    }
    // --help and --version end the parsing: what follows them is not checked.
    if (command.Action != TCliAction::Run) return command;
  }
  // Runs once, after the last argument, because a later option can create or remove a conflict:
  // --raw -a ntlm -a md5 passes, as md5 replaces ntlm.
  if (String conflict = Conflict(command.Options); !conflict.empty()) return UsageError(std::move(conflict));
  return command;
}

// The literals join into one string at compile time. Defaults and limits, such as 1..1024 for -j,
// are plain text here, so a change to a constant, a default or kOptions must be repeated by hand.
String CliUsage() {
  return u"Usage: ostrel-cli [OPTIONS] [INPUT]\n"
         u"Writes one line of hexadecimal message digest for every line of INPUT.\n"
         u"\n"
         u"  INPUT                   source list file; \"-\" or absent: standard input\n"
         u"  -o, --output FILE       hash list file; \"-\" or absent: standard output\n"
         u"  -a, --algorithm NAME    md5 (default), sha1, sha256, sha384, sha512, sha224, sha512-224,\n"
         u"                          sha512-256, sha3-224, sha3-256, sha3-384, sha3-512, keccak256, blake2b,\n"
         u"                          blake2s, md4, ntlm, ripemd160; the window's names (\"SHA-256\" ...) are\n"
         u"                          accepted too, in any case\n"
         u"      --list-algorithms   the algorithms' names, and the window's names for them\n"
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
         u"Before hashing (the source written stays as read; the salt is added after):\n"
         u"      --normalize-trim    drop leading and trailing white space (Unicode White_Space)\n"
         u"      --normalize-lower   lower-case the whole text (full Unicode case mapping)\n"
         u"      --normalize-nfc     Unicode normalisation form C (composed characters)\n"
         u"      --normalize-email   trim and lower-case: advertising platforms match e-mail addresses\n"
         u"                          only when they were trimmed and lower-cased before SHA-256\n"
         u"                            e.g. ostrel-cli --normalize-email -a sha256 -l emails.txt\n"
         u"\n"
         u"The conventions of password-cracking tools:\n"
         u"      --hash-first        write hash, delimiter, source (hash:plain); implies the source\n"
         u"                            e.g. ostrel-cli --hash-first -d : -l words.txt\n"
         u"      --hex-input[=strict|lenient]  a line $HEX[6869] is hashed as the bytes 68 69;\n"
         u"                          strict (default): any other line starting \"$HEX[\" is an error\n"
         u"                          naming its line; lenient: such a line is hashed as its text\n"
         u"                            e.g. ostrel-cli --hex-input=lenient -S words.txt\n"
         u"      --hex-output        with -S or --hash-first: a source holding the delimiter, a control\n"
         u"                          character or bytes that are not UTF-8 is written as $HEX[...]\n"
         u"                            e.g. ostrel-cli --raw --hash-first --hex-output -d : words.txt\n"
         u"      --raw               hash each line's bytes exactly as they are (no byte-order mark,\n"
         u"                          no decoding, no length limit); lines end at LF, CR LF or CR\n"
         u"                            e.g. ostrel-cli --raw -a sha1 latin1-words.txt\n"
         u"      --encoding NAME     read an input without a byte-order mark in this code page\n"
         u"                          (utf-8, latin1, iso-8859-N, cpNNNN, windows-NNNN, ascii, koi8-r)\n"
         u"                            e.g. ostrel-cli --encoding cp1252 words.txt\n"
         u"--raw goes with neither --encoding nor the normalize options, --hex-input not with the\n"
         u"normalize options.\n"
         u"\n"
         u"Keyed hashing (HMAC, RFC 2104) with any algorithm but ntlm; the key is never an argument,\n"
         u"which other users could read in the process list:\n"
         u"      --hmac-key-file FILE  the key is FILE's bytes, without one line break at the end\n"
         u"                            e.g. ostrel-cli -a sha256 -l --hmac-key-file key.bin ids.txt\n"
         u"      --hmac-key-env NAME   the key is the value of environment variable NAME\n"
         u"                            e.g. OSTREL_KEY=... ostrel-cli -a sha256 --hmac-key-env OSTREL_KEY ids.txt\n"
         u"\n"
         u"Input is read as UTF-8 unless a byte-order mark says UTF-16 (or --encoding names another\n"
         u"code page). Bytes that are not UTF-8 are hashed as U+FFFD, with a warning counting the lines\n"
         u"that held them. A line longer than 65535 characters is hashed as several lines, with a\n"
         u"warning. The output is written to a temporary file and takes the place of FILE only when\n"
         u"complete; input and output may not be the same file. Exit status: 0 on success, 1 on a\n"
         u"run-time error (a malformed $HEX[ line too), 2 on a usage error.\n";
}

}  // namespace ostrel
