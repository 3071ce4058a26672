#include "textio/StreamReaderEx.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "rtl/FileStream.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

const char16_t* const SParamIsNegative = u"Parameter %s cannot be a negative value";

constexpr Char LF = 10;
constexpr Char CR = 13;

constexpr bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Bytes still missing from a UTF-8 sequence whose lead byte is among the last three.
int32_t MissingUtf8Bytes(const uint8_t* p, int32_t n) {
  for (int32_t k = 1; k <= 3 && k <= n; ++k) {
    const uint8_t b = p[n - k];
    if ((b & 0xC0) == 0x80) continue;
    const int32_t len = b >= 0xF5 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 1;
    return len > k ? len - k : 0;
  }
  return 0;
}

// The index of the first character below 14 (LF, CR and NUL are) in [p, p + n), or n;
// control characters such as TAB stop it too, for a closer look by the caller.
inline int32_t SkipToControl(const Char* p, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i thirteen = _mm_set1_epi16(13);
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Saturating subtraction leaves 0 exactly in the units not above 13.
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, thirteen), _mm_setzero_si128()));
    if (mask != 0) return i + std::countr_zero(static_cast<unsigned>(mask)) / 2;
  }
#else
  for (; i + 4 <= n; i += 4) {
    uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    // Flags a unit below 14 (and perhaps the one after it, through the borrow).
    if (((w - 0x000E000E000E000EULL) & ~w & 0x8000800080008000ULL) != 0) break;
  }
#endif
  while (i < n && p[i] >= 14) ++i;
  return i;
}

