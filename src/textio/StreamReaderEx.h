#pragma once
// A buffered text decoder over a byte stream: byte-order-mark detection, characters cut at
// a buffer boundary put back together, lines cut at a maximum length, NUL runs read as
// empty lines, and lines read into a caller's buffer without an allocation per line.
#include <cstdint>
#include <vector>

#include "rtl/Encoding.h"
#include "rtl/Stream.h"
#include "rtl/StringBuilder.h"
#include "rtl/TextReader.h"
#include "rtl/Types.h"

namespace ostrel {

class TStringBuilderEx : public TStringBuilder {
 public:
  const Char* Data() const { return FData.data(); }

  // StrLength characters from the 0-based StartIndex; empty when the first of them is NUL.
  String ToNotNullString(int32_t StartIndex, int32_t StrLength) const;
  // Copies the range to the start of StringBuffer and stores a NUL after it. The buffer
  // grows to StrLength + 1 when it is shorter and is never shortened. Returns StrLength.
  int32_t ToStringBuffer(String& StringBuffer, int32_t StartIndex, int32_t StrLength) const;
  // As ToStringBuffer; a range that starts with NUL gives an empty result and 0.
  int32_t ToNotNullStringBuffer(String& StringBuffer, int32_t StartIndex, int32_t StrLength) const;

 private:
  // The checks shared by the extractions; false when the result is empty.
  bool CheckRange(int32_t StartIndex, int32_t StrLength, bool NotNull) const;
  int32_t CopyToBuffer(String& StringBuffer, int32_t StartIndex, int32_t StrLength) const;
  static int32_t EmptyBuffer(String& StringBuffer);
};

class TStreamReaderEx : public TTextReader {
 public:
  // Where lines are cut unless SetTruncLineLength says otherwise.
  static constexpr int32_t DefaultTruncLineLength = 65535;

  // The standard (strict) UTF-8, byte-order-mark detection on, 1024-byte reads.
  explicit TStreamReaderEx(TStream* Stream);
  TStreamReaderEx(TStream* Stream, bool DetectBOM);
  // BufferSize: bytes asked from the stream per read, at least 128.
  TStreamReaderEx(TStream* Stream, TEncoding* Encoding, bool DetectBOM, int32_t BufferSize);
  // The same over a file opened for reading without sharing; the reader owns it.
  explicit TStreamReaderEx(const String& Filename);
  TStreamReaderEx(const String& Filename, bool DetectBOM);
  TStreamReaderEx(const String& Filename, TEncoding* Encoding, bool DetectBOM, int32_t BufferSize);
  ~TStreamReaderEx() override;

  void Close() override;
  int32_t Peek() override;
  int32_t Read() override;
  int32_t Read(std::vector<Char>& Buffer, int32_t Index, int32_t Count) override;
  int32_t ReadBlock(std::vector<Char>& Buffer, int32_t Index, int32_t Count) override;
  String ReadLine() override;
  // ReadLine into Line, reusing its storage.
  void ReadLine(String& Line);
  int32_t ReadLineBuffer(String& LineBuffer);
  String ReadToEnd() override;
  void GotoNextLine();

  // Forgets what is buffered; for a caller that has moved the stream position.
  void DiscardBufferedData();
  // After the caller has moved the stream back to its start: the next read skips the
  // encoding's byte-order mark again, as the first read did.
  void SkipPreambleAgain();
  // For a stream that continues a text rather than starting one: a byte-order mark at its
  // start is read as the character it is. Call before the first read.
  void KeepPreamble() { FSkipPreamble = FDetectBOM = false; }
  void OwnStream() { FOwnsStream = true; }
  // Whether anything was read from the stream yet.
  bool Started() const { return FStarted; }

  TStream* BaseStream() const { return FStream; }
  TEncoding* CurrentEncoding() const { return FEncoding; }
  bool EndOfStream();
  int32_t TruncLineLength() const { return FTruncLineLength; }
  void SetTruncLineLength(int32_t Value) { FTruncLineLength = Value; }
  // Lines longer than TruncLineLength that were split so far.
  int64_t TruncatedLineCount() const { return FTruncatedLineCount; }
  // Lines read so far that held input not valid in the encoding (bytes that are not UTF-8 or
  // not in the code page, read as U+FFFD; unpaired UTF-16 surrogates; an odd last byte of
  // UTF-16): a line from one line break to the next counts once, however many pieces the cut
  // or NUL made of it.
  int64_t ReplacedLineCount() const { return FReplacedLineCount; }
  bool SkipLineNullChars() const { return FSkipLineNullChars; }
  void SetSkipLineNullChars(bool Value) { FSkipLineNullChars = Value; }

 private:
  // Reads one block, decodes it and appends the text; with Compact the consumed text is
  // dropped first. Returns the number of characters dropped from the front.
  int32_t FillBuffer(bool Compact);
  int32_t DetectEncoding(int32_t Count);
  int32_t SkipPreamble(int32_t Count);
  // Reads bytes behind the block until its last character is complete; returns the block's
  // new length and leaves the decoded text in FChars (FCharCount characters).
  int32_t DecodeWhole(int32_t Skip, int32_t Count);
  int32_t ReadMore(int32_t At, int32_t Count);
  // E: just after the line's text; N: where the next line starts. False when closed.
  bool FindLineEnd(int32_t& E, int32_t& N);
  // The text before End was read as lines; Break: a line break (or the end) ends the last.
  void CountReplaced(int32_t End, bool Break);
  // The buffer lost its first Removed characters.
  void DropReplaced(int32_t Removed);
  int32_t Unread() const { return FBufferedData->Length() - FBufferedStartIndex; }

  TStringBuilderEx* FBufferedData = nullptr;
  int32_t FBufferedStartIndex = 0;
  int32_t FBufferSize = 0;
  bool FDetectBOM = false;
  TEncoding* FEncoding = nullptr;
  bool FNoDataInStream = false;
  bool FOwnsStream = false;
  bool FSkipPreamble = false;
  bool FStarted = false;
  TStream* FStream = nullptr;
  int32_t FTruncLineLength = DefaultTruncLineLength;
  int64_t FTruncatedLineCount = 0;
  // The line read last ended at the cut: the next piece belongs to the same line.
  bool FInCutLine = false;
  bool FSkipLineNullChars = true;

  // Scratch space of FillBuffer, kept so that reading allocates nothing per block.
  TBytes FBytes;
  // Bytes read past a block to complete a cut character that begin the next character
  // instead; the next block starts with them.
  uint8_t FCarry[4] = {};
  int32_t FCarryCount = 0;
  String FChars;
  int32_t FCharCount = 0;
  // What FChars holds for input not valid in the encoding, by index.
  std::vector<int32_t> FCharsReplaced;
  // The same for the buffer's text, by index, ascending; those before FReplacedHead are read.
  std::vector<int32_t> FReplaced;
  size_t FReplacedHead = 0;
  int64_t FReplacedLineCount = 0;
  bool FLineReplaced = false;  // the line read in pieces so far is counted
};

}  // namespace ostrel
