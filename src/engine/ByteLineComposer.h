#pragma once
// The line composer for text that stays UTF-8 from source to output: the same messages,
// digests, salts (random ones drawn in the same order) and output lines as THashLineComposer
// followed by a UTF-8 writer, without a detour through UTF-16.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "digest/HashDigest.h"
#include "engine/HashLineComposer.h"
#include "engine/SaltLayout.h"
#include "rtl/Types.h"

namespace ostrel {

// A growing block of bytes that does not clear what it hands out.
class TByteBlock {
 public:
  // Room for Count more bytes at the end; Commit says how many of them were written.
  uint8_t* Reserve(size_t Count) { return FCapacity - FSize >= Count ? FData.get() + FSize : Grow(Count); }
  void Commit(size_t Count) { FSize += Count; }
  void Append(const uint8_t* Bytes, size_t Count);
  // Drops the first Count bytes.
  void DropFront(size_t Count);
  const uint8_t* Data() const { return FData.get(); }
  size_t Size() const { return FSize; }
  void Clear() { FSize = 0; }

 private:
  uint8_t* Grow(size_t Count);

  std::unique_ptr<uint8_t[]> FData;
  size_t FSize = 0;
  size_t FCapacity = 0;
};

class TByteLineComposer {
 public:
  static constexpr size_t BatchSize = THashLineComposer::BatchSize;

  // Whether the options compose the same as bytes for Digest: the salt and the delimiter must
  // be text that UTF-8 can hold (no unpaired surrogate, which would join the text around it).
  // A digest of UTF-16 text (NTLM) takes each message turned from UTF-8 into its UTF-16LE
  // code units, which $HEX[ lines, bytes rather than text, cannot be.
  static bool Accepts(const THashListOptions& Options, const THashDigest& Digest);

  // Digest must outlive the composer; LineBreak ends every output line.
  TByteLineComposer(THashDigest& Digest, const THashListOptions& Options, const TBytes& LineBreak);

  // Adds a source line of valid UTF-8 (in a raw run, any bytes) to the batch; its bytes must
  // stay where they are until the batch is composed. A full batch is composed into Out at
  // once. False, and nothing added, for a malformed $HEX[ line of a strict run.
  bool Add(const uint8_t* Line, size_t Size, TByteBlock& Out) {
    if (FTransforms) return AddTransformed(Line, Size, Out);
    FLines[FCount] = FMessageLines[FCount] = Line;
    FLineSizes[FCount] = FMessageLineSizes[FCount] = Size;
    if (++FCount == BatchSize) Compose(Out);
    return true;
  }
  // Adds a source line given as text, encoded to UTF-8 into storage of the composer's own.
  bool AddText(StringView Line, TByteBlock& Out);
  // Composes the lines added so far and appends their output lines to Out.
  void Compose(TByteBlock& Out);
  // A line too long to hold, in a run that does not write the source and reads no $HEX[
  // form: digested as its bytes go by. BeginStream composes what was added before it (into
  // Out) and starts the message, StreamBytes adds each piece of the line, EndStream appends
  // its output line to Out.
  void BeginStream(TByteBlock& Out);
  void StreamBytes(const uint8_t* Bytes, size_t Count);
  void EndStream(TByteBlock& Out);

 private:
  // Add for a line whose message is not its bytes as they are: $HEX[ lines, normalisation.
  bool AddTransformed(const uint8_t* Line, size_t Size, TByteBlock& Out);
  // The source line i as it is written: its bytes, or $HEX[...] of them when it must be.
  std::string_view SourceOutput(size_t i);
  // Bytes each output line takes besides the source line itself.
  size_t FixedLineBytes() const;
  // For a digest of UTF-16 text: the first Count messages, UTF-8 so far, as UTF-16LE.
  void WidenMessages(size_t Count);
  // Appends the output lines of the Count digests of a batch where each is a hex digest with
  // its salt, if written, and the line break (FHashOnlyLines): Fixed is FixedLineBytes().
  void PutHashOnlyLines(size_t Count, size_t Fixed, TByteBlock& Out);
  // Appends one output line: Fixed is FixedLineBytes().
  void PutLine(const std::string& Salt, std::string_view Source, const uint8_t* Digest, size_t Fixed, TByteBlock& Out);
  // Writes the text of a digest of Size bytes at To; returns its end.
  uint8_t* PutDigest(uint8_t* To, const uint8_t* Digest, size_t Size) const;
  uint8_t* PutHex(uint8_t* To, const uint8_t* Digest, size_t Size) const;

  THashDigest& FDigest;
  const TSaltLayout FSaltLayout;
  const bool FRandomSalt;
  const int32_t FSaltLength;
  const bool FOutSource;  // the source goes into the output line
  const bool FHashFirst;  // ... after the hash
  const bool FHexOutput;
  const THexInput FHexInput;
  const bool FNormalise;
  const bool FTransforms;  // a line's message may differ from its bytes
  const bool FWide;        // the digest takes UTF-16LE (NTLM)
  const size_t FDigestSize;  // of all parts
  const std::vector<size_t> FPartSizes;
  const TDigestEncoding FDigestEncoding;
  std::string FSalt;  // the static salt as UTF-8
  std::string FDelimiter;
  std::string FLineBreak;
  const char* FDigits;     // of random salts
  const char* FHexDigits;  // of digests
  uint16_t FHexPairs[256];
  const bool FHashOnlyLines;  // one hex digest, no source: see PutHashOnlyLines

  TLineNormaliser FNormaliser;
  std::string FHexSource;  // a source line on its way out as $HEX[...]

  size_t FCount = 0;
  const uint8_t* FLines[BatchSize];  // as written
  size_t FLineSizes[BatchSize];
  const uint8_t* FMessageLines[BatchSize];  // as digested, before the salt
  size_t FMessageLineSizes[BatchSize];
  std::string FTransformed[BatchSize];  // messages that are not the line's own bytes
  std::string FTexts[BatchSize];     // lines added as text, encoded
  std::string FSalts[BatchSize];     // each line's random salt
  TByteBlock FMessageBytes;          // the salted lines' messages
  const uint8_t* FMessagePointers[BatchSize];
  uint32_t FMessageSizes[BatchSize];
  std::vector<Char> FWideMessages;  // the messages as UTF-16, one after another
  std::vector<uint8_t> FDigests;  // BatchSize * FDigestSize
};

}  // namespace ostrel
