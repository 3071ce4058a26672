#pragma once
// A line source and a line sink over string lists (and, in their other modes, over byte
// streams and files).
#include <cstdint>
#include <memory>

#include "rtl/Classes.h"
#include "rtl/DateUtils.h"
#include "rtl/Encoding.h"
#include "rtl/FileReplacement.h"
#include "rtl/SyncObjs.h"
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
  // Lines of a stream read as UTF-8 that held bytes that are not UTF-8, read as U+FFFD, so far
  // (a line counts once, also when it was cut or split at NUL; 0 in list mode).
  int64_t ReplacedLineCount() const;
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

class TLineWriter : public TObject {
 public:
  // Stream mode: Append false empties a non-empty stream first; Append true writes on at the
  // stream's current position. Encoding nil: an own tolerant UTF-8. BufferSize bytes are
  // collected before a write to the stream (1024 when 0 or less).
  TLineWriter(TStream* Stream, bool Append, TEncoding* Encoding, int32_t BufferSize, bool OwnsStream);
  // File mode: creates or replaces the file, or with Append writes on at its end. A file is
  // replaced by way of a temporary file in its folder (named after it, with random characters
  // and TempFileExt, ".tmp" when empty), renamed over it at Close; Append with a TempFileExt
  // copies the file into the temporary file first. Appending in place remembers the file's
  // length and returns the file to it on a write error, or when the writer is freed without
  // Close. No one else may write the file while the writer holds it, and a writer freed
  // without Close changes nothing.
  TLineWriter(const String& Filename, bool Append, const String& TempFileExt, TEncoding* Encoding,
              int32_t BufferSize);
  // List mode: Append false empties the list first.
  TLineWriter(TStrings* Lines, bool Append, TEncoding* Encoding, bool OwnsLines);
  ~TLineWriter() override;

  void WriteLine(StringView S);
  // Writes CharCount characters of S from the 1-based StartIndex, clipped to S.
  void WriteLine(StringView S, int32_t StartIndex, int32_t CharCount);
  void WriteLines(TStrings* Lines);
  // Whether the target takes UTF-8 bytes through WriteEncodedLines: a stream or file in an
  // encoding whose bytes are UTF-8.
  bool TakesUtf8() const;
  // Count bytes of whole lines, each already encoded and followed by LineBreakBytes, written
  // as WriteLine would write the Lines lines they are.
  void WriteEncodedLines(const uint8_t* Bytes, size_t Count, int32_t Lines);
  const TBytes& LineBreakBytes() const { return FLineBreakBytes; }
  // Writes the waiting bytes, after the encoding's byte-order mark when WriteBOM is set and
  // the stream is at position 0. Over a stream, bytes that a failed write did not take stay
  // waiting; in file mode a failed write abandons the file (the target keeps its old bytes)
  // and every later Flush or Close raises the same error.
  void Flush();
  // Flushes, then releases the target; in file mode this is what completes the file. Over a
  // stream an error of the flush leaves the writer open, so Close may be tried again.
  void Close();
  // Empties the target; lines still waiting in the buffer go with it.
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
  // Encodes a line and its break into the buffer, flushing whenever the buffer fills.
  void EncodeLine(StringView S);
  void WriteBytes(const uint8_t* Data, int32_t Count);
  // Writes Count bytes to the stream, after the byte-order mark when it is due. On a failure
  // in file mode the file is abandoned; over a stream the bytes not taken stay waiting in
  // the buffer. Either way the error is raised.
  void WriteOut(const uint8_t* Data, size_t Count);
  // Lets go of the stream and the list. In file mode Commit completes the file; without it
  // the file keeps its old bytes.
  void ReleaseTarget(bool Commit);
  // File mode after a failed write: the target keeps its old bytes, the error is kept.
  void AbandonFile(const String& Error) noexcept;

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
  std::unique_ptr<TFileReplacement> FReplacement;  // file mode, unless appending in place
  int64_t FAppendOrigin = -1;                       // appending in place: the file's old length
  String FFailure;                                  // file mode: the error that abandoned the file
  Pointer FData = nullptr;
  bool FThreadSafe = false;
  TCriticalSection* FCS = nullptr;

 private:
  String FLineText;   // list mode: the line being added
  TBytes FLineBytes;  // stream mode: a line that does not fit the buffer's free space
};

}  // namespace ostrel
