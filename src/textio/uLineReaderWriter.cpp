/*
 * Reads lines from a string list by a running index, and appends lines to one. Each read checks
 * that a line is left, copies it out, filters the copy through the static reject table if that is
 * active, and only then advances the index. Each write stamps the time, adds the text to the list
 * and counts it. Closing either object drops its list, after which reads yield empty lines and
 * writes add nothing.
 */
#include "textio/uLineReaderWriter.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "rtl/SysUtils.h"

namespace ostrel {

namespace {

// Holds an object's lock for one line when the object is thread-safe.
class TLineLock {
 public:
  // The choice is kept in FCS, so Leave matches Enter even if the thread-safe flag changes while
  // the lock is held.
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

// FStringList stays null for any other kind of list, and the read methods then go through Get.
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

bool TLineReader::EndOfLines() { return !ListHasLine(); }

String TLineReader::ReadLine() {
  String result;
  ReadLine(result);
  return result;
}

void TLineReader::ReadLine(String& Line) {
  TLineLock lock(FCS, FThreadSafe);
  if (!ListHasLine()) {
    Line.clear();
    return;
  }
  if (FStringList) {
    Line.assign(FStringList->GetRef(FLineIndex));
  } else {
    Line = FLines->Get(FLineIndex);
  }
  // The filter works on the caller's copy, so the list keeps its full text and can be read again
  // with another filter.
  if (FRejectCharsActive) RemoveRejectChars(Line);
  ++FLineIndex;
}

int32_t TLineReader::ReadLineBuffer(String& LineBuffer) {
  TLineLock lock(FCS, FThreadSafe);
  if (!ListHasLine()) {
    // The end of the list and an empty line both return 0; EndOfLines tells them apart.
    if (!LineBuffer.empty()) LineBuffer[0] = u'\0';
    return 0;
  }
  int32_t n;
  if (FStringList) {
    const String& line = FStringList->GetRef(FLineIndex);
    n = static_cast<int32_t>(line.size());
    // The test is >= to leave room for the NUL: a line of 5 in a buffer of 5 grows it to 6.
    if (static_cast<size_t>(n) >= LineBuffer.size()) LineBuffer.resize(static_cast<size_t>(n) + 1);
    std::copy(line.begin(), line.end(), LineBuffer.begin());
  } else {
    const String line = FLines->Get(FLineIndex);
    n = static_cast<int32_t>(line.size());
    if (static_cast<size_t>(n) >= LineBuffer.size()) LineBuffer.resize(static_cast<size_t>(n) + 1);
    std::copy(line.begin(), line.end(), LineBuffer.begin());
  }
  LineBuffer[static_cast<size_t>(n)] = u'\0';
  // The NUL must be in place by now, because the filter finds the end of the text by it.
  if (FRejectCharsActive) n -= RemoveRejectCharsBuffer(LineBuffer.data());
  ++FLineIndex;
  return n;
}

void TLineReader::GotoNextLine() {
  if (ListHasLine()) ++FLineIndex;
}

void TLineReader::GotoBegin() {
  if (FLines) FLineIndex = 0;
}

// The pointers are cleared before the delete, so a second Close, such as the destructor's, deletes
// null and does nothing.
void TLineReader::Close() {
  TStrings* lines = FLines;
  FLines = nullptr;
  FStringList = nullptr;
  if (FOwnsLines) delete lines;
}

void TLineReader::SetRejectChars(const String& AllowedChars) {
  FRejectCharsActive = true;
  std::memset(RejectCharTable, 0, sizeof RejectCharTable);
  // With no allowed characters given, the table stays all zero: the filter is active but removes
  // nothing.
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
    // A hyphen makes a range only if something follows it, so "a-" allows the letter a and the
    // hyphen itself.
    if (i + 1 < n && AllowedChars[i] == u'-') {
      ++i;
      if (!take(hi)) break;
    }
    // A reversed range such as z-a allows nothing. The counter is 32 bits wide because a 16-bit
    // one would wrap at 0xFFFF and never pass hi.
    if (hi >= lo)
      for (uint32_t c = lo; c <= hi; ++c) allowed[c] = true;
  }
  for (uint32_t c = 0; c < 65536; ++c)
    if (!allowed[c]) RejectCharTable[c] = 1;
}

// The table is left as it was; only the flag stops the read methods from filtering. Direct calls
// to the two Remove methods still use the table.
void TLineReader::ResetRejectChars() { FRejectCharsActive = false; }

int32_t TLineReader::RemoveRejectChars(String& S) {
  size_t kept = 0;
  // The write position never passes the read position, so compacting in place overwrites no unread
  // character.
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
  // With # rejected, "a#b" ends with in at 3 and out at 2: one character removed, and a new NUL at
  // index 2.
  const auto removed = static_cast<int32_t>(in - out);
  if (removed > 0) *out = u'\0';
  return removed;
}

// ---------------------------------------------------------------------------------------
// TLineWriter

TLineWriter::TLineWriter(TStrings* Lines, bool Append, TEncoding* Encoding, bool OwnsLines)
    : FLines(Lines), FOwnsLines(OwnsLines) {
  // InitCommon sets the line count to 0, so in append mode LineIndex counts only this writer's
  // lines, not those already in the list.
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
  // This needs FEncoding, which is why the encoding is settled first.
  SetLineBreak(u"\r\n");
  FWriteBOM = false;
  FLastWriteTime = Now();
  FData = nullptr;
  FThreadSafe = false;
  FCS = new TCriticalSection();
}

TLineWriter::~TLineWriter() {
  try {
    Close();
  } catch (...) {
    // a destructor never throws; callers that care call Close themselves
  }
  delete FCS;
  // An encoding passed in is not freed here and must outlive the writer's use of it.
  if (FOwnsEncoding) delete FEncoding;
}

void TLineWriter::SetLineBreak(const String& Value) {
  FLineBreak = Value;
  FLineBreakBytes = FEncoding->GetBytes(FLineBreak);
}

void TLineWriter::WriteToTarget(StringView S) {
  FLineText.assign(S);  // reused, so the list's own copy is the only allocation
  FLines->Add(FLineText);
}

void TLineWriter::WriteLine(StringView S) {
  TLineLock lock(FCS, FThreadSafe);
  FLastWriteTime = Now();
  if (!FLines) return;
  WriteToTarget(S);
  ++FLineIndex;
}

void TLineWriter::WriteLine(StringView S, int32_t StartIndex, int32_t CharCount) {
  TLineLock lock(FCS, FThreadSafe);
  FLastWriteTime = Now();
  if (!FLines) return;
  // The platform's substring rules: a start before 1 counts as 1, a range past the end
  // is cut at the end.
  const int32_t len = static_cast<int32_t>(S.size());
  // For "hello" with start 4 and count 10, the count is cut to 5 - 4 + 1 = 2 and "lo" is written.
  // A count of 0 or less, or a start past the end, still adds an empty line.
  const int32_t start = std::max(StartIndex, 1);
  const int32_t count = (CharCount <= 0 || start > len) ? 0 : std::min(CharCount, len - start + 1);
  WriteToTarget(S.substr(static_cast<size_t>(count ? start - 1 : 0), static_cast<size_t>(count)));
  ++FLineIndex;
}

void TLineWriter::WriteLines(TStrings* Lines) {
  // The count is taken once, so writing the target list into itself stops after its original
  // lines. The lock is taken per line, so another thread's lines may fall between these.
  const int32_t n = Lines->Count();
  for (int32_t i = 0; i < n; ++i) WriteLine(Lines->Get(i));
}

void TLineWriter::Flush() {}

void TLineWriter::Close() {
  Flush();
  TStrings* lines = FLines;
  FLines = nullptr;
  if (FOwnsLines) delete lines;
}

// LineIndex is not reset: it counts lines written, not lines in the list.
void TLineWriter::Clear() {
  if (FLines) FLines->Clear();
}

}  // namespace ostrel
