#include "engine/ByteLineComposer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define OSTREL_COMPOSER_SSE2 1
#endif

#include "digest/LanesKernel.h"
#include "engine/DigestSet.h"
#include "engine/HexLines.h"

#include "rtl/Encoding.h"
#include "rtl/Random.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

bool HasUnpairedSurrogate(StringView S) {
  for (size_t i = 0; i < S.size(); ++i) {
    const Char c = S[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF)
      ++i;
    else if (c >= 0xD800 && c <= 0xDFFF)
      return true;
  }
  return false;
}

// Bytes into the output line without a library call per field: most fields are a few bytes.
inline uint8_t* Put(uint8_t* To, const void* From, size_t Count) {
  if (Count < 128)
    digest_internal::CopyShort(To, static_cast<const uint8_t*>(From), Count);
  else
    std::memcpy(To, From, Count);
  return To + Count;
}

}  // namespace

uint8_t* TByteBlock::Grow(size_t Count) {
  const size_t capacity = std::max(FSize + Count, 2 * FCapacity + 4096);
  auto data = std::unique_ptr<uint8_t[]>(new uint8_t[capacity]);  // not cleared
  if (FSize != 0) std::memcpy(data.get(), FData.get(), FSize);
  FData = std::move(data);
  FCapacity = capacity;
  return FData.get() + FSize;
}

void TByteBlock::Append(const uint8_t* Bytes, size_t Count) {
  if (Count == 0) return;
  std::memcpy(Reserve(Count), Bytes, Count);
  Commit(Count);
}

void TByteBlock::DropFront(size_t Count) {
  Count = std::min(Count, FSize);
  if (Count != 0) std::memmove(FData.get(), FData.get() + Count, FSize - Count);
  FSize -= Count;
}

bool TByteLineComposer::Accepts(const THashListOptions& Options, const THashDigest& Digest) {
  if (Digest.GetTextForm() == TDigestTextForm::UTF16LE && Options.HexInput != THexInput::Off)
    return false;
  return !HasUnpairedSurrogate(Options.Salt) && !HasUnpairedSurrogate(Options.Delimiter);
}

TByteLineComposer::TByteLineComposer(THashDigest& Digest, const THashListOptions& Options, const TBytes& LineBreak)
    : FDigest(Digest),
      FSaltLayout(Options.SaltType),
      FRandomSalt(Options.RandomSalt && FSaltLayout.Salted()),
      FSaltLength(std::max(Options.SaltLength, 0)),
      FOutSource(Options.WritesSource()),
      FHashFirst(Options.HashFirst),
      FHexOutput(Options.HexOutput),
      FHexInput(Options.HexInput),
      FNormalise(Options.Normalise.Any() && !Options.Raw),
      FTransforms(FHexInput != THexInput::Off || FNormalise),
      FWide(Digest.GetTextForm() == TDigestTextForm::UTF16LE),
      FDigestSize(static_cast<size_t>(Digest.GetHashSize() / 8)),
      FPartSizes(DigestPartSizes(Digest)),
      FDigestEncoding(Options.DigestEncoding()),
      FSalt(!FSaltLayout.Salted() ? std::string() : Utf8Encode(Options.Salt)),
      FDelimiter(Utf8Encode(Options.Delimiter)),
      FLineBreak(LineBreak.begin(), LineBreak.end()),
      FDigits(Options.LowerCase ? "0123456789abcdef" : "0123456789ABCDEF"),
      FHexDigits(FDigestEncoding == TDigestEncoding::HexUpper ? "0123456789ABCDEF" : "0123456789abcdef"),
      FHashOnlyLines(!FOutSource && FPartSizes.size() == 1 &&
                     (FDigestEncoding == TDigestEncoding::Hex || FDigestEncoding == TDigestEncoding::HexUpper)),
      FNormaliser(Options.Normalise),
      FDigests(BatchSize * FDigestSize) {
  // Both characters of a byte's hex text, in memory order, for one store per byte.
  for (uint32_t b = 0; b < 256; ++b) {
    const char pair[2] = {FHexDigits[b >> 4], FHexDigits[b & 0x0F]};
    std::memcpy(&FHexPairs[b], pair, sizeof pair);
  }
}

