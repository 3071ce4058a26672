#include "app/engine/uHashListEngine.h"

namespace ostrel {

void GenerateHashList(uint8_t HashType, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer,
                      const String& Salt, int32_t SaltType, bool RandomSalt, int32_t SaltLength, bool LowerCase,
                      bool OutSource, const String& Delimiter) {
  THashListOptions options;
  options.HashType = HashType;
  options.Salt = Salt;
  options.SaltType = SaltType;
  options.RandomSalt = RandomSalt;
  options.SaltLength = SaltLength;
  options.LowerCase = LowerCase;
  options.OutSource = OutSource;
  options.Delimiter = Delimiter;
  GenerateHashList(options, Encoding, Reader, Writer);
}

void GenerateHashList(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer) {
  const auto digest = CreateHashDigest(Options.HashType);  // freed on every way out
  if (!digest) return;
  THashLineComposer composer(*digest, Encoding ? *Encoding : *TEncoding::UTF8(), Options);
  String line;  // one buffer serves every line
  while (!Reader->EndOfLines()) {
    Reader->ReadLine(line);
    Writer->WriteLine(composer.ComposeLine(line));
  }
}

}  // namespace ostrel
