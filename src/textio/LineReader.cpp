#include "textio/uLineReaderWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "rtl/Files.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "textio/StreamReaderExUnit.h"

namespace ostrel {

namespace {

// Holds an object's lock for one line when the object is thread-safe.
class TLineLock {
 public:
  TLineLock(TCriticalSection* CS, bool Active) : FCS(Active ? CS : nullptr) {
    if (FCS) FCS->Enter();
  }
  ~TLineLock() {
    if (FCS) FCS->Leave();
  }
  TLineLock(const TLineLock&) = delete;
  TLineLock& operator=(const TLineLock&) = delete;

 private:
  TCriticalSection* FCS;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// TLineReader

uint16_t TLineReader::RejectCharTable[65536] = {};
bool TLineReader::FRejectCharsActive = false;

TLineReader::TLineReader(TStream* Stream, int32_t BufferSize, bool OwnsStream)
    : FStream(Stream), FOwnsStream(OwnsStream), FBufferSize(BufferSize > 0 ? BufferSize : 1024) {
  FStreamReader = new TStreamReaderEx(Stream, GetFixedUTF8Encoding(), true, FBufferSize);
  InitCommon();
}

TLineReader::TLineReader(const String& Filename, int32_t BufferSize) : FBufferSize(BufferSize) {
  std::unique_ptr<TStream> stream = std::make_unique<TFileStream>(Filename, fmOpenRead | fmShareDenyWrite);
  FStreamReader = new TStreamReaderEx(stream.get(), GetFixedUTF8Encoding(), true, BufferSize);
  FStream = stream.release();
  FOwnsStream = true;
  InitCommon();
}

TLineReader::TLineReader(TStrings* Lines, bool OwnsLines)
    : FLines(Lines), FOwnsLines(OwnsLines), FStringList(dynamic_cast<TStringList*>(Lines)) {
  InitCommon();
}

void TLineReader::InitCommon() {
  FLineIndex = 0;
  FData = nullptr;
  FThreadSafe = false;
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
    FLineIndex = 0;
  }
}

int64_t TLineReader::StreamSize() const { return FStream ? FStream->Size() : 0; }

int64_t TLineReader::StreamPosition() const { return FStream ? FStream->Position() : 0; }

int64_t TLineReader::TruncatedLineCount() const {
  return FSplitElsewhere + (FStreamReader ? FStreamReader->TruncatedLineCount() : 0);
}

int64_t TLineReader::ReplacedLineCount() const {
  return FReplacedElsewhere + (FStreamReader ? FStreamReader->ReplacedLineCount() : 0);
}

TStreamReaderEx* TLineReader::NewStreamReader(TStream* Stream, bool AtStart) const {
  auto* reader =
      new TStreamReaderEx(Stream, FUnmarkedEncoding ? FUnmarkedEncoding : GetFixedUTF8Encoding(), AtStart, FBufferSize);
  if (!AtStart) reader->KeepPreamble();
  return reader;
}

void TLineReader::KeepStreamReaderCounts() {
  FSplitElsewhere += FStreamReader->TruncatedLineCount();
  FReplacedElsewhere += FStreamReader->ReplacedLineCount();
}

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
  TGivenBackStream(const uint8_t* Bytes, size_t Count, TStream* Rest) : FBytes(Bytes, Bytes + Count), FRest(Rest) {}
  int32_t Read(void* Buffer, int32_t Count) override {
    if (FTaken == FBytes.size()) return FRest->Read(Buffer, Count);
    const size_t n = std::min(FBytes.size() - FTaken, static_cast<size_t>(std::max(Count, 0)));
    std::memcpy(Buffer, FBytes.data() + FTaken, n);
    FTaken += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void* Buffer, int32_t Count) override { return FRest->Write(Buffer, Count); }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FRest->Seek(Offset, Origin); }
  int64_t Size() override { return FRest->Size(); }
  void SetSize(int64_t NewSize) override { FRest->SetSize(NewSize); }

 private:
  TBytes FBytes;
  size_t FTaken = 0;
  TStream* FRest;
};

}  // namespace

TStream* TLineReader::UnreadStream() const {
  if (FStreamReader == nullptr || FGivenBack || FStreamReader->Started() || FRejectCharsActive || FUnmarkedEncoding)
    return nullptr;
  return FStream;
}

