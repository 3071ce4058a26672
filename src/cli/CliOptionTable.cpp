#include "cli/CliOptionTable.h"

namespace ostrel {

namespace {

using G = TCliOptionGroup;
using O = TCliOptionId;

const TCliOptionDef kOptions[] = {
    {.Id = O::Output, .Short = u'o', .Long = u"output", .ValueName = u"FILE", .Group = G::General,
     .Help = u"hash list file; \"-\" or absent: standard output"},
    {.Id = O::Algorithm, .Short = u'a', .Long = u"algorithm", .ValueName = u"NAME", .Group = G::General,
     .Help = u"{algorithms}; the window's names (\"SHA-256\" ...) and the SHA names as the\n"
             u"standards write them (SHA-1, SHA-512/224) are accepted too, in any case,\n"
             u"and the cracking tools' mode numbers (1400, 3200 ...); several digests,\n"
             u"as md5,sha1: a field each (-d between), with --csv a column each"},
    {.Id = O::ListAlgorithms, .Long = u"list-algorithms", .Group = G::General,
     .Help = u"the algorithms' names, their mode numbers and the window's names for\n"
             u"them; the password-storage formats with their costs"},
    {.Id = O::Salt, .Short = u's', .Long = u"salt", .ValueName = u"TEXT", .Group = G::General,
     .Help = u"static salt (default empty)"},
    {.Id = O::SaltType, .Short = u't', .Long = u"salt-type", .ValueName = u"N", .Group = G::General,
     .Help = u"salt layout 0..6, numbered as the window's list (default 0)\n"
             u"  0 no salt              1 HASH(String + Salt)   2 HASH(Salt + String)\n"
             u"  3 Salt + HASH(String + Salt)    4 Salt + HASH(Salt + String)\n"
             u"  5 HASH(String + Salt) + Salt    6 HASH(Salt + String) + Salt"},
    {.Id = O::RandomSalt, .Short = u'r', .Long = u"random-salt", .Group = G::General,
     .Help = u"a fresh random salt for every line"},
    {.Id = O::SaltLength, .Short = u'n', .Long = u"salt-length", .ValueName = u"N", .Group = G::General,
     .Help = u"length of each random salt, 1..1048576 (default 32)"},
    {.Id = O::Lower, .Short = u'l', .Long = u"lower", .Group = G::General,
     .Help = u"lower-case hexadecimal (no effect on the password-storage\n"
             u"formats: their strings are written as each format defines them)"},
    {.Id = O::OutSource, .Short = u'S', .Long = u"out-source", .Group = G::General,
     .Help = u"write the source line, the delimiter and the hash"},
    {.Id = O::Delimiter, .Short = u'd', .Long = u"delimiter", .ValueName = u"TEXT", .Group = G::General,
     .Help = u"delimiter for --out-source (default \",\")"},
    {.Id = O::Append, .Long = u"append", .Group = G::General, .Help = u"append to the output file"},
    {.Id = O::Bom, .Long = u"bom", .Group = G::General,
     .Help = u"write the UTF-8 byte-order mark at the start of an empty output"},
    // The leading space: three after the head, as --help has always shown it.
    {.Id = O::LineEnding, .Long = u"line-ending", .ValueName = u"lf|crlf", .Group = G::General,
     .Help = u" (default: the platform's own: lf on Linux, crlf on Windows)"},
    {.Id = O::Threads, .Short = u'j', .Long = u"threads", .ValueName = u"N", .Group = G::General,
     .Help = u"worker threads, 1..1024 (default: every core); random salts\n"
             u"aside, the output never depends on it"},
    {.Id = O::Quiet, .Short = u'q', .Long = u"quiet", .Group = G::General,
     .Help = u"no progress display (warnings still show)"},
    {.Id = O::Help, .Short = u'h', .Long = u"help", .Group = G::General, .Help = u"usage;"},
    {.Id = O::Version, .Long = u"version", .Group = G::General, .Help = u"version", .SharesLine = true},

    {.Id = O::NormalizeTrim, .Long = u"normalize-trim", .Group = G::BeforeHashing,
     .Help = u"drop leading and trailing white space (Unicode White_Space)"},
    {.Id = O::NormalizeLower, .Long = u"normalize-lower", .Group = G::BeforeHashing,
     .Help = u"lower-case the whole text (full Unicode case mapping)"},
    {.Id = O::NormalizeNfc, .Long = u"normalize-nfc", .Group = G::BeforeHashing,
     .Help = u"Unicode normalisation form C (composed characters)"},
    {.Id = O::NormalizeEmail, .Long = u"normalize-email", .Group = G::BeforeHashing,
     .Help = u"trim and lower-case: advertising platforms match e-mail addresses\n"
             u"only when they were trimmed and lower-cased before SHA-256",
     .Example = u"ostrel-cli --normalize-email -a sha256 -l emails.txt"},

    {.Id = O::HashFirst, .Long = u"hash-first", .Group = G::PasswordTools,
     .Help = u"write hash, delimiter, source (hash:plain); implies the source",
     .Example = u"ostrel-cli --hash-first -d : -l words.txt"},
    {.Id = O::HexInput, .Long = u"hex-input", .ValueName = u"strict|lenient", .OptionalValue = true,
     .Group = G::PasswordTools,
     .Help = u"a line $HEX[6869] is hashed as the bytes 68 69;\n"
             u"strict (default): any other line starting \"$HEX[\" is an error\n"
             u"naming its line; lenient: such a line is hashed as its text",
     .Example = u"ostrel-cli --hex-input=lenient -S words.txt"},
    {.Id = O::HexOutput, .Long = u"hex-output", .Group = G::PasswordTools,
     .Help = u"with -S or --hash-first: a source holding the delimiter, a control\n"
             u"character or bytes that are not UTF-8, or starting \"$HEX[\" as text,\n"
             u"is written as $HEX[...]",
     .Example = u"ostrel-cli --raw --hash-first --hex-output -d : words.txt"},
    {.Id = O::Raw, .Long = u"raw", .Group = G::PasswordTools,
     .Help = u"hash each line's bytes exactly as they are (no byte-order mark,\n"
             u"no decoding); lines end at LF, CR LF or CR; a line over 16 MiB is\n"
             u"hashed as it is read, or with -S, --hash-first is an error",
     .Example = u"ostrel-cli --raw -a sha1 latin1-words.txt"},
    {.Id = O::Encoding, .Long = u"encoding", .ValueName = u"NAME", .Group = G::PasswordTools,
     .Help = u"read an input without a byte-order mark in this code page\n({encodings})",
     .Example = u"ostrel-cli --encoding cp1252 words.txt"},

    {.Id = O::HmacKeyFile, .Long = u"hmac-key-file", .ValueName = u"FILE", .Group = G::Keyed,
     .Help = u"the key is FILE's bytes (a pipe too, at most 1 MiB), without one\n"
             u"line break at the end",
     .Example = u"ostrel-cli -a sha256 -l --hmac-key-file key.bin ids.txt"},
    {.Id = O::HmacKeyEnv, .Long = u"hmac-key-env", .ValueName = u"NAME", .Group = G::Keyed,
     .Help = u"the key is the value of environment variable NAME, without one\n"
             u"line break at the end; wiped from the environment once read",
     .Example = u"OSTREL_KEY=... ostrel-cli -a sha256 --hmac-key-env OSTREL_KEY ids.txt"},

    {.Id = O::Cost, .Long = u"cost", .ValueName = u"N", .Group = G::Storage,
     .Help = u"the format's cost: bcrypt and phpass log2 of the rounds (default 10, 8),\n"
             u"sha256crypt/sha512crypt rounds (5000), PBKDF2 iterations, Argon2 passes t (3),\n"
             u"yescrypt 1..11 (5), scrypt 6..11 (7); --list-algorithms shows every range",
     .Example = u"ostrel-cli -a bcrypt --cost 12 --hash-first -d : words.txt"},
    {.Id = O::Argon2Memory, .Long = u"argon2-memory", .ValueName = u"KiB", .Group = G::Storage,
     .Help = u"Argon2's memory m in KiB, 8..4194304 (default 65536)"},
    {.Id = O::Argon2Lanes, .Long = u"argon2-lanes", .ValueName = u"N", .Group = G::Storage,
     .Help = u"Argon2's lanes p, 1..16777215 (default 4)"},
    {.Id = O::Verify, .Long = u"verify", .Group = G::Storage,
     .Help = u"read hash<delimiter>plain lines (as --hash-first writes them) and write the\n"
             u"lines whose hash does not match; exit status 1 when any does not. The hash\n"
             u"is of -a's kind, or of any format above or digest length when -a is not given",
     .Example = u"ostrel-cli --verify -d : hashes.txt"},
    {.Id = O::DigestEncoding, .Long = u"digest-encoding", .ValueName = u"hex|HEX|base64|base64url", .Group = G::Tables,
     .Help = u"how digests are written (default: hex in the case -l says); base64 and\n"
             u"base64url are RFC 4648's, of the digest's bytes"},
    {.Id = O::Csv, .Long = u"csv", .Group = G::Tables,
     .Help = u"INPUT is a table (RFC 4180): the columns --columns names are hashed, every\n"
             u"other field is written back as it was read; -d sets its delimiter\n"
             u"(one character, \"tab\" for a tab; default \",\")",
     .Example = u"ostrel-cli --csv --profile google --columns Email,Phone -o upload.csv customers.csv"},
    {.Id = O::NoHeader, .Long = u"no-header", .Group = G::Tables,
     .Help = u"the table's first row is data; columns are named by number"},
    {.Id = O::Columns, .Long = u"columns", .ValueName = u"LIST", .Group = G::Tables,
     .Help = u"the columns to hash, by header name or 1-based number, each with a kind\n"
             u"if wanted: Email:email,Phone:phone,First Name:name (kinds: plain, email,\n"
             u"phone, name, kept, country); default: the columns the profile knows"},
    {.Id = O::Profile, .Long = u"profile", .ValueName = u"NAME", .Group = G::Tables,
     .Help = u"a platform's rules: google, google-ec, meta, tiktok, snap, x, uid2, or a\n"
             u".profile file; one in ~/.config/ostrel/profiles takes the place of ours"},
    {.Id = O::Region, .Long = u"region", .ValueName = u"CODE", .Group = G::Tables,
     .Help = u"the country of telephone numbers without a country code (US, DE ...)"},
    {.Id = O::Invalid, .Long = u"invalid", .ValueName = u"keep|empty|error", .Group = G::Tables,
     .Help = u"an invalid value is written as read, written empty, or stops the run\n"
             u"(default: hashed as normalised, and counted)"},
    {.Id = O::Rehash, .Long = u"rehash", .Group = G::Tables,
     .Help = u"hash values that already are hex digests of the algorithm's length\n"
             u"(default: they are written as read, and counted)"},
    {.Id = O::Report, .Long = u"report", .ValueName = u"FILE", .Group = G::Tables,
     .Help = u"the counts of every hashed column as JSON, with the first row of each problem"},
    {.Id = O::Manifest, .Long = u"manifest", .ValueName = u"FILE", .Group = G::Tables,
     .Help = u"JSON that lets a partner hash the same way: version, algorithms, encoding,\n"
             u"profile and rules of each column, salt and key by fingerprint only, counts"},
};

}  // namespace

std::span<const TCliOptionDef> CliOptionTable() { return kOptions; }

String CliOptionHead(const TCliOptionDef& Option) {
  String head;
  if (Option.Short != 0) head += String{u'-', Option.Short} + u", ";
  head += u"--" + String(Option.Long);
  if (Option.ValueName != nullptr)
    head += Option.OptionalValue ? u"[=" + String(Option.ValueName) + u"]" : u" " + String(Option.ValueName);
  return head;
}

}  // namespace ostrel
