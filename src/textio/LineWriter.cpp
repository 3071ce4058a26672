/*
 * Turns lines of text into entries of a string list or into encoded bytes on a stream. In stream
 * and file mode, lines gather in FBuffer, Flush hands them to WriteOut, and WriteOut puts them on
 * FStream. In file mode, FStream belongs either to a file open for appending in place or to an
 * FReplacement, and ReleaseTarget decides whether the new content stands. A write error in file
 * mode is kept in FFailure, so a later Flush or Close raises it again. Close flushes before it
 * commits, so a failed flush never completes a file.
 */
#include "textio/LineWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "rtl/FileStream.h"
#include "rtl/Files.h"
#include "rtl/SignalCleanup.h"
#include "rtl/SysUtils.h"
#include "rtl/WriteBehind.h"
#include "rtl/Unicode.h"
#include "textio/LineLock.h"

namespace ostrel {

using textio_internal::TLineLock;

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
  // Owns the file until InitCommon has run, because a constructor that throws does not run the
  // writer's destructor.
  std::unique_ptr<TFileStream> inPlace;
  THandleStream* file = nullptr;
  if (Append && TempFileExt.empty() && FileExists(Filename)) {
    // Read access is needed as well as write, because NoteUnendedLastLine reads the end of the
    // file.
    inPlace = std::make_unique<TFileStream>(Filename, fmOpenReadWrite | fmShareDenyWrite);
    FAppendOrigin = inPlace->Seek(0, TSeekOrigin::soEnd);
    // Killed in the middle, the run leaves the file as long as it found it.
    FAppendSlot = TruncateOnSignal(inPlace->Handle(), FAppendOrigin);
    file = inPlace.get();
  } else {
    FReplacement = std::make_unique<TFileReplacement>(Filename, TLinkHandling::FollowLink, false,
                                                      TempFileExt.empty() ? String(u".tmp") : TempFileExt);
    file = FReplacement->Stream();
  }
  // Before a copy of the target, which may be as long as any output.
  file->SetWriteBehind(DefaultWriteBehindWindow);
  // A target that cannot be copied is an error: the exchange at Close would otherwise
  // replace its content with the new lines alone.
  if (Append && FReplacement) FReplacement->CopyTarget();
  InitCommon(Encoding, BufferSize);
  if (inPlace) {
    FStream = inPlace.release();
    FOwnsStream = true;
  } else {
    FStream = FReplacement->Stream();
    FOwnsStream = false;
  }
  if (Append && (FReplacement == nullptr || !FReplacement->InPlace())) NoteUnendedLastLine();
}

// Reads just enough of the end to recognise a line feed, a carriage return or a lone byte-order
// mark in the writer's encoding. In UTF-8, a file ending in "abc" sets FBreakDue, while one ending
// in "abc\n" or "abc\r\n" does not.
void TLineWriter::NoteUnendedLastLine() {
  const int64_t size = FStream->Size();
  if (size <= 0) return;
  const TBytes preamble = FEncoding->GetPreamble();
  const TBytes lf = FEncoding->GetBytes(u"\n"), cr = FEncoding->GetBytes(u"\r");
  const size_t tail = std::max({preamble.size(), lf.size(), cr.size()});
  // A file shorter than the longest pattern is read whole, so the seek below cannot go before its
  // start.
  TBytes last(static_cast<size_t>(std::min<int64_t>(size, static_cast<int64_t>(tail))));
  const int64_t end = FStream->Position();
  FStream->SetPosition(size - static_cast<int64_t>(last.size()));
  FStream->ReadBuffer(last.data(), static_cast<int32_t>(last.size()));
  // New lines are written from the current position, so it must be put back after the look at the
  // tail.
  FStream->SetPosition(end);
  auto endsWith = [&](const TBytes& b) {
    return !b.empty() && b.size() <= last.size() && std::equal(b.begin(), b.end(), last.end() - static_cast<ptrdiff_t>(b.size()));
  };
  // A file that holds only the byte-order mark has no line yet.
  if (size == static_cast<int64_t>(preamble.size()) && endsWith(preamble)) return;
  FBreakDue = !endsWith(lf) && !endsWith(cr);
}

// The break is written with the first line and not at opening, so it follows a SetLineBreak made
// in between, and a file that gets no lines gets no break either.
void TLineWriter::WriteDueBreak() {
  FBreakDue = false;
  WriteBytes(FLineBreakBytes.data(), static_cast<int32_t>(FLineBreakBytes.size()));
}

TLineWriter::TLineWriter(TStrings* Lines, bool Append, TEncoding* Encoding, bool OwnsLines)
    : FLines(Lines), FOwnsLines(OwnsLines) {
  InitCommon(Encoding, 1024);
  if (!Append && FLines && FLines->Count() > 0) FLines->Clear();
}

// The encoding is set first because SetLineBreak encodes the break with it. The buffer gets at
// least one byte, which the loop in WriteBytes needs to make progress.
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
      // When the flush in Close throws, the target has not been released yet, so an owned stream
      // or list is freed here.
      ReleaseTarget(false);
    } catch (...) {
    }
  }
  delete FCS;
  if (FOwnsEncoding) delete FEncoding;
}

// Keeps the encoded break ready, so it is not encoded again for each line. Lines already in the
// buffer keep the break they were written with.
void TLineWriter::SetLineBreak(const String& Value) {
  FLineBreak = Value;
  FLineBreakBytes = FEncoding->GetBytes(FLineBreak);
}

