#pragma once
// What a table run did to the values of each column: the end report and its JSON are made of it.
#include <cstdint>

namespace ostrel {

struct TTableColumnCounts {
  int64_t Hashed = 0;   // values digested (invalid ones too, unless --invalid says otherwise)
  int64_t Empty = 0;    // empty once normalised: written empty
  int64_t Invalid = 0;  // an e-mail address without one '@' and a '.' after it, a number that does not parse
  int64_t Digests = 0;  // already a hex digest of a run's algorithm: written as read
  // The first row of each kind of problem (rows numbered from 1, the header being row 1); 0: none.
  int64_t FirstEmpty = 0, FirstInvalid = 0, FirstDigest = 0;

  // Adds the counts of rows that come after these.
  void Add(const TTableColumnCounts& Later) {
    auto first = [](int64_t& mine, int64_t theirs) {
      if (mine == 0) mine = theirs;
    };
    Hashed += Later.Hashed;
    Empty += Later.Empty;
    Invalid += Later.Invalid;
    Digests += Later.Digests;
    first(FirstEmpty, Later.FirstEmpty);
    first(FirstInvalid, Later.FirstInvalid);
    first(FirstDigest, Later.FirstDigest);
  }
  bool operator==(const TTableColumnCounts&) const = default;
};

}  // namespace ostrel