void TLineReader::GiveBack(const uint8_t* Bytes, size_t Count, bool AtStart) {
  if (FStreamReader == nullptr) return;
  auto stream = std::make_unique<TGivenBackStream>(Bytes, Count, FStream);
  TStreamReaderEx* reader = NewStreamReader(stream.get(), AtStart);
  KeepStreamReaderCounts();
  delete std::exchange(FStreamReader, reader);
  FGivenBack = std::move(stream);
}

void TLineReader::CountLinesReadElsewhere(int64_t Lines, int64_t SplitLines, int64_t ReplacedLines) {
  FLineIndex += static_cast<int32_t>(Lines);
  FSplitElsewhere += SplitLines;
  FReplacedElsewhere += ReplacedLines;
}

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
    if (i + 1 < n && AllowedChars[i] == u'-') {
      ++i;
      if (!take(hi)) break;
    }
    if (hi >= lo)
      for (uint32_t c = lo; c <= hi; ++c) allowed[c] = true;
  }
  for (uint32_t c = 0; c < 65536; ++c)
    if (!allowed[c]) RejectCharTable[c] = 1;
}

void TLineReader::ResetRejectChars() { FRejectCharsActive = false; }

int32_t TLineReader::RemoveRejectChars(String& S) {
  size_t kept = 0;
  for (const Char c : S)
    if (RejectCharTable[c] == 0) S[kept++] = c;
  const auto removed = static_cast<int32_t>(S.size() - kept);
  S.resize(kept);
  return removed;
}

int32_t TLineReader::RemoveRejectCharsBuffer(Char* Buffer) {
  Char* out = Buffer;
  const Char* in = Buffer;
  for (; *in; ++in)
    if (RejectCharTable[*in] == 0) *out++ = *in;
  const auto removed = static_cast<int32_t>(in - out);
  if (removed > 0) *out = u'\0';
  return removed;
}

// ---------------------------------------------------------------------------------------
// TLineWriter

namespace {

const char16_t* const SCharIndexOutOfBounds = u"Character index out of bounds (%d)";
const char16_t* const SInvalidCharCount = u"Invalid count (%d)";

}  // namespace

TLineWriter::TLineWriter(TStream* Stream, bool Append, TEncoding* Encoding, int32_t BufferSize, bool OwnsStream)
    : FStream(Stream), FOwnsStream(OwnsStream) {
  InitCommon(Encoding, BufferSize);
  if (!Append && FStream && FStream->Size() > 0) FStream->SetSize(0);
}

TLineWriter::TLineWriter(const String& Filename, bool Append, const String& TempFileExt, TEncoding* Encoding,
                         int32_t BufferSize)
    : FFileName(Filename) {
  std::unique_ptr<TStream> inPlace;
  if (Append && TempFileExt.empty() && FileExists(Filename)) {
    inPlace = std::make_unique<TFileStream>(Filename, fmOpenReadWrite | fmShareDenyWrite);
    FAppendOrigin = inPlace->Seek(0, TSeekOrigin::soEnd);
  } else {
    FReplacement = std::make_unique<TFileReplacement>(Filename, TLinkHandling::FollowLink, false,
                                                      TempFileExt.empty() ? String(u".tmp") : TempFileExt);
    // A target that cannot be copied is an error: the exchange at Close would otherwise
    // replace its content with the new lines alone.
    if (Append) FReplacement->CopyTarget();
  }
  InitCommon(Encoding, BufferSize);
  if (inPlace) {
    FStream = inPlace.release();
    FOwnsStream = true;
  } else {
    FStream = FReplacement->Stream();
    FOwnsStream = false;
  }
}

TLineWriter::TLineWriter(TStrings* Lines, bool Append, TEncoding* Encoding, bool OwnsLines)
    : FLines(Lines), FOwnsLines(OwnsLines) {
  InitCommon(Encoding, 1024);
  if (!Append && FLines && FLines->Count() > 0) FLines->Clear();
}

void TLineWriter::InitCommon(TEncoding* AEncoding, int32_t BufferSize) {
  if (AEncoding) {
    FEncoding = AEncoding;
    FOwnsEncoding = false;
  } else {
    FEncoding = new TFixedUTF8Encoding();
    FOwnsEncoding = true;
  }
  FLineIndex = 0;
  FAutoFlush = false;
  FBuffer.assign(static_cast<size_t>(BufferSize > 0 ? BufferSize : 1024), 0);
  FBufferIndex = 0;
  SetLineBreak(u"\r\n");
  FWriteBOM = false;
  FLastWriteTime = Now();
  FData = nullptr;
  FThreadSafe = false;
  FCS = new TCriticalSection();
}

