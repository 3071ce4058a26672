// The command-line parser over arbitrary arguments (NUL-separated in the input).
//
// Checked: the parser answers every argument list without failing; a usage error carries
// a message, a run has options within their ranges; names keep their bytes and the texts
// that are hashed hold none that is not UTF-8; parsing is repeatable.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "cli/CliOptions.h"
#include "digest/DigestRegistry.h"
#include "rtl/NameBytes.h"
#include "rtl/Unicode.h"

using namespace ostrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
  std::vector<String> args;
  size_t start = 0;
  while (start <= bytes.size()) {
    const size_t end = std::min(bytes.find('\0', start), bytes.size());
    // As the program has them: names keep bytes that are not UTF-8.
    args.push_back(NameFromBytes(bytes.substr(start, end - start)));
    start = end + 1;
  }

  const TCliCommand command = ParseCliOptions(args);
  switch (command.Action) {
    case TCliAction::UsageError:
      FUZZ_CHECK(!command.Error.empty());
      break;
    case TCliAction::Run: {
      const TCliOptions& o = command.Options;
      FUZZ_CHECK(command.Error.empty());
      FUZZ_CHECK(o.Threads >= 0 && o.Threads <= MaxCliThreads);
      FUZZ_CHECK(o.Hash.SaltLength >= 1 && o.Hash.SaltLength <= MaxSaltLength);
      FUZZ_CHECK(o.Hash.HashType < RegisteredDigests().size());
      FUZZ_CHECK(o.Hash.SaltType >= 0 && o.Hash.SaltType <= 6);
      FUZZ_CHECK(o.LineBreak == u"\n" || o.LineBreak == u"\r\n");
      // A name comes back to its bytes; a text that is hashed holds no kept byte.
      FUZZ_CHECK(NameFromBytes(NameToBytes(o.Input)) == o.Input && NameFromBytes(NameToBytes(o.Output)) == o.Output);
      FUZZ_CHECK(NameAsText(o.Hash.Salt) == o.Hash.Salt && NameAsText(o.Hash.Delimiter) == o.Hash.Delimiter);
      break;
    }
    default:
      break;
  }
  const TCliCommand again = ParseCliOptions(args);
  FUZZ_CHECK(again.Action == command.Action && again.Error == command.Error);
  return 0;
}
