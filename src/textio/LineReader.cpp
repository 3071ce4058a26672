/*
 * Serves lines one at a time from either a stream, through a TStreamReaderEx, or a string list,
 * with an optional filter that drops characters. The public read methods take the lock, fetch
 * through SourceReadLine or SourceReadLineBuffer, filter, and then advance FLineIndex. A caller
 * may also take the untouched stream with UnreadStream, read part of it directly, return the
 * surplus with GiveBack and report its lines with CountLinesReadElsewhere. Because that replaces
 * the stream reader, the counts of former readers are kept in separate totals.
 */
#include "textio/LineReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "rtl/FileStream.h"
#include "rtl/Files.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "textio/LineLock.h"
#include "textio/StreamReaderEx.h"

namespace ostrel {

using textio_internal::TLineLock;

// ---------------------------------------------------------------------------------------
// TLineReader

uint16_t TLineReader::RejectCharTable[65536] = {};
// The flag and the table are static, so setting or resetting the filter affects every reader.
bool TLineReader::FRejectCharsActive = false;

TLineReader::TLineReader(TStream* Stream, int32_t BufferSize, bool OwnsStream)
    : FStream(Stream), FOwnsStream(OwnsStream), FBufferSize(BufferSize > 0 ? BufferSize : 1024) {
  FStreamReader = new TStreamReaderEx(Stream, GetFixedUTF8Encoding(), true, FBufferSize);
  InitCommon();
}

TLineReader::TLineReader(const String& Filename, int32_t BufferSize) : FBufferSize(BufferSize) {
  // The unique_ptr owns the file until the stream reader exists: if that constructor throws, this
  // class's destructor does not run and could not free the file.
  std::unique_ptr<TStream> stream = std::make_unique<TFileStream>(Filename, fmOpenRead | fmShareDenyWrite);
  FStreamReader = new TStreamReaderEx(stream.get(), GetFixedUTF8Encoding(), true, BufferSize);
  FStream = stream.release();
  FOwnsStream = true;
  InitCommon();
}

// FStringList stays null for other list classes, whose lines are then fetched with Get.
TLineReader::TLineReader(TStrings* Lines, bool OwnsLines)
    : FLines(Lines), FOwnsLines(OwnsLines), FStringList(dynamic_cast<TStringList*>(Lines)) {
  InitCommon();
}

void TLineReader::InitCommon() {
  FLineIndex = 0;
  FData = nullptr;
  FThreadSafe = false;
  // Created even though locking starts switched off, since each call decides by FThreadSafe
  // whether to enter it.
  FCS = new TCriticalSection();
}

TLineReader::~TLineReader() {
  try {
    Close();
  } catch (...) {
    // a destructor never throws; callers that care call Close themselves
  }
  delete FCS;
}

bool TLineReader::EndOfLines() {
  // Locked as well: in stream mode the answer may read the next block.
  TLineLock lock(FCS, FThreadSafe);
  if (FStreamReader) return FStreamReader->EndOfStream();
  return !ListHasLine();
}

// Returns false at the end and leaves Line alone. It does not advance FLineIndex: the caller must,
// or in list mode the same line would come again.
bool TLineReader::SourceReadLine(String& Line) {
  if (FStreamReader) {
    if (FStreamReader->EndOfStream()) return false;
    FStreamReader->ReadLine(Line);
    return true;
  }
  if (!ListHasLine()) return false;
  if (FStringList)
    Line.assign(FStringList->GetRef(FLineIndex));
  else
    Line = FLines->Get(FLineIndex);
  return true;
}

bool TLineReader::SourceReadLineBuffer(String& LineBuffer, int32_t& Length) {
  if (FStreamReader) {
    if (FStreamReader->EndOfStream()) return false;
    Length = FStreamReader->ReadLineBuffer(LineBuffer);
    return true;
  }
  if (!ListHasLine()) return false;
  auto copy = [&](const String& line) {
    Length = static_cast<int32_t>(line.size());
    // Grows the buffer but never shrinks it, keeping room for the NUL: a 5-character line in a
    // buffer of 5 resizes it to 6.
    if (line.size() >= LineBuffer.size()) LineBuffer.resize(line.size() + 1);
    std::copy(line.begin(), line.end(), LineBuffer.begin());
    LineBuffer[line.size()] = u'\0';
  };
  if (FStringList)
    copy(FStringList->GetRef(FLineIndex));
  else
    copy(FLines->Get(FLineIndex));
  return true;
}

String TLineReader::ReadLine() {
  String result;
  ReadLine(result);
  return result;
}

// An empty result means either an empty line or the end, so ask EndOfLines to tell them apart. A
// line emptied by the filter still counts.
void TLineReader::ReadLine(String& Line) {
  TLineLock lock(FCS, FThreadSafe);
  if (!SourceReadLine(Line)) {
    Line.clear();
    return;
  }
  if (FRejectCharsActive) RemoveRejectChars(Line);
  ++FLineIndex;
}

int32_t TLineReader::ReadLineBuffer(String& LineBuffer) {
  TLineLock lock(FCS, FThreadSafe);
  int32_t n = 0;
  if (!SourceReadLineBuffer(LineBuffer, n)) {
    if (!LineBuffer.empty()) LineBuffer[0] = u'\0';
    return 0;
  }
  // The filter relies on the terminating NUL that was written with the line.
  if (FRejectCharsActive) n -= RemoveRejectCharsBuffer(LineBuffer.data());
  ++FLineIndex;
  return n;
}

void TLineReader::GotoNextLine() {
  TLineLock lock(FCS, FThreadSafe);
  if (FStreamReader) {
    if (FStreamReader->EndOfStream()) return;
    FStreamReader->GotoNextLine();
    ++FLineIndex;
  } else if (ListHasLine()) {
    ++FLineIndex;
  }
}

void TLineReader::GotoBegin() {
  if (FStreamReader && FGivenBack) {
    // Whatever was given back lies behind the start: read the stream itself again.
    FStream->Seek(0, TSeekOrigin::soBeginning);
    // The counts must be taken before the reader is deleted, and the reader deleted before the
    // given-back stream it reads from.
    KeepStreamReaderCounts();
    delete std::exchange(FStreamReader, nullptr);
    FGivenBack.reset();
    FStreamReader = NewStreamReader(FStream, true);
  } else if (FStreamReader) {
    // The count goes on: it counts every line read since construction.
    FStream->Seek(0, TSeekOrigin::soBeginning);
    FStreamReader->DiscardBufferedData();
    FStreamReader->SkipPreambleAgain();
  } else if (FLines) {
    // In list mode the index is also the read position, so here the count does start over.
    FLineIndex = 0;
  }
}

int64_t TLineReader::StreamSize() const { return FStream ? FStream->Size() : 0; }

// The position of the stream itself, which can be ahead of the last line returned because the
// reader takes in blocks.
int64_t TLineReader::StreamPosition() const { return FStream ? FStream->Position() : 0; }

// Adds the live reader's count to that of replaced readers and of lines read elsewhere. Ask before
// Close, which deletes the live reader without keeping its counts.
int64_t TLineReader::TruncatedLineCount() const {
  return FSplitElsewhere + (FStreamReader ? FStreamReader->TruncatedLineCount() : 0);
}

String TLineReader::EncodingName() const {
  return TextEncodingName(FStreamReader ? FStreamReader->CurrentEncoding() : nullptr);
}

int64_t TLineReader::ReplacedLineCount() const {
  return FReplacedElsewhere + (FStreamReader ? FStreamReader->ReplacedLineCount() : 0);
}

// The caller owns the result. The chosen encoding is applied again here, so it survives a change
// of reader.
TStreamReaderEx* TLineReader::NewStreamReader(TStream* Stream, bool AtStart) const {
  auto* reader =
      new TStreamReaderEx(Stream, FUnmarkedEncoding ? FUnmarkedEncoding : GetFixedUTF8Encoding(), AtStart, FBufferSize);
  if (!AtStart) reader->KeepPreamble();
  return reader;
}

// Call this once for each reader, just before it is replaced; a second call would count its lines
// twice.
void TLineReader::KeepStreamReaderCounts() {
  FSplitElsewhere += FStreamReader->TruncatedLineCount();
  FReplacedElsewhere += FStreamReader->ReplacedLineCount();
}

// Has no effect once reading has started. Code page 65001 is UTF-8, the default anyway, so it is
// stored as null and UnreadStream stays available.
void TLineReader::SetUnmarkedEncoding(TEncoding* Encoding) {
  if (FStreamReader == nullptr || FStreamReader->Started() || FGivenBack) return;
  FUnmarkedEncoding = Encoding != nullptr && Encoding->CodePage() != 65001 ? Encoding : nullptr;
  delete std::exchange(FStreamReader, nullptr);
  FStreamReader = NewStreamReader(FStream, true);
}

namespace {

// Bytes given back to a reader, then the rest of a stream that belongs to someone else.
class TGivenBackStream : public TStream {
 public:
  // Copies Bytes, so the caller's buffer may go away, but Rest is only borrowed and must outlive
  // this object.
  TGivenBackStream(const uint8_t* Bytes, size_t Count, TStream* Rest) : FBytes(Bytes, Bytes + Count), FRest(Rest) {}
  // A read never spans the joint: with 10 bytes held, reads of 4 return 4, 4 and 2, and the next
  // goes to FRest. With nothing held, the first read goes there at once.
  int32_t Read(void* Buffer, int32_t Count) override {
    if (FTaken == FBytes.size()) return FRest->Read(Buffer, Count);
    const size_t n = std::min(FBytes.size() - FTaken, static_cast<size_t>(std::max(Count, 0)));
    std::memcpy(Buffer, FBytes.data() + FTaken, n);
    FTaken += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void* Buffer, int32_t Count) override { return FRest->Write(Buffer, Count); }
  // Seeking moves only FRest and does not bring back the held bytes, which is why GotoBegin drops
  // this object.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FRest->Seek(Offset, Origin); }
  int64_t Size() override { return FRest->Size(); }
  void SetSize(int64_t NewSize) override { FRest->SetSize(NewSize); }

