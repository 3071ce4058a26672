#pragma once
// Every option of ostrel-cli, described once: the parser reads its spellings from here and
// --help is printed from it; a test holds the manual page and the shell completions to it.
#include <span>

#include "rtl/Types.h"

namespace ostrel {

enum class TCliOptionId {
  Output, Algorithm, Salt, SaltType, RandomSalt, SaltLength, Lower, OutSource, Delimiter,
  Append, Bom, LineEnding, Threads, Quiet, Help, Version,
  NormalizeTrim, NormalizeLower, NormalizeNfc, NormalizeEmail, HashFirst, HexInput, HexOutput, Raw, Encoding,
  ListAlgorithms, HmacKeyFile, HmacKeyEnv,
  Cost, Argon2Memory, Argon2Lanes, Verify,
  DigestEncoding, Csv, NoHeader, Columns, Profile, Region, Invalid, Rehash, Report, Manifest
};

// The sections of --help, in their order there.
enum class TCliOptionGroup { General, BeforeHashing, PasswordTools, Keyed, Storage, Tables };

struct TCliOptionDef {
  TCliOptionId Id;
  Char Short = 0;  // 0: long form only
  const char16_t* Long;
  const char16_t* ValueName = nullptr;  // nullptr: a flag
  // The value may follow the long form after '=' only, and may be left out: --hex-input[=MODE].
  bool OptionalValue = false;
  TCliOptionGroup Group;
  // The help's text; its lines after the first are indented to the section's column.
  // "{algorithms}" stands for the registry's names, so that a new digest needs no edit here.
  const char16_t* Help;
  const char16_t* Example = nullptr;  // a command line shown under the text
  // Shown on the line of the option before it: "-h, --help  usage;   --version   version".
  bool SharesLine = false;

  // Whether the next argument (or what follows '=' or the short letter) is the value.
  bool TakesValue() const { return ValueName != nullptr && !OptionalValue; }
};

// In the order --help shows them.
std::span<const TCliOptionDef> CliOptionTable();

// The option as --help and the manual page head it: "-o, --output FILE", "--hex-input[=strict|lenient]".
String CliOptionHead(const TCliOptionDef& Option);

}  // namespace ostrel