inline uint8_t* TByteLineComposer::PutHex(uint8_t* To, const uint8_t* Digest, size_t Size) const {
  size_t k = 0;
#ifdef OSTREL_COMPOSER_SSE2
  // Sixteen bytes at a time: nibbles side by side, then '0' + n, and past 9 the letters.
  const __m128i low = _mm_set1_epi8(0x0F), nine = _mm_set1_epi8(9), zero = _mm_set1_epi8('0');
  const __m128i letters = _mm_set1_epi8(static_cast<char>(FHexDigits[10] - '0' - 10));
  for (; k + 16 <= Size; k += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Digest + k));
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(bytes, 4), low), lo = _mm_and_si128(bytes, low);
    for (int half = 0; half < 2; ++half) {
      const __m128i n = half == 0 ? _mm_unpacklo_epi8(hi, lo) : _mm_unpackhi_epi8(hi, lo);
      const __m128i text = _mm_add_epi8(_mm_add_epi8(n, zero), _mm_and_si128(_mm_cmpgt_epi8(n, nine), letters));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(To + 2 * k + 16 * half), text);
    }
  }
#endif
  for (; k < Size; ++k) std::memcpy(To + 2 * k, &FHexPairs[Digest[k]], 2);
  return To + 2 * Size;
}

uint8_t* TByteLineComposer::PutDigest(uint8_t* To, const uint8_t* Digest, size_t Size) const {
  if (FDigestEncoding == TDigestEncoding::Hex || FDigestEncoding == TDigestEncoding::HexUpper)
    return PutHex(To, Digest, Size);
  return EncodeDigest(FDigestEncoding, Digest, Size, To);
}

bool TByteLineComposer::AddText(StringView Line, TByteBlock& Out) {
  std::string& text = FTexts[FCount];
  text.clear();
  TEncoding::UTF8()->GetBytesAppend(Line, text);
  return Add(reinterpret_cast<const uint8_t*>(text.data()), text.size(), Out);
}

bool TByteLineComposer::AddTransformed(const uint8_t* Line, size_t Size, TByteBlock& Out) {
  const std::string_view line(reinterpret_cast<const char*>(Line), Size);
  std::string& transformed = FTransformed[FCount];
  std::string_view message = line;
  bool decoded = false;
  if (FHexInput != THexInput::Off) {
    switch (DecodeHexLine(line, transformed)) {
      case THexLineKind::Hex: message = transformed; decoded = true; break;
      case THexLineKind::Malformed:
        if (FHexInput == THexInput::Strict) return false;
        break;
      case THexLineKind::Text: break;
    }
  }
  if (FNormalise && !decoded) {
    message = FNormaliser.NormaliseUtf8(line);
    // A trimmed line is a part of the line itself; anything else lives in the normaliser.
    if (message.data() < line.data() || message.data() + message.size() > line.data() + line.size())
      message = transformed.assign(message);
  }
  FLines[FCount] = Line;
  FLineSizes[FCount] = Size;
  FMessageLines[FCount] = reinterpret_cast<const uint8_t*>(message.data());
  FMessageLineSizes[FCount] = message.size();
  if (++FCount == BatchSize) Compose(Out);
  return true;
}

std::string_view TByteLineComposer::SourceOutput(size_t i) {
  const std::string_view line(reinterpret_cast<const char*>(FLines[i]), FLineSizes[i]);
  if (!FHexOutput || !NeedsHexLine(line, FDelimiter, FHexInput)) return line;
  FHexSource.clear();
  AppendHexLine(line, FHexSource);
  return FHexSource;
}

size_t TByteLineComposer::FixedLineBytes() const {
  const size_t salt = FRandomSalt ? static_cast<size_t>(FSaltLength) : FSalt.size();
  size_t digests = 0;
  for (const size_t size : FPartSizes) digests += EncodedDigestSize(FDigestEncoding, size);
  const size_t parts = FPartSizes.size();
  return digests + (parts - 1) * FDelimiter.size() + FLineBreak.size() + (FOutSource ? FDelimiter.size() : 0) +
         (FSaltLayout.WritesSalt() ? parts * salt : 0);
}

