#pragma once
// A line sink over a string list, a byte stream or a file, written whole or not at all when
// it replaces a file.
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
  // length and returns the file to it on a write error, when the writer is freed without
  // Close, or when a terminating signal ends the process (RemoveTemporaryFilesOnSignals).
  // Appending to a file whose last line has no line break starts with one. No one else may
  // write the file while the writer holds it, whether or not it existed, and a writer freed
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
  // Over a descriptor (a file, standard output), what is written to a regular file goes to
  // the disk Window bytes at a time and leaves the page cache behind it (THandleStream::
  // SetWriteBehind); 0 leaves the file to the system. File mode starts with
  // DefaultWriteBehindWindow; a stream keeps its own setting until this is called.
  void SetWriteBehind(int64_t Window);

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
  // Appending: whether what the file holds ends without a line break in the encoding.
  void NoteUnendedLastLine();
  // The line break that ends the file's last line, before the first line written.
  void WriteDueBreak();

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
  int32_t FAppendSlot = -1;                         // ... to which a signal cuts the file back
  bool FBreakDue = false;                           // the file's last line wants its break
  String FFailure;                                  // file mode: the error that abandoned the file
  Pointer FData = nullptr;
  bool FThreadSafe = false;
  TCriticalSection* FCS = nullptr;

 private:
  String FLineText;   // list mode: the line being added
  TBytes FLineBytes;  // stream mode: a line that does not fit the buffer's free space
};

}  // namespace ostrel
