// The UTF-8 versions over arbitrary bytes. Input: the text.
//
// Checked: every version this CPU runs judges the text as the portable one does, and each
// line the byte-line scanner finds in it under every version is the same line, plain exactly
// when it holds no NUL and is valid UTF-8.
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "textio/ByteLineScanner.h"
#include "textio/Utf8Kernel.h"

using namespace ostrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const bool valid = Utf8KernelPortable.IsValid(Data, Size);
  std::vector<TByteLine> expected;
  bool first = true;
  for (const TUtf8Kernel* kernel : Utf8Kernels()) {
    FUZZ_CHECK(kernel->IsValid(Data, Size) == valid);
    SelectUtf8Kernel(kernel);
    TByteLineScanner scanner(Data, Size, true);
    TByteLine line;
    size_t n = 0;
    while (scanner.Next(line)) {
      const std::string_view bytes(reinterpret_cast<const char*>(Data + line.Start), line.Size);
      const bool plain = bytes.find('\0') == std::string_view::npos && line.Size <= TByteLineScanner::Cut &&
                         Utf8KernelPortable.IsValid(Data + line.Start, line.Size);
      FUZZ_CHECK(line.Plain == plain);
      if (first) {
        expected.push_back(line);
      } else {
        FUZZ_CHECK(n < expected.size() && expected[n].Start == line.Start && expected[n].Size == line.Size);
      }
      ++n;
    }
    FUZZ_CHECK(n == expected.size());
    first = false;
  }
  SelectUtf8Kernel(nullptr);
  return 0;
}