TLineWriter::~TLineWriter() {
  try {
    // A file is completed only by an explicit Close: one freed while an error unwinds keeps
    // its old bytes. Other targets get what is waiting, as before.
    if (!FFileName.empty())
      ReleaseTarget(false);
    else
      Close();
  } catch (...) {
    // A destructor never throws; callers that care call Close themselves.
    try {
      ReleaseTarget(false);
    } catch (...) {
    }
  }
  delete FCS;
  if (FOwnsEncoding) delete FEncoding;
}

void TLineWriter::SetLineBreak(const String& Value) {
  FLineBreak = Value;
  FLineBreakBytes = FEncoding->GetBytes(FLineBreak);
}

void TLineWriter::WriteToTarget(StringView S) {
  if (FStream) {
    EncodeLine(S);
  } else {
    FLineText.assign(S);  // reused, so the list's own copy is the only allocation
    FLines->Add(FLineText);
  }
}

void TLineWriter::EncodeLine(StringView S) {
  const auto chars = static_cast<int32_t>(S.size());
  const auto breakBytes = static_cast<int32_t>(FLineBreakBytes.size());
  const int32_t room = static_cast<int32_t>(FBuffer.size()) - FBufferIndex;
  // Most lines fit the free space of the buffer and are encoded straight into it.
  bool fits = chars < room && FEncoding->GetMaxByteCount(chars) + breakBytes <= room;
  if (!fits && chars < room) fits = FEncoding->GetByteCount(S.data(), chars) + breakBytes <= room;
  if (fits) {
    uint8_t* out = FBuffer.data() + FBufferIndex;
    const int32_t n = FEncoding->GetBytes(S.data(), chars, out);
    if (breakBytes > 0) std::memcpy(out + n, FLineBreakBytes.data(), static_cast<size_t>(breakBytes));
    FBufferIndex += n + breakBytes;
    if (FBufferIndex == static_cast<int32_t>(FBuffer.size())) Flush();
    if (FAutoFlush) Flush();
    return;
  }
  const int32_t max = FEncoding->GetMaxByteCount(chars);
  if (FLineBytes.size() < static_cast<size_t>(max) + FLineBreakBytes.size())
    FLineBytes.resize(static_cast<size_t>(max) + FLineBreakBytes.size());
  const int32_t n = FEncoding->GetBytes(S.data(), chars, FLineBytes.data());
  if (breakBytes > 0) std::memcpy(FLineBytes.data() + n, FLineBreakBytes.data(), static_cast<size_t>(breakBytes));
  WriteBytes(FLineBytes.data(), n + breakBytes);
}

void TLineWriter::WriteBytes(const uint8_t* Data, int32_t Count) {
  const auto size = static_cast<int32_t>(FBuffer.size());
  while (Count > 0) {
    const int32_t n = std::min(Count, size - FBufferIndex);
    std::memcpy(FBuffer.data() + FBufferIndex, Data, static_cast<size_t>(n));
    FBufferIndex += n;
    Data += n;
    Count -= n;
    if (FBufferIndex == size) Flush();
  }
  if (FAutoFlush) Flush();
}

void TLineWriter::WriteLine(StringView S) {
  TLineLock lock(FCS, FThreadSafe);
  FLastWriteTime = Now();
  if (!FStream && !FLines) return;
  WriteToTarget(S);
  ++FLineIndex;
}

void TLineWriter::WriteLine(StringView S, int32_t StartIndex, int32_t CharCount) {
  TLineLock lock(FCS, FThreadSafe);
  FLastWriteTime = Now();
  const int32_t len = static_cast<int32_t>(S.size());
  if (FStream) {
    // The encoder's rules: the range must lie within S.
    if (StartIndex < 1 || StartIndex > len) throw EEncodingError(Format(SCharIndexOutOfBounds, StartIndex));
    if (CharCount < 0 || CharCount > len - StartIndex + 1) throw EEncodingError(Format(SInvalidCharCount, CharCount));
    EncodeLine(S.substr(static_cast<size_t>(StartIndex - 1), static_cast<size_t>(CharCount)));
    ++FLineIndex;
    return;
  }
  if (!FLines) return;
  // The platform's substring rules: a start before 1 counts as 1, a range past the end
  // is cut at the end.
  const int32_t start = std::max(StartIndex, 1);
  const int32_t count = (CharCount <= 0 || start > len) ? 0 : std::min(CharCount, len - start + 1);
  WriteToTarget(S.substr(static_cast<size_t>(count ? start - 1 : 0), static_cast<size_t>(count)));
  ++FLineIndex;
}

