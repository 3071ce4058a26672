#pragma once
// A line source over a string list, a byte stream or a file, read one line at a time.
#include <cstdint>
#include <memory>

#include "rtl/CriticalSection.h"
#include "rtl/DateUtils.h"
#include "rtl/Encoding.h"
#include "rtl/FileReplacement.h"
#include "rtl/Stream.h"
#include "rtl/StringList.h"
#include "rtl/Types.h"

namespace ostrel {

class TStreamReaderEx;

class TLineReader : public TObject {
 public:
  // Stream mode: decodes Stream from its current position (UTF-8 unless a byte-order mark
  // says UTF-16); BufferSize bytes per read, 1024 when 0 or less.
  TLineReader(TStream* Stream, int32_t BufferSize, bool OwnsStream);
  // File mode: the file opened for reading; others may read it but not write it meanwhile.
  TLineReader(const String& Filename, int32_t BufferSize);
  // List mode: reads the lines of Lines as they are when each line is read.
  TLineReader(TStrings* Lines, bool OwnsLines);
  ~TLineReader() override;

  bool EndOfLines();
  String ReadLine();
  // ReadLine into Line, reusing its storage: the same text without an allocation per line.
  void ReadLine(String& Line);
  // Copies the next line into LineBuffer (grown to at least length + 1, never shortened,
  // NUL after the text) and returns its length.
  int32_t ReadLineBuffer(String& LineBuffer);
  void GotoNextLine();
  void GotoBegin();
  void Close();

  int32_t LineIndex() const { return FLineIndex; }
  // Size and position of the stream in bytes (0 without one). The decoder reads ahead by
  // whole blocks, so the position may be one block ahead of the next line.
  int64_t StreamSize() const;
  int64_t StreamPosition() const;
  // Lines of a stream longer than the reader's cut that were split so far (0 in list mode).
  int64_t TruncatedLineCount() const;
  // Lines of a stream that held input not valid in its encoding (read as U+FFFD, or unpaired
  // UTF-16 surrogates) so far (a line counts once, also when it was cut or split at NUL; 0 in
  // list mode).
  int64_t ReplacedLineCount() const;
  // The name of the encoding the stream is read in, for a message ("UTF-8" in list mode).
  String EncodingName() const;
  // Stream and file mode: the encoding of a stream without a byte-order mark, a code page
  // (nil: UTF-8, as by default). Call before the first read; Encoding must outlive the reader.
  // A stream in another encoding than UTF-8 is never left to a caller as bytes.
  void SetUnmarkedEncoding(TEncoding* Encoding);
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

  // For a caller that finds the lines of the stream itself (the generation engine reads UTF-8
  // as bytes): the stream, when this reader reads one, has read nothing from it yet and no
  // reject filter is set; nil otherwise.
  TStream* UnreadStream() const;
  // Bytes such a caller took from UnreadStream and leaves to this reader (once): it reads
  // them before the rest of the stream. AtStart: they begin the stream, byte-order mark and all; otherwise
  // they begin a line in the middle of the text.
  void GiveBack(const uint8_t* Bytes, size_t Count, bool AtStart);
  // Lines such a caller read, how many of them were split at the cut and how many held bytes
  // that are not UTF-8, counted as if this reader had read them.
  void CountLinesReadElsewhere(int64_t Lines, int64_t SplitLines, int64_t ReplacedLines = 0);
  static int32_t RemoveRejectChars(String& S);
  static int32_t RemoveRejectCharsBuffer(Char* Buffer);

 protected:
  TStream* FStream = nullptr;
  bool FOwnsStream = false;
  TStrings* FLines = nullptr;
  bool FOwnsLines = false;
  TStreamReaderEx* FStreamReader = nullptr;
  std::unique_ptr<TStream> FGivenBack;  // see GiveBack: what FStreamReader reads then
  int32_t FBufferSize = 1024;
  int32_t FLineIndex = 0;
  Pointer FData = nullptr;
  bool FThreadSafe = false;
  TCriticalSection* FCS = nullptr;

 private:
  void InitCommon();
  bool ListHasLine() const { return FLines != nullptr && FLineIndex < FLines->Count(); }
  // One step of the source, whatever the mode: false at its end. ReadLine and
  // ReadLineBuffer wrap them in the lock, the reject filter and the line count.
  bool SourceReadLine(String& Line);
  bool SourceReadLineBuffer(String& LineBuffer, int32_t& Length);

  // A reader of the stream from where it is, in the unmarked encoding.
  TStreamReaderEx* NewStreamReader(TStream* Stream, bool AtStart) const;
  // The stream reader's counts move to the ones kept here before it is replaced.
  void KeepStreamReaderCounts();

  TStringList* FStringList = nullptr;  // FLines when it is a TStringList: lines read without a copy
  TEncoding* FUnmarkedEncoding = nullptr;  // nil: UTF-8
  int64_t FSplitElsewhere = 0;         // see CountLinesReadElsewhere
  int64_t FReplacedElsewhere = 0;

  static uint16_t RejectCharTable[65536];
  static bool FRejectCharsActive;
};

}  // namespace ostrel