void TByteLineComposer::Compose(TByteBlock& Out) {
  const size_t n = std::exchange(FCount, 0);
  if (n == 0) return;
  size_t salted = 0;  // bytes of the salted messages
  for (size_t i = 0; i < n; ++i) {
    if (FRandomSalt) {
      // The draws of GenerateRandomSalt, line after line.
      std::string& salt = FSalts[i];
      salt.resize(static_cast<size_t>(FSaltLength));
      for (char& c : salt) c = FDigits[Random(16)];
    }
    const std::string& salt = FRandomSalt ? FSalts[i] : FSalt;
    if (!salt.empty()) salted += salt.size() + FMessageLineSizes[i];
  }
  // The salted messages one after another in one block.
  FMessageBytes.Clear();
  uint8_t* to = salted != 0 ? FMessageBytes.Reserve(salted) : nullptr;
  for (size_t i = 0; i < n; ++i) {
    const std::string& salt = FRandomSalt ? FSalts[i] : FSalt;
    if (salt.empty()) {
      FMessagePointers[i] = FMessageLines[i];
      FMessageSizes[i] = static_cast<uint32_t>(FMessageLineSizes[i]);
      continue;
    }
    uint8_t* const start = to;
    if (FSaltLayout.SaltFirst()) {
      to = Put(Put(to, salt.data(), salt.size()), FMessageLines[i], FMessageLineSizes[i]);
    } else {
      to = Put(Put(to, FMessageLines[i], FMessageLineSizes[i]), salt.data(), salt.size());
    }
    FMessagePointers[i] = start;
    FMessageSizes[i] = static_cast<uint32_t>(to - start);
  }
  FMessageBytes.Commit(salted);
  if (FWide) WidenMessages(n);
  FDigest.DigestMessages(FMessagePointers, FMessageSizes, n, FDigests.data());

  const size_t fixed = FixedLineBytes();
  if (FHashOnlyLines) return PutHashOnlyLines(n, fixed, Out);
  for (size_t i = 0; i < n; ++i) {
    const std::string& salt = FRandomSalt ? FSalts[i] : FSalt;
    const std::string_view source = FOutSource ? SourceOutput(i) : std::string_view();
    PutLine(salt, source, FDigests.data() + i * FDigestSize, fixed, Out);
  }
}

void TByteLineComposer::WidenMessages(size_t Count) {
  size_t units = 16;  // at most one code unit per byte, and room for a last store of sixteen
  for (size_t i = 0; i < Count; ++i) units += FMessageSizes[i];
  if (FWideMessages.size() < units) FWideMessages.resize(units);
  Char* at = FWideMessages.data();
  for (size_t i = 0; i < Count; ++i) {
    const uint8_t* bytes = FMessagePointers[i];
    const size_t size = FMessageSizes[i];
    size_t ascii = 0;  // bytes before the first 16 that are not all ASCII
#ifdef OSTREL_COMPOSER_SSE2
    // Passwords are mostly ASCII: sixteen bytes become sixteen code units at a time.
    const __m128i zero = _mm_setzero_si128();
    for (; ascii + 16 <= size; ascii += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + ascii));
      if (_mm_movemask_epi8(v) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + ascii), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at + ascii + 8), _mm_unpackhi_epi8(v, zero));
    }
    // Most passwords are shorter than sixteen bytes: their rest goes the same way through a
    // copy, zero after it, so that no byte past the message is read. The store past the rest
    // lands in the room the next message or the slack takes.
    if (const size_t rest = size - ascii; rest != 0 && rest < 16) {
      alignas(16) uint8_t tail[16] = {};
      digest_internal::CopyShort(tail, bytes + ascii, rest);
      const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
      if (_mm_movemask_epi8(v) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + ascii), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + ascii + 8), _mm_unpackhi_epi8(v, zero));
        ascii = size;
      }
    }