void TLineWriter::WriteLines(TStrings* Lines) {
  const int32_t n = Lines->Count();
  for (int32_t i = 0; i < n; ++i) WriteLine(Lines->Get(i));
}

void TLineWriter::Flush() {
  if (!FFailure.empty()) throw EWriteError(FFailure);
  if (FBufferIndex == 0 || !FStream) return;
  const auto count = static_cast<size_t>(FBufferIndex);
  FBufferIndex = 0;
  WriteOut(FBuffer.data(), count);
}

void TLineWriter::WriteOut(const uint8_t* Data, size_t Count) {
  size_t done = 0;
  try {
    if (FWriteBOM && FStream->Position() == 0) {
      const TBytes preamble = FEncoding->GetPreamble();
      if (!preamble.empty()) FStream->WriteBuffer(preamble.data(), static_cast<int64_t>(preamble.size()));
    }
    while (done < Count) {
      const int32_t put = FStream->Write(Data + done, static_cast<int32_t>(std::min<size_t>(Count - done, 1 << 30)));
      if (put <= 0) throw EWriteError(SWriteError);
      done += static_cast<size_t>(put);
    }
  } catch (const std::exception& e) {
    if (!FFileName.empty()) {
      const auto* error = dynamic_cast<const Exception*>(&e);
      AbandonFile(error ? error->Message() : Format(SFWriteErrorEx, FFileName, Utf8Decode(e.what())));
    } else {
      // What reached the stream is not written twice when the flush is tried again.
      const size_t rest = Count - done;
      if (FBuffer.size() < rest) FBuffer.resize(rest);
      std::memmove(FBuffer.data(), Data + done, rest);
      FBufferIndex = static_cast<int32_t>(rest);
    }
    throw;
  }
}

bool TLineWriter::TakesUtf8() const {
  return FStream != nullptr && FFailure.empty() && FEncoding->CodePage() == 65001;
}

void TLineWriter::WriteEncodedLines(const uint8_t* Bytes, size_t Count, int32_t Lines) {
  TLineLock lock(FCS, FThreadSafe);
  FLastWriteTime = Now();
  if (!FFailure.empty()) throw EWriteError(FFailure);
  if (!FStream) return;
  if (Count >= FBuffer.size() - static_cast<size_t>(FBufferIndex)) {
    Flush();
    if (Count >= FBuffer.size()) {
      WriteOut(Bytes, Count);  // a large block goes to the stream without a copy
      Count = 0;
    }
  }
  if (Count != 0) std::memcpy(FBuffer.data() + FBufferIndex, Bytes, Count);
  FBufferIndex += static_cast<int32_t>(Count);
  FLineIndex += Lines;
  if (FAutoFlush) Flush();
}

void TLineWriter::Close() {
  Flush();
  ReleaseTarget(true);
}

void TLineWriter::ReleaseTarget(bool Commit) {
  if (std::unique_ptr<TFileReplacement> replacement = std::move(FReplacement)) {
    FStream = nullptr;  // the replacement's own
    if (Commit) {
      try {
        replacement->Commit();
      } catch (const Exception& e) {
        FFailure = e.Message();
        throw;
      }
    } else {
      replacement->Discard();
    }
  } else if (TStream* stream = std::exchange(FStream, nullptr)) {
    if (!Commit && FAppendOrigin >= 0) {
      try {
        stream->SetSize(FAppendOrigin);
      } catch (...) {
        // nothing more can be done for the file here; the caller has its error already
      }
    }
    if (FOwnsStream) delete stream;
  }
  TStrings* lines = FLines;
  FLines = nullptr;
  if (FOwnsLines) delete lines;
}

void TLineWriter::AbandonFile(const String& Error) noexcept {
  FFailure = Error;
  FBufferIndex = 0;
  try {
    ReleaseTarget(false);
  } catch (...) {
  }
}

void TLineWriter::Clear() {
  if (FStream) {
    FStream->SetSize(0);
    FBufferIndex = 0;
  } else if (FLines) {
    FLines->Clear();
  }
}

}  // namespace ostrel
