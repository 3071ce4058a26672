#pragma once
// Hashes columns of values (a Python list, a NumPy array, a pandas Series) exactly as
// ostrel-cli --csv hashes a table column: the options are the command line's, read by its
// parser, and every value goes through the engine's table row composer, so that the digests
// and the error messages are the command line's own.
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

// What one batch gave: the output of value i is Text[Starts[i], Starts[i + 1]).
struct THashedValues {
  std::string Text;
  std::vector<size_t> Starts;
};

class TValueHasher {
 public:
  // Args: command-line options of one column (-a, -s, -t, -l, --normalize-*, --profile,
  // --region, --digest-encoding, --invalid, --rehash, --hmac-key-file). Column: the column's
  // name, by which a profile may know its kind; Kind: the kind's name, empty for the
  // profile's or plain. Key, when set, is the HMAC key itself.
  TValueHasher(const std::vector<String>& Args, const String& Column, const String& Kind,
               std::shared_ptr<const TSecretBytes> Key);
  ~TValueHasher();

  // Hashes Values on Threads workers (contiguous shares). Raises EValueOptionError for a value
  // that --invalid error refuses, naming its 1-based place in Values.
  void Hash(const std::vector<std::string_view>& Values, int32_t Threads, THashedValues& Out) const;

 private:
  std::unique_ptr<TTableProfile> FProfile;
  TTableOptions FOptions;
  TTableLayout FLayout;
};

}  // namespace ostrel
