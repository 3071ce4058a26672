#pragma once
// The generation engine: one line of hexadecimal digest text per source line.
#include <cstdint>

#include "app/engine/HashLineComposer.h"
#include "rtl/Encoding.h"
#include "textio/uLineReaderWriter.h"

namespace ostrel {

// Reads Reader to its end and writes one line per line read; opens and closes neither.
// A HashType outside 0..4 returns at once without reading or writing.
void GenerateHashList(uint8_t HashType, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer,
                      const String& Salt, int32_t SaltType, bool RandomSalt, int32_t SaltLength, bool LowerCase,
                      bool OutSource, const String& Delimiter);

// The same with the options gathered in one record.
void GenerateHashList(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer);

}  // namespace ostrel
