// The integer list's binary form over arbitrary bytes, read from any position.
//
// Checked: the list holds one little-endian value per whole four bytes after the position
// and saves back to exactly those bytes; sorting, the unique mode and searching then keep
// their promises on the loaded values.
#include <algorithm>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "collections/IntList.h"
#include "rtl/MemoryStream.h"

using namespace ostrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const uint8_t options = input.Byte();
  const std::string_view bytes = input.Rest();
  const size_t start = std::min<size_t>(options % 8, bytes.size());

  TMemoryStream stream;
  stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.Seek(static_cast<int64_t>(start), TSeekOrigin::soBeginning);
  TIntList list;
  list.Add(42);  // replaced by the load
  list.LoadFromStream(&stream);

  const size_t n = (bytes.size() - start) / 4;
  FUZZ_CHECK(list.Count() == static_cast<int32_t>(n));
  std::vector<int32_t> values(n);
  for (size_t i = 0; i < n; ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + start + 4 * i;
    values[i] = static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
    FUZZ_CHECK(list[static_cast<int32_t>(i)] == values[i]);
  }

  TMemoryStream saved;
  list.SaveToStream(&saved);
  FUZZ_CHECK(saved.Size() == static_cast<int64_t>(4 * n));
  FUZZ_CHECK(n == 0 || std::memcmp(saved.Bytes().data(), bytes.data() + start, 4 * n) == 0);

  if (options & 8) {
    list.Shuffle();
    std::vector<int32_t> shuffled;
    for (int32_t i = 0; i < list.Count(); ++i) shuffled.push_back(list[i]);
    std::sort(shuffled.begin(), shuffled.end());
    std::vector<int32_t> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    FUZZ_CHECK(shuffled == sorted);
  }
  list.SetNoDuplicates((options & 16) != 0);
  list.SetSorted(true);
  std::vector<int32_t> expected = values;
  std::sort(expected.begin(), expected.end());
  if (options & 16) expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  FUZZ_CHECK(list.Count() == static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < list.Count(); ++i) {
    FUZZ_CHECK(list[i] == expected[static_cast<size_t>(i)]);
    FUZZ_CHECK(list[list.FindSorted(list[i])] == list[i]);
    FUZZ_CHECK(list[list.IndexOf(list[i])] == list[i]);
  }
  return 0;
}
