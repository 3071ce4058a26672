// ostrel-cli: hash lists from the command line, byte for byte as the window writes them.
#include <vector>

#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "cli/StdStreams.h"
#include "rtl/FileReplacement.h"
#include "rtl/ParamStr.h"

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  using namespace ostrel;
#ifndef _WIN32
  // Windows gives the arguments whole through GetCommandLineW, which ParamStr reads itself.
  SetCommandLine(argc, argv);
#endif
  UseBinaryStdStreams();
  // Ctrl+C or a kill in the middle of a run leaves the old output file and no temporary one.
  RemoveTemporaryFilesOnSignals();
  std::vector<String> args;
  for (int32_t i = 1; i <= ParamCount(); ++i) args.push_back(ParamStr(i));
  return RunCliCommand(ParseCliOptions(args));
}
