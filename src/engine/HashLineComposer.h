#pragma once
// Turns one source line into one output line of digest text (hex, or Base64; several digests
// with the delimiter between them). The generation
// engine runs one composer; a threaded front end runs one per worker.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "digest/HashDigest.h"
#include "digest/LanesKernel.h"
#include "engine/HashListOptions.h"
#include "engine/LineNormaliser.h"
#include "engine/SaltLayout.h"
#include "rtl/Encoding.h"
#include "rtl/Types.h"

namespace ostrel {

// The digest object for HashType (an index into RegisteredDigests()); nil for any other value.
std::unique_ptr<THashDigest> CreateHashDigest(uint8_t HashType);
// The digest a run of Options uses: HashType's, or a TDigestSet of HashTypes' when there are
// several, each as HMAC when Options has a key; nil when a type names none. Raises EDigestError when the digest has no HMAC (NTLM).
std::unique_ptr<THashDigest> CreateHashDigest(const THashListOptions& Options);
// Whether HashType's digest is defined over bytes: every digest but NTLM, which takes UTF-16
// text. Only such a digest has an HMAC and can hash raw lines.
bool DigestTakesBytes(uint8_t HashType);

// Sets Salt to Count characters drawn uniformly from the hexadecimal alphabet in the
// requested case; empty for Count <= 0. Does not reseed the generator. Reuses Salt's storage.
void GenerateRandomSalt(int32_t Count, bool LowerCase, String& Salt);

class THashLineComposer {
 public:
  // Lines composed together: digests that can work on several short messages at once
  // (DigestMessages) get this many.
  static constexpr size_t BatchSize = digest_internal::MaxLanes;

  // Digest must outlive the composer; Encoding turns the composed string into bytes.
  THashLineComposer(THashDigest& Digest, TEncoding& Encoding, const THashListOptions& Options);

  // Composes the output line for the source line S. The result stays valid until the next
  // call. Draws a new random salt first when the options ask for one.
  StringView ComposeLine(StringView S);

  // Composes the output lines for Count (at most BatchSize) source lines, drawing their
  // random salts in line order. Output(i) holds line i's result until the next call. Returns
  // Count, or the index of the first malformed $HEX[ line of a strict run: the lines before
  // it are composed, it and the lines after it are not.
  size_t ComposeLines(const StringView* Lines, size_t Count);
  StringView Output(size_t Index) const { return FOutputs[Index]; }

 private:
  // Composes the string to digest for one line and encodes it into FBytes[Index]; false for a
  // malformed $HEX[ line of a strict run.
  bool PrepareMessage(StringView S, size_t Index);
  // Builds the output line from the digest in FDigests.
  void FormatLine(StringView S, size_t Index);
  // Appends one digest's text.
  void AppendDigest(const uint8_t* Digest, size_t Size, String& Out);
  // Appends the source as it is written: as $HEX[...] of its UTF-8 when it must be.
  void AppendSource(StringView S, String& Out);

  THashDigest& FDigest;
  TEncoding& FEncoding;
  const THashListOptions& FOptions;
  const TSaltLayout FSaltLayout;
  const bool FRandomSalt;      // a fresh salt per line
  const uint32_t FDigestSize;  // bytes, of all parts
  const std::vector<size_t> FPartSizes;
  const TDigestEncoding FDigestEncoding;
  const Char* const FHexDigits;
  String FSalts[BatchSize];               // each line's random salt
  String FComposed;                       // the string that is digested
  std::string FBytes[BatchSize];          // each line's encoded message
  const uint8_t* FMessages[BatchSize];
  uint32_t FSizes[BatchSize];
  std::vector<uint8_t> FDigests;  // BatchSize * FDigestSize
  String FOutputs[BatchSize];
  uint32_t FHexPairs[256];
  TLineNormaliser FNormaliser;
  const bool FNormalise;
  std::string FHexBytes;  // a $HEX[ line's bytes, or a source's UTF-8 on its way to $HEX[...]
};

}  // namespace ostrel
