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
    case TCliAction::UsageError: {
      FUZZ_CHECK(!command.Error.empty());
      // A key given where its variable's name belongs is never repeated back.
      for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != u"--hmac-key-env") continue;
        const size_t eq = args[i + 1].find(u'=');
        if (eq == String::npos || eq + 1 >= args[i + 1].size()) continue;
        const String value = args[i + 1].substr(eq + 1);
        bool elsewhere = false;  // the same text may stand in another argument that is shown
        for (size_t k = 0; k < args.size(); ++k)
          if (k != i + 1 && args[k].find(value) != String::npos) elsewhere = true;
        if (!elsewhere && value.size() > 3) FUZZ_CHECK(command.Error.find(value) == String::npos);
        break;
      }
      break;
    }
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
      FUZZ_CHECK(o.HmacKeyEnv.find(u'=') == String::npos);
      for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == u"-o" || args[i] == u"--output") FUZZ_CHECK(!args[i + 1].empty());
      break;
    }
    default:
      break;
  }
  const TCliCommand again = ParseCliOptions(args);
  FUZZ_CHECK(again.Action == command.Action && again.Error == command.Error);
  return 0;
}