void TLineWriter::WriteToTarget(StringView S) {
  if (FStream) {
    if (FBreakDue) WriteDueBreak();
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
  // The worst-case size is too pessimistic for most text, so the exact size is counted before
  // giving up the direct path. With 24 bytes free, 10 ASCII characters at a worst case of 3 bytes
  // each plus a 2-byte break would need 32, but they really take 12 and fit.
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
  // FLineBytes only grows and is reused, so long lines do not each cost an allocation.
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
    // After a failed write the buffer may still be full. Then n is 0 in the first round, and the
    // Flush below tries the waiting bytes again before anything is added.
    const int32_t n = std::min(Count, size - FBufferIndex);
    std::memcpy(FBuffer.data() + FBufferIndex, Data, static_cast<size_t>(n));
    FBufferIndex += n;
    Data += n;
    Count -= n;
    if (FBufferIndex == size) Flush();
  }
  if (FAutoFlush) Flush();
}

// Once the target is released, a line is dropped and not counted, though the write time still
// moves.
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
    // Compared by subtraction, so a huge CharCount cannot overflow a sum. An empty S has already
    // been refused above, whatever StartIndex is.
    if (CharCount < 0 || CharCount > len - StartIndex + 1) throw EEncodingError(Format(SInvalidCharCount, CharCount));
    if (FBreakDue) WriteDueBreak();
    EncodeLine(S.substr(static_cast<size_t>(StartIndex - 1), static_cast<size_t>(CharCount)));
    ++FLineIndex;
    return;
  }
  if (!FLines) return;
  // The platform's substring rules: a start before 1 counts as 1, a range past the end
  // is cut at the end.
  const int32_t start = std::max(StartIndex, 1);
  // For "hello", start 4 and count 9 give min(9, 2) = 2, so the line is "lo"; start 0 and count 9
  // give the whole word.
  const int32_t count = (CharCount <= 0 || start > len) ? 0 : std::min(CharCount, len - start + 1);
  // An empty range takes offset 0, because start may lie past the end of S.
  WriteToTarget(S.substr(static_cast<size_t>(count ? start - 1 : 0), static_cast<size_t>(count)));
  ++FLineIndex;
}

// The count is taken once, and each line takes the lock separately, so lines from other threads
// may come in between.
void TLineWriter::WriteLines(TStrings* Lines) {
  const int32_t n = Lines->Count();
  for (int32_t i = 0; i < n; ++i) WriteLine(Lines->Get(i));
}

void TLineWriter::Flush() {
  if (!FFailure.empty()) throw EWriteError(FFailure);
  if (FBufferIndex == 0 || !FStream) return;
  const auto count = static_cast<size_t>(FBufferIndex);
  // Reset before the write, because WriteOut sets it to the number of bytes left over when it
  // fails.
  FBufferIndex = 0;
  WriteOut(FBuffer.data(), count);
}

void TLineWriter::WriteOut(const uint8_t* Data, size_t Count) {
  size_t done = 0;
  try {
    // Reached only with bytes to write, so an output without lines gets no byte-order mark.
    if (FWriteBOM && FStream->Position() == 0) {
      const TBytes preamble = FEncoding->GetPreamble();
      if (!preamble.empty()) FStream->WriteBuffer(preamble.data(), static_cast<int64_t>(preamble.size()));
    }
    while (done < Count) {
      // Write takes a 32-bit count, so larger blocks go out in pieces of at most 1 GiB.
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
      // If 600 of 1000 bytes were taken, the last 400 move to the front and wait. Data is often
      // FBuffer itself, so the ranges can overlap; in that case the rest already fits and the
      // resize above does not move the source.
      std::memmove(FBuffer.data(), Data + done, rest);
      FBufferIndex = static_cast<int32_t>(rest);
    }
    throw;
  }
}

void TLineWriter::SetWriteBehind(int64_t Window) {
  if (auto* file = dynamic_cast<THandleStream*>(FStream)) file->SetWriteBehind(Window);
}

// 65001 is the code page number of UTF-8. The answer turns false once the stream is released.
bool TLineWriter::TakesUtf8() const {
  return FStream != nullptr && FFailure.empty() && FEncoding->CodePage() == 65001;
}

void TLineWriter::WriteEncodedLines(const uint8_t* Bytes, size_t Count, int32_t Lines) {
  TLineLock lock(FCS, FThreadSafe);
  FLastWriteTime = Now();
  if (!FFailure.empty()) throw EWriteError(FFailure);
  if (!FStream) return;
  if (FBreakDue && Lines > 0) WriteDueBreak();
  // A block that would exactly fill the free space also flushes first, which keeps the bytes in
  // order. With 1000 of 1024 bytes used, a block of 24 flushes and is then buffered, while one of
  // 2000 flushes and goes straight to the stream.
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

// Members are moved out before anything can throw, so a second call finds nothing left to release.
void TLineWriter::ReleaseTarget(bool Commit) {
  if (std::unique_ptr<TFileReplacement> replacement = std::move(FReplacement)) {
    FStream = nullptr;  // the replacement's own
    if (Commit) {
      try {
        replacement->Commit();
      } catch (const Exception& e) {
        // Kept so that a Close repeated after a failed commit raises the error again instead of
        // appearing to succeed.
        FFailure = e.Message();
        throw;
      }
    } else {
      replacement->Discard();
    }
  } else if (TStream* stream = std::exchange(FStream, nullptr)) {
    // Given up before the stream is deleted, because the slot was registered with that stream's
    // handle.
    ForgetOnSignal(std::exchange(FAppendSlot, -1));
    // FAppendOrigin stays -1 for a caller's stream, so only a file appended in place is cut back:
    // one that grew from 500 to 800 bytes returns to 500.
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

// LineIndex is not reset and goes on counting from where it was.
void TLineWriter::Clear() {
  if (FStream) {
    FStream->SetSize(0);
    FBufferIndex = 0;
  } else if (FLines) {
    FLines->Clear();
  }
}

}  // namespace ostrel