 private:
  TBytes FBytes;
  size_t FTaken = 0;
  TStream* FRest;
};

}  // namespace

// Null once reading has started, or when a filter or another encoding is set, since a caller
// reading raw bytes would bypass both. The stream still belongs to this reader.
TStream* TLineReader::UnreadStream() const {
  if (FStreamReader == nullptr || FGivenBack || FStreamReader->Started() || FRejectCharsActive || FUnmarkedEncoding)
    return nullptr;
  return FStream;
}

// FStream must stand just after Bytes, as reading goes on there. A caller that took 64 bytes and
// used 40 gives back the other 24.
void TLineReader::GiveBack(const uint8_t* Bytes, size_t Count, bool AtStart) {
  if (FStreamReader == nullptr) return;
  auto stream = std::make_unique<TGivenBackStream>(Bytes, Count, FStream);
  TStreamReaderEx* reader = NewStreamReader(stream.get(), AtStart);
  KeepStreamReaderCounts();
  // The new reader is complete before the old one goes, and the old given-back stream is released
  // only after its reader.
  delete std::exchange(FStreamReader, reader);
  FGivenBack = std::move(stream);
}

void TLineReader::CountLinesReadElsewhere(int64_t Lines, int64_t SplitLines, int64_t ReplacedLines) {
  FLineIndex += static_cast<int32_t>(Lines);
  FSplitElsewhere += SplitLines;
  FReplacedElsewhere += ReplacedLines;
}

// Deletes in order of dependence: the reader, the given-back stream, then the stream both read
// from. The pointers are cleared, so a second call does nothing.
void TLineReader::Close() {
  delete std::exchange(FStreamReader, nullptr);
  FGivenBack.reset();
  TStream* stream = std::exchange(FStream, nullptr);
  if (FOwnsStream) delete stream;
  TStrings* lines = FLines;
  FLines = nullptr;
  FStringList = nullptr;
  if (FOwnsLines) delete lines;
}

// Builds the table from the allowed characters: single ones, ranges and backslash escapes. "a-z\n"
// allows 97 to 122 and 10 and rejects the rest, while an empty text rejects nothing.
void TLineReader::SetRejectChars(const String& AllowedChars) {
  FRejectCharsActive = true;
  std::memset(RejectCharTable, 0, sizeof RejectCharTable);
  if (AllowedChars.empty()) return;

  std::vector<bool> allowed(65536, false);
  const size_t n = AllowedChars.size();
  size_t i = 0;
  // Reads one possibly escaped character at i; false when a backslash ends the text.
  auto take = [&](Char& c) -> bool {
    c = AllowedChars[i++];
    if (c != u'\\') return true;
    if (i >= n) return false;
    c = AllowedChars[i++];
    switch (c) {
      case u'n': c = 10; break;
      case u'r': c = 13; break;
      case u't': c = 9; break;
      default: break;
    }
    return true;
  };
  while (i < n) {
    Char lo, hi;
    if (!take(lo)) break;
    hi = lo;
    // A "-" makes a range only with a character on both sides; first or last in the text it stands
    // for itself.
    if (i + 1 < n && AllowedChars[i] == u'-') {
      ++i;
      if (!take(hi)) break;
    }
    // A reversed range such as "z-a" adds nothing. The counter is wider than Char because a 16-bit
    // one would wrap at 0xFFFF and never end the loop.
    if (hi >= lo)
      for (uint32_t c = lo; c <= hi; ++c) allowed[c] = true;
  }
  for (uint32_t c = 0; c < 65536; ++c)
    if (!allowed[c]) RejectCharTable[c] = 1;
}

void TLineReader::ResetRejectChars() { FRejectCharsActive = false; }

// Compacts in place: kept never passes the character being read. Each 16-bit unit is tested alone,
// so a surrogate pair is two lookups.
int32_t TLineReader::RemoveRejectChars(String& S) {
  size_t kept = 0;
  for (const Char c : S)
    if (RejectCharTable[c] == 0) S[kept++] = c;
  const auto removed = static_cast<int32_t>(S.size() - kept);
  S.resize(kept);
  return removed;
}

// Buffer must end in NUL, where the scan stops. The result is the number of units removed, which
// ReadLineBuffer subtracts from the length.
int32_t TLineReader::RemoveRejectCharsBuffer(Char* Buffer) {
  Char* out = Buffer;
  const Char* in = Buffer;
  for (; *in; ++in)
    if (RejectCharTable[*in] == 0) *out++ = *in;
  const auto removed = static_cast<int32_t>(in - out);
  if (removed > 0) *out = u'\0';
  return removed;
}

}  // namespace ostrel
