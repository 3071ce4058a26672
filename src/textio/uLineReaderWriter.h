#pragma once
// A line source and a line sink over string lists (and, in their other modes, over byte
// streams and files).
#include <cstdint>

#include "rtl/Classes.h"
#include "rtl/DateUtils.h"
#include "rtl/Encoding.h"
#include "rtl/SyncObjs.h"
#include "rtl/Types.h"

namespace ostrel {

class TStreamReaderEx;

class TLineReader : public TObject {
 public:
  // List mode: reads the lines of Lines as they are when each line is read.
  TLineReader(TStrings* Lines, bool OwnsLines);
  ~TLineReader() override;

  bool EndOfLines();
  String ReadLine();
  // Copies the next line into LineBuffer (grown to at least length + 1, never shortened,
  // NUL after the text) and returns its length.
  int32_t ReadLineBuffer(String& LineBuffer);
  void GotoNextLine();
  void GotoBegin();
  void Close();

  int32_t LineIndex() const { return FLineIndex; }
  Pointer Data() const { return FData; }
  void SetData(Pointer Value) { FData = Value; }
  bool ThreadSafe() const { return FThreadSafe; }
  void SetThreadSafe(bool Value) { FThreadSafe = Value; }

  // The process-wide reject-character filter: only the characters AllowedChars describes
  // (single characters and ranges such as a-z; \n \r \t name control characters and a
  // backslash takes any other character literally) stay in lines read.
  static void SetRejectChars(const String& AllowedChars);
  static void ResetRejectChars();
  static bool RejectCharsActive() { return FRejectCharsActive; }
  static int32_t RemoveRejectChars(String& S);
  static int32_t RemoveRejectCharsBuffer(Char* Buffer);

 protected:
  TStream* FStream = nullptr;
  bool FOwnsStream = false;
  TStrings* FLines = nullptr;
  bool FOwnsLines = false;
  TStreamReaderEx* FStreamReader = nullptr;
  int32_t FLineIndex = 0;
  Pointer FData = nullptr;
  bool FThreadSafe = false;
  TCriticalSection* FCS = nullptr;

 private:
  void InitCommon();
  bool ListHasLine() const { return FLines != nullptr && FLineIndex < FLines->Count(); }

  TStringList* FStringList = nullptr;  // FLines when it is a TStringList: lines read without a copy

  static uint16_t RejectCharTable[65536];
  static bool FRejectCharsActive;
};

class TLineWriter : public TObject {
 public:
  // List mode: Append false empties the list first. Encoding nil: an own tolerant UTF-8.
  TLineWriter(TStrings* Lines, bool Append, TEncoding* Encoding, bool OwnsLines);
  ~TLineWriter() override;

  void WriteLine(StringView S);
  // Writes CharCount characters of S from the 1-based StartIndex, clipped to S.
  void WriteLine(StringView S, int32_t StartIndex, int32_t CharCount);
  void WriteLines(TStrings* Lines);
  void Flush();
  void Close();
  void Clear();

  int32_t LineIndex() const { return FLineIndex; }
  bool AutoFlush() const { return FAutoFlush; }
  void SetAutoFlush(bool Value) { FAutoFlush = Value; }
  const String& LineBreak() const { return FLineBreak; }
  void SetLineBreak(const String& Value);
  bool WriteBOM() const { return FWriteBOM; }
  void SetWriteBOM(bool Value) { FWriteBOM = Value; }
  TDateTime LastWriteTime() const { return FLastWriteTime; }
  Pointer Data() const { return FData; }
  void SetData(Pointer Value) { FData = Value; }
  bool ThreadSafe() const { return FThreadSafe; }
  void SetThreadSafe(bool Value) { FThreadSafe = Value; }
  TEncoding* Encoding() const { return FEncoding; }

 protected:
  void InitCommon(TEncoding* AEncoding, int32_t BufferSize);
  // Appends one line to the target; the caller holds the lock and keeps the counters.
  void WriteToTarget(StringView S);

  TStream* FStream = nullptr;
  bool FOwnsStream = false;
  TStrings* FLines = nullptr;
  bool FOwnsLines = false;
  TEncoding* FEncoding = nullptr;
  bool FOwnsEncoding = false;
  int32_t FLineIndex = 0;
  bool FAutoFlush = false;
  TBytes FBuffer;
  int32_t FBufferIndex = 0;
  String FLineBreak;
  TBytes FLineBreakBytes;
  bool FWriteBOM = false;
  TDateTime FLastWriteTime = 0;
  String FFileName;
  String FTempFileName;
  Pointer FData = nullptr;
  bool FThreadSafe = false;
  TCriticalSection* FCS = nullptr;
};

}  // namespace ostrel