TStream* OpenUnshared(const String& Filename, TEncoding* Encoding) {
  if (Encoding == nullptr) throw EArgumentNilException(Format(SParamIsNil, u"Encoding"));
  return new TFileStream(Filename, fmOpenRead | fmShareExclusive);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TStringBuilderEx

bool TStringBuilderEx::CheckRange(int32_t StartIndex, int32_t StrLength, bool NotNull) const {
  if (StrLength == 0) return false;
  if (StartIndex < 0) throw EArgumentOutOfRangeException(Format(SParamIsNegative, u"StartIndex"));
  if (StrLength < 0) throw EArgumentOutOfRangeException(Format(SParamIsNegative, u"StrLength"));
  CheckIndex(StartIndex);
  CheckIndex(static_cast<int64_t>(StartIndex) + StrLength - 1);
  return !(NotNull && FData[static_cast<size_t>(StartIndex)] == 0);
}

int32_t TStringBuilderEx::CopyToBuffer(String& StringBuffer, int32_t StartIndex, int32_t StrLength) const {
  const auto n = static_cast<size_t>(StrLength);
  if (n >= StringBuffer.size()) StringBuffer.resize(n + 1);
  std::memcpy(StringBuffer.data(), FData.data() + StartIndex, n * sizeof(Char));
  StringBuffer[n] = 0;
  return StrLength;
}

int32_t TStringBuilderEx::EmptyBuffer(String& StringBuffer) {
  if (StringBuffer.empty()) StringBuffer.resize(1);
  StringBuffer[0] = 0;
  return 0;
}

String TStringBuilderEx::ToNotNullString(int32_t StartIndex, int32_t StrLength) const {
  if (!CheckRange(StartIndex, StrLength, true)) return String();
  return FData.substr(static_cast<size_t>(StartIndex), static_cast<size_t>(StrLength));
}

int32_t TStringBuilderEx::ToStringBuffer(String& StringBuffer, int32_t StartIndex, int32_t StrLength) const {
  if (!CheckRange(StartIndex, StrLength, false)) return EmptyBuffer(StringBuffer);
  return CopyToBuffer(StringBuffer, StartIndex, StrLength);
}

int32_t TStringBuilderEx::ToNotNullStringBuffer(String& StringBuffer, int32_t StartIndex, int32_t StrLength) const {
  if (!CheckRange(StartIndex, StrLength, true)) return EmptyBuffer(StringBuffer);
  return CopyToBuffer(StringBuffer, StartIndex, StrLength);
}

// ---------------------------------------------------------------------------------------
// TStreamReaderEx: construction

TStreamReaderEx::TStreamReaderEx(TStream* Stream) : TStreamReaderEx(Stream, TEncoding::UTF8(), true, 1024) {}

TStreamReaderEx::TStreamReaderEx(TStream* Stream, bool DetectBOM)
    : TStreamReaderEx(Stream, TEncoding::UTF8(), DetectBOM, 1024) {}

TStreamReaderEx::TStreamReaderEx(TStream* Stream, TEncoding* Encoding, bool DetectBOM, int32_t BufferSize) {
  if (Stream == nullptr) throw EArgumentNilException(Format(SParamIsNil, u"Stream"));
  if (Encoding == nullptr) throw EArgumentNilException(Format(SParamIsNil, u"Encoding"));
  FBufferedData = new TStringBuilderEx();
  FBufferedStartIndex = 0;
  FEncoding = Encoding;
  FBufferSize = std::max(BufferSize, 128);
  FNoDataInStream = false;
  FStream = Stream;
  FOwnsStream = false;
  FDetectBOM = DetectBOM;
  FSkipPreamble = !DetectBOM;
  FTruncLineLength = DefaultTruncLineLength;
  FSkipLineNullChars = true;
}

TStreamReaderEx::TStreamReaderEx(const String& Filename) : TStreamReaderEx(Filename, TEncoding::UTF8(), true, 1024) {}

TStreamReaderEx::TStreamReaderEx(const String& Filename, bool DetectBOM)
    : TStreamReaderEx(Filename, TEncoding::UTF8(), DetectBOM, 1024) {}

TStreamReaderEx::TStreamReaderEx(const String& Filename, TEncoding* Encoding, bool DetectBOM, int32_t BufferSize)
    : TStreamReaderEx(OpenUnshared(Filename, Encoding), Encoding, DetectBOM, BufferSize) {
  FOwnsStream = true;
}

TStreamReaderEx::~TStreamReaderEx() { Close(); }

void TStreamReaderEx::Close() {
  if (FStream != nullptr && FOwnsStream) {
    delete FStream;
    FStream = nullptr;
  }
  delete FBufferedData;
  FBufferedData = nullptr;
  FBufferedStartIndex = 0;
}

void TStreamReaderEx::DiscardBufferedData() {
  if (FBufferedData != nullptr) FBufferedData->Clear();
  FBufferedStartIndex = 0;
  FNoDataInStream = false;
  FCarryCount = 0;
  FInCutLine = false;
  FReplaced.clear();
  FReplacedHead = 0;
  FLineReplaced = false;
}

void TStreamReaderEx::SkipPreambleAgain() {
  // While detection is still due, the first read skips the mark anyway.
  if (!FDetectBOM) FSkipPreamble = true;
}

// ---------------------------------------------------------------------------------------
// Filling

int32_t TStreamReaderEx::DetectEncoding(int32_t Count) {
  FDetectBOM = false;
  TEncoding* found = nullptr;
  const int32_t skip = TEncoding::GetBufferEncoding(FBytes.data(), Count, found);
  if (skip > 0 && found == TEncoding::UTF8()) {
    FEncoding = GetFixedUTF8Encoding();
    return skip;
  }
  if (skip > 0 && (found == TEncoding::Unicode() || found == TEncoding::BigEndianUnicode())) {
    FEncoding = found;
    return skip;
  }
  // Unmarked text is tolerant UTF-8, unless the caller asked for a code page (the system's
  // or another one).
  const auto* codePage = dynamic_cast<const TMBCSEncoding*>(FEncoding);
  const bool keep = FEncoding == TEncoding::ANSI() ||
                    (codePage != nullptr && codePage->CodePage() != 65001 && codePage->CodePage() != 65000);
  if (!keep) FEncoding = GetFixedUTF8Encoding();
  return 0;
}

int32_t TStreamReaderEx::SkipPreamble(int32_t Count) {
  FSkipPreamble = false;
  const TBytes preamble = FEncoding->GetPreamble();
  if (preamble.empty() || preamble.size() > static_cast<size_t>(Count)) return 0;
  if (std::memcmp(FBytes.data(), preamble.data(), preamble.size()) != 0) return 0;
  return static_cast<int32_t>(preamble.size());
}

int32_t TStreamReaderEx::ReadMore(int32_t At, int32_t Count) {
  if (FBytes.size() < static_cast<size_t>(At + Count)) FBytes.resize(static_cast<size_t>(At + Count) + 4);
  const int32_t got = std::max(FStream->Read(FBytes.data() + At, Count), 0);
  if (got < Count) FNoDataInStream = true;
  return got;
}

int32_t TStreamReaderEx::DecodeWhole(int32_t Skip, int32_t Count) {
  auto decode = [&] {
    const int32_t max = FEncoding->GetMaxCharCount(Count - Skip);
    if (FChars.size() < static_cast<size_t>(max)) FChars.resize(static_cast<size_t>(max));
    FCharCount = FEncoding->GetChars(FBytes.data() + Skip, Count - Skip, FChars.data());
  };
  FCharsReplaced.clear();
  if (FEncoding->CodePage() == 65001) {
    // UTF-8 tells from its lead byte how many bytes a character still lacks, so the block
    // is completed before it is decoded: a strict decoder then never sees a cut character.
    const int32_t missing = MissingUtf8Bytes(FBytes.data() + Skip, Count - Skip);
    if (missing > 0 && !FNoDataInStream) {
      const int32_t got = ReadMore(Count, missing);
      // Only continuation bytes can belong to the cut character. A byte that starts another
      // one goes to the next block with the rest of its character (the whole text decoded
      // at once would read it so), unless the stream ends here anyway.
      int32_t take = 0;
      while (take < got && (FBytes[static_cast<size_t>(Count + take)] & 0xC0) == 0x80) ++take;
      if (take < got && !FNoDataInStream) {
        FCarryCount = got - take;
        std::memcpy(FCarry, FBytes.data() + Count + take, static_cast<size_t>(FCarryCount));
        Count += take;
      } else {
        Count += got;
      }
    }
    decode();
    FindUtf8Replacements(FBytes.data() + Skip, static_cast<size_t>(Count - Skip), FCharsReplaced);
    return Count;
  }
  // Other encodings: a cut character decodes to something that does not re-encode to the
  // bytes read, so read single bytes until it does. Each decoding notes what it replaced.
  auto decodeMarked = [&] {
    const int32_t max = FEncoding->GetMaxCharCount(Count - Skip);
    if (FChars.size() < static_cast<size_t>(max)) FChars.resize(static_cast<size_t>(max));
    FCharsReplaced.clear();
    FCharCount = FEncoding->GetChars(FBytes.data() + Skip, Count - Skip, FChars.data(), FCharsReplaced);
  };
  decodeMarked();
  const int32_t maxExtra = FEncoding->GetMaxByteCount(1);
  for (int32_t extra = 0; extra < maxExtra && !FNoDataInStream; ++extra) {
    if (FEncoding->GetByteCount(FChars.data(), FCharCount) == Count - Skip) break;
    if (ReadMore(Count, 1) == 0) break;
    ++Count;
    decodeMarked();
  }
  // UTF-16: a surrogate pair cut between its halves gets its second half now, so that
  // neither counts as unpaired.
  const int32_t codePage = FEncoding->CodePage();
  if ((codePage == 1200 || codePage == 1201) && FCharCount > 0 && !FNoDataInStream &&
      FChars[static_cast<size_t>(FCharCount - 1)] >= 0xD800 && FChars[static_cast<size_t>(FCharCount - 1)] <= 0xDBFF) {
    Count += ReadMore(Count, 2);
    decodeMarked();
  }
  return Count;
}

int32_t TStreamReaderEx::FillBuffer(bool Compact) {
  FStarted = true;
  const int32_t carried = std::exchange(FCarryCount, 0);
  if (FBytes.size() < static_cast<size_t>(FBufferSize + carried))
    FBytes.resize(static_cast<size_t>(FBufferSize + carried) + 8);
  std::memcpy(FBytes.data(), FCarry, static_cast<size_t>(carried));
  const int32_t got = std::max(FStream->Read(FBytes.data() + carried, FBufferSize), 0);
  FNoDataInStream = got < FBufferSize;
  const int32_t count = carried + got;
  int32_t skip = 0;
  if (FDetectBOM)
    skip = DetectEncoding(count);
  else if (FSkipPreamble)
    skip = SkipPreamble(count);
  DecodeWhole(skip, count);

  int32_t removed = 0;
  if (Compact && FBufferedStartIndex > 0) {
    removed = FBufferedStartIndex;
    FBufferedData->Remove(0, removed);
    FBufferedStartIndex = 0;
    DropReplaced(removed);
  }
  const int32_t base = FBufferedData->Length();
  for (const int32_t at : FCharsReplaced) FReplaced.push_back(base + at);
  FBufferedData->Append(FChars.data(), FCharCount);
  return removed;
}

void TStreamReaderEx::DropReplaced(int32_t Removed) {
  if (FReplaced.empty()) return;
  // Replacements in text that was not read as lines (Read, ReadBlock) are dropped with it.
  size_t kept = 0;
  for (size_t i = FReplacedHead; i < FReplaced.size(); ++i)
    if (FReplaced[i] >= Removed) FReplaced[kept++] = FReplaced[i] - Removed;
  FReplaced.resize(kept);
  FReplacedHead = 0;
}

void TStreamReaderEx::CountReplaced(int32_t End, bool Break) {
  bool any = false;
  while (FReplacedHead < FReplaced.size() && FReplaced[FReplacedHead] < End) {
    ++FReplacedHead;
    any = true;
  }
  if (any && !FLineReplaced) {
    ++FReplacedLineCount;
    FLineReplaced = true;
  }
  if (Break) FLineReplaced = false;
}

bool TStreamReaderEx::EndOfStream() {
  // A closed reader has nothing more to give (the platform's reader would keep saying
  // "not yet" when the stream was not exhausted, and a read loop would never end).
  if (FBufferedData == nullptr) return true;
  if (!FNoDataInStream && Unread() == 0) FillBuffer(false);
  return FNoDataInStream && Unread() == 0;
}

// ---------------------------------------------------------------------------------------
// Characters and blocks

int32_t TStreamReaderEx::Peek() {
  if (FBufferedData == nullptr) return -1;
  while (Unread() == 0 && !FNoDataInStream) FillBuffer(false);
  return Unread() == 0 ? -1 : FBufferedData->Data()[FBufferedStartIndex];
}

int32_t TStreamReaderEx::Read() {
  if (FBufferedData == nullptr) return -1;
  while (Unread() == 0 && !FNoDataInStream) FillBuffer(true);
  return Unread() == 0 ? -1 : FBufferedData->Data()[FBufferedStartIndex++];
}

int32_t TStreamReaderEx::Read(std::vector<Char>& Buffer, int32_t Index, int32_t Count) {
  if (FBufferedData == nullptr) return -1;
  if (Index < 0 || Count < 0 || static_cast<int64_t>(Index) + Count > static_cast<int64_t>(Buffer.size()))
    throw EArgumentOutOfRangeException(SArgumentOutOfRange);
  if (EndOfStream()) return -1;
  bool compact = true;
  while (Unread() < Count && !FNoDataInStream) {
    FillBuffer(compact);
    compact = false;
  }
  const int32_t n = std::min(Count, Unread());
  FBufferedData->CopyTo(FBufferedStartIndex, Buffer, Index, n);
  FBufferedStartIndex += n;
  return n;
}

int32_t TStreamReaderEx::ReadBlock(std::vector<Char>& Buffer, int32_t Index, int32_t Count) {
  return Read(Buffer, Index, Count);
}

String TStreamReaderEx::ReadToEnd() {
  if (FBufferedData == nullptr) return String();
  bool compact = true;
  while (!FNoDataInStream) {
    FillBuffer(compact);
    compact = false;
  }
  String result = FBufferedData->ToString(FBufferedStartIndex, Unread());
  FBufferedData->Clear();
  FBufferedStartIndex = 0;
  FReplaced.clear();
  FReplacedHead = 0;
  return result;
}

// ---------------------------------------------------------------------------------------
// Lines

bool TStreamReaderEx::FindLineEnd(int32_t& E, int32_t& N) {
  if (FBufferedData == nullptr) return false;
  // Replacements in text read otherwise than as lines are not counted.
  while (FReplacedHead < FReplaced.size() && FReplaced[FReplacedHead] < FBufferedStartIndex) ++FReplacedHead;
  int32_t start = FBufferedStartIndex;
  int32_t p = start;
  int64_t limit = FTruncLineLength > 0 ? static_cast<int64_t>(start) + FTruncLineLength : INT64_MAX;
  auto fill = [&] {
    const int32_t removed = FillBuffer(true);
    start -= removed;
    p -= removed;
    limit -= removed;
  };
  // Break: a line break or the end of the text ends the line, not NUL.
  auto endAt = [&](int32_t e, int32_t n, bool Break = true) {
    E = e;
    N = n;
    FInCutLine = false;
    CountReplaced(n, Break);
    return true;
  };
  for (;;) {
    // Two characters ahead, so that CR and the LF after it are seen together.
    if (FBufferedData->Length() - p < 2 && !FNoDataInStream) fill();
    int32_t len = FBufferedData->Length();
    if (p >= len) {
      if (FNoDataInStream) return endAt(p, p);
      fill();
      len = FBufferedData->Length();
      if (p >= len) return endAt(p, p);
    }
    const Char* d = FBufferedData->Data();

    // Ordinary characters in bulk: before the last buffered character and the cut, a
    // character other than LF, CR and (in a line that does not start with NUL) NUL never
    // ends the line.
    if (!(FSkipLineNullChars && d[start] == 0)) {
      const int64_t stop = std::min<int64_t>(len - 1, limit);
      const bool nulEnds = FSkipLineNullChars;
      const int32_t from = p;
      while (p < stop) {
        p += SkipToControl(d + p, static_cast<int32_t>(stop - p));
        if (p >= stop) break;
        const Char c = d[p];
        if (c == LF || c == CR || (c == 0 && nulEnds)) break;
        ++p;
      }
      if (p != from) continue;  // the look-ahead above may need another block now
    }

    const Char c = d[p];
    if (c == LF) return endAt(p, p + 1);
    if (c == CR) return endAt(p, p + 1 < len && d[p + 1] == LF ? p + 2 : p + 1);
    if (FSkipLineNullChars && p > start && ((c == 0) != (d[p - 1] == 0))) return endAt(p, p, false);
    if (p == limit) {
      // A line longer than the cut, counted once however many pieces it gives. A surrogate
      // pair goes whole into the next piece, unless this one would then be empty.
      if (!FInCutLine) ++FTruncatedLineCount;
      const bool pairAtCut = p - 1 > start && IsHighSurrogate(d[p - 1]) && IsLowSurrogate(c);
      const int32_t cut = pairAtCut ? p - 1 : p;
      E = N = cut;
      FInCutLine = true;
      CountReplaced(cut, false);
      return true;
    }
    ++p;
  }
}

String TStreamReaderEx::ReadLine() {
  String line;
  ReadLine(line);
  return line;
}

void TStreamReaderEx::ReadLine(String& Line) {
  int32_t e, n;
  if (!FindLineEnd(e, n)) {
    Line.clear();
    return;
  }
  int32_t length = e - FBufferedStartIndex;
  if (FTruncLineLength > 0) length = std::min(length, FTruncLineLength);
  const Char* text = FBufferedData->Data() + FBufferedStartIndex;
  // A NUL run reads as an empty line (ToNotNullString's rule).
  if (length > 0 && FSkipLineNullChars && text[0] == 0)
    Line.clear();
  else
    Line.assign(text, static_cast<size_t>(length));
  FBufferedStartIndex = n;
}

int32_t TStreamReaderEx::ReadLineBuffer(String& LineBuffer) {
  int32_t e, n;
  if (!FindLineEnd(e, n)) {
    if (LineBuffer.empty()) LineBuffer.resize(1);
    LineBuffer[0] = 0;
    return 0;
  }
  int32_t length = e - FBufferedStartIndex;
  if (FTruncLineLength > 0) length = std::min(length, FTruncLineLength);
  const int32_t result = FSkipLineNullChars ? FBufferedData->ToNotNullStringBuffer(LineBuffer, FBufferedStartIndex, length)
                                            : FBufferedData->ToStringBuffer(LineBuffer, FBufferedStartIndex, length);
  FBufferedStartIndex = n;
  return result;
}

void TStreamReaderEx::GotoNextLine() {
  int32_t e, n;
  if (FindLineEnd(e, n)) FBufferedStartIndex = n;
}

}  // namespace ostrel
