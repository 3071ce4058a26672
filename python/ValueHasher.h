#pragma once
// Hashes columns of values (a Python list, a NumPy array, a pandas Series) exactly as
// ostrel-cli --csv hashes a table column: the options are the command line's, read by its
// parser, and every value takes the steps the engine's table row composer takes for a field of
// that column, so that the digests and the error messages are the command line's own.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "digest/SecretBytes.h"
#include "engine/TableLayout.h"
#include "engine/TableOptions.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace ostrel {

// An option the command line would refuse: Python's ValueError.
OSTREL_EXCEPTION(EValueOptionError, Exception)
// A key file or a profile file that cannot be read: Python's OSError.
OSTREL_EXCEPTION(EValueFileError, Exception)

// What one worker gave for its consecutive share of a batch: the output of its value i is
// Text[i > 0 ? Ends[i - 1] : 0, Ends[i]).
struct THashedPart {
  std::string Text;
  std::vector<size_t> Ends;
};
// What one batch gave, share after share.
using THashedValues = std::vector<THashedPart>;

class TValueHasher {
 public:
  // Args: command-line options of one column (-a, -s, -t, -l, --normalize-*, --profile,
  // --region, --digest-encoding, --invalid, --rehash, --hmac-key-file). Column: the column's
  // name, by which a profile may know its kind; Kind: the kind's name, empty for the
  // profile's or plain. Key, when set, is the HMAC key itself.
  TValueHasher(const std::vector<String>& Args, const String& Column, const String& Kind,
               std::shared_ptr<const TSecretBytes> Key);
  ~TValueHasher();

  // Hashes value i, Data[i][0, Sizes[i]), for i < Count on Threads workers (contiguous
  // shares); an empty value gives an empty output. Raises EValueOptionError for a value that
  // --invalid error refuses, naming its place in the column, FirstPlace being the first's.
  void Hash(const char* const* Data, const size_t* Sizes, size_t Count, size_t FirstPlace, int32_t Threads,
            THashedValues& Out) const;

  // Whether every output is ASCII: digests in any encoding, values that are hex digests, and
  // a salt that is written with them only when it is ASCII too.
  bool AsciiOutput() const { return FAsciiOutput; }

 private:
  std::unique_ptr<TTableProfile> FProfile;
  TTableOptions FOptions;
  TTableLayout FLayout;
  bool FAsciiOutput = true;
};

}  // namespace ostrel