#endif
    // Valid UTF-8 throughout (lines that are not went through the reader's decoding), so this
    // is the text's own UTF-16; an ASCII byte ends a character, so the rest starts one.
    const auto n = ascii + static_cast<size_t>(Utf8ToUtf16(bytes + ascii, size - ascii, at + ascii));
    if constexpr (std::endian::native == std::endian::big)
      for (size_t k = 0; k < n; ++k) at[k] = static_cast<Char>((at[k] >> 8) | (at[k] << 8));
    FMessagePointers[i] = reinterpret_cast<const uint8_t*>(at);
    FMessageSizes[i] = static_cast<uint32_t>(2 * n);
    at += n;
  }}

void TByteLineComposer::PutHashOnlyLines(size_t Count, size_t Fixed, TByteBlock& Out) {
  uint8_t* const start = Out.Reserve(Count * Fixed);
  uint8_t* p = start;
  const uint8_t* digest = FDigests.data();
  for (size_t i = 0; i < Count; ++i, digest += FDigestSize) {
    const std::string& salt = FRandomSalt ? FSalts[i] : FSalt;
    if (FSaltLayout.SaltBeforeHash()) p = Put(p, salt.data(), salt.size());
    p = PutHex(p, digest, FDigestSize);
    if (FSaltLayout.SaltAfterHash()) p = Put(p, salt.data(), salt.size());
    if (FLineBreak.size() == 1)
      *p++ = static_cast<uint8_t>(FLineBreak[0]);
    else
      p = Put(p, FLineBreak.data(), FLineBreak.size());
  }
  Out.Commit(static_cast<size_t>(p - start));
}

void TByteLineComposer::PutLine(const std::string& Salt, std::string_view Source, const uint8_t* Digest, size_t Fixed,
                                TByteBlock& Out) {
  uint8_t* const start = Out.Reserve(Fixed + Source.size());
  uint8_t* p = start;
  if (FOutSource && !FHashFirst) {
    p = Put(p, Source.data(), Source.size());
    p = Put(p, FDelimiter.data(), FDelimiter.size());
  }
  for (size_t k = 0; k < FPartSizes.size(); ++k) {
    if (k > 0) p = Put(p, FDelimiter.data(), FDelimiter.size());
    if (FSaltLayout.SaltBeforeHash()) p = Put(p, Salt.data(), Salt.size());
    p = PutDigest(p, Digest, FPartSizes[k]);
    if (FSaltLayout.SaltAfterHash()) p = Put(p, Salt.data(), Salt.size());
    Digest += FPartSizes[k];
  }
  if (FHashFirst) {
    p = Put(p, FDelimiter.data(), FDelimiter.size());
    p = Put(p, Source.data(), Source.size());
  }
  p = Put(p, FLineBreak.data(), FLineBreak.size());
  Out.Commit(static_cast<size_t>(p - start));
}

void TByteLineComposer::BeginStream(TByteBlock& Out) {
  Compose(Out);  // the lines before it come first
  std::string& salt = FSalts[0];
  if (FRandomSalt) {
    salt.resize(static_cast<size_t>(FSaltLength));
    for (char& c : salt) c = FDigits[Random(16)];
  }
  FDigest.Init();
  const std::string& s = FRandomSalt ? salt : FSalt;
  if (!s.empty() && FSaltLayout.SaltFirst()) FDigest.Update(s.data(), static_cast<uint32_t>(s.size()));
}

void TByteLineComposer::StreamBytes(const uint8_t* Bytes, size_t Count) {
  while (Count > 0) {
    const auto n = static_cast<uint32_t>(std::min<size_t>(Count, 1u << 30));
    FDigest.Update(Bytes, n);
    Bytes += n;
    Count -= n;
  }
}

void TByteLineComposer::EndStream(TByteBlock& Out) {
  const std::string& salt = FRandomSalt ? FSalts[0] : FSalt;
  if (!salt.empty() && !FSaltLayout.SaltFirst()) FDigest.Update(salt.data(), static_cast<uint32_t>(salt.size()));
  FDigest.Final(FDigests.data());
  PutLine(salt, std::string_view(), FDigests.data(), FixedLineBytes(), Out);
}

}  // namespace ostrel
