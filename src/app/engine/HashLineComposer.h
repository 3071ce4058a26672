#pragma once
// Turns one source line into one output line of hexadecimal digest text. The generation
// engine runs one composer; a threaded front end runs one per worker.
#include <cstdint>
#include <memory>
#include <string>

#include "digest/HashDigest.h"
#include "rtl/Encoding.h"
#include "rtl/Types.h"

namespace ostrel {

// Options of a generation run, in the order the engine takes them.
struct THashListOptions {
  uint8_t HashType = 0;  // 0 MD5, 1 SHA-1, 2 SHA-256, 3 SHA-384, 4 SHA-512
  String Salt;
  int32_t SaltType = 0;  // 0..6, see the layouts in ComposeLine
  bool RandomSalt = false;
  int32_t SaltLength = 32;
  bool LowerCase = false;
  bool OutSource = false;
  String Delimiter = u",";
};

// The digest object for HashType 0..4; nil for any other value.
std::unique_ptr<THashDigest> CreateHashDigest(uint8_t HashType);

// Sets Salt to Count characters drawn uniformly from the hexadecimal alphabet in the
// requested case; empty for Count <= 0. Does not reseed the generator. Reuses Salt's storage.
void GenerateRandomSalt(int32_t Count, bool LowerCase, String& Salt);

class THashLineComposer {
 public:
  // Digest must outlive the composer; Encoding turns the composed string into bytes.
  THashLineComposer(THashDigest& Digest, TEncoding& Encoding, const THashListOptions& Options);

  // Composes the output line for the source line S. The result stays valid until the next
  // call. Draws a new random salt first when the options ask for one.
  StringView ComposeLine(StringView S);

 private:
  THashDigest& FDigest;
  TEncoding& FEncoding;
  const THashListOptions& FOptions;
  const int32_t FSaltType;     // 0 for layouts outside 1..6
  const uint32_t FDigestSize;  // bytes
  const Char* const FHexDigits;
  String FSaltInForce;
  String FComposed;     // the string that is digested
  std::string FBytes;   // its encoded bytes
  String FOutput;       // the output line
  uint8_t FDigestBuffer[64];
  Char FHex[2 * 64 + 1];
};

}  // namespace ostrel
