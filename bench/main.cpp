// ostrel-bench: measures our code beside a reference and prints ratios; asserts nothing.
#include <cstdio>
#include <cstring>

#include "BenchModes.h"

namespace {

struct TMode {
  const char* Flag;
  // Gets the arguments from the mode's flag on, so argv[0] is the flag and options start at index
  // 1; the result becomes the process's exit status.
  int (*Run)(int argc, char** argv);
  const char* Help;
};

// Both the dispatch in main and the usage text read this table, so a new row is enough to make a
// mode selectable and listed.
const TMode Modes[] = {
    {"--digests", &RunDigestBench, "our digests against OpenSSL EVP on 16 B to 1 MiB messages"},
    {"--engine", &RunEngineBench, "the generation engine"},
    {"--window", &RunWindowBench, "the main window's run command, offscreen"},
    {"--log", &RunLogBench, "eight threads logging into a memo and a log file"},
    {"--cli", &RunCliBench, "ostrel-cli file to file, beside a plain script loop; reader throughput"},
    {"--settings", &RunSettingsBench, "settings store load and save, 10,000 against 100,000 lines"},
    {"--lines", &RunLinesBench, "lines per second of ostrel-cli beside our digests alone, Python and an older build"},
    {"--slow", &RunSlowBench, "the password-storage formats: hashes per second, -j 1 and -j 2, beside Python"},
    {"--table", &RunTableBench, "ostrel-cli --csv under the google profile beside Python's csv and hashlib"},
    {"--lanes", &RunLanesBench, "our multi-buffer digests against intel-ipsec-mb's job API, 8 B to 1,000 B messages"},
};

int Usage() {
  std::fprintf(stderr, "usage: ostrel-bench MODE [options]\nmodes:\n");
  // The flag column is ten wide, which "--settings" fills exactly; a longer flag would push its
  // help text out of line.
  for (const TMode& m : Modes) std::fprintf(stderr, "  %-10s %s\n", m.Flag, m.Help);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a mode argv[1] is a null pointer, which strcmp must not be given.
  if (argc < 2) return Usage();
  for (const TMode& m : Modes)
    if (std::strcmp(argv[1], m.Flag) == 0) return m.Run(argc - 1, argv + 1);
  return Usage();
}
