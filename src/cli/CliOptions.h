#pragma once
// The command line of ostrel-cli: from the arguments to the options of a run, or to the
// message of a usage error. Pure: it reads no file and prints nothing.
#include <cstdint>
#include <vector>

#include "cli/CliTableOptions.h"
#include "engine/HashLineComposer.h"
#include "rtl/Types.h"

namespace ostrel {

// The most worker threads -j takes: far more than any machine has cores.
constexpr int32_t MaxCliThreads = 1024;

struct TCliOptions {
  String Input;   // empty or "-": standard input
  String Output;  // empty or "-": standard output
  THashListOptions Hash;
  bool Append = false;
  bool WriteBOM = false;
  String LineBreak;     // the platform's own unless --line-ending says otherwise
  int32_t Threads = 0;  // 0: one per core
  bool Quiet = false;
  // --encoding: the code page of an input without a byte-order mark; 0: not given (UTF-8).
  int32_t SourceCodePage = 0;
  // Where the HMAC key comes from: a file, or an environment variable; both empty: no HMAC.
  String HmacKeyFile;
  String HmacKeyEnv;
  bool KeyedHash() const { return !HmacKeyFile.empty() || !HmacKeyEnv.empty(); }
  // --verify: check hash<delimiter>plain lines instead of writing hashes.
  bool Verify = false;
  // Whether -a was given (--verify recognises the hashes' kinds otherwise), and whether a salt
  // layout option (-t, -r, -n) was, which a password-storage format refuses.
  bool AlgorithmGiven = false;
  bool SaltLayoutGiven = false;
  // Whether --cost, --argon2-memory or --argon2-lanes was given.
  bool PasswordParamsGiven = false;
  // --csv and the other options of tables, --digest-encoding, and -a with several names.
  TCliTableOptions Table;
};

enum class TCliAction { Run, Help, Version, ListAlgorithms, UsageError };

struct TCliCommand {
  TCliAction Action = TCliAction::Run;
  TCliOptions Options;
  String Error;  // the usage error's message, without the program name
};

// Args are the arguments after the program name.
TCliCommand ParseCliOptions(const std::vector<String>& Args);

// The text of --help.
String CliUsage();

// The delimiter of a table: -d, with "tab" standing for a tab.
String TableDelimiter(const TCliOptions& Options);

}  // namespace ostrel
