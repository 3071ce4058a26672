/*
 * Turns the bytes of one line into one or more strings by two paths. Short input without NUL is
 * decoded in a single call; the rest passes through a view stream into a reader kept between
 * calls, which splits it. Both paths refill the same strings, so a result holds only until the
 * next Decode.
 */
#include "textio/RawLineDecoder.h"

#include <algorithm>
#include <cstring>

#include "rtl/Encoding.h"
#include "rtl/Stream.h"
#include "rtl/SysUtils.h"
#include "textio/ByteLineScanner.h"
#include "textio/StreamReaderEx.h"

namespace ostrel {

// The line's bytes as a stream the reader can read, without a copy.
class TRawLineDecoder::TViewStream : public TStream {
 public:
  void Reset(const uint8_t* Data, size_t Size) {
    FData = Data;
    FSize = Size;
    FPosition = 0;
  }
  int32_t Read(void* Buffer, int32_t Count) override {
    const size_t n = std::min(static_cast<size_t>(std::max(Count, 0)), FSize - FPosition);
    if (n != 0) std::memcpy(Buffer, FData + FPosition, n);
    FPosition += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    const int64_t base = Origin == TSeekOrigin::soBeginning ? 0
                         : Origin == TSeekOrigin::soCurrent ? static_cast<int64_t>(FPosition)
                                                             : static_cast<int64_t>(FSize);
    // Read subtracts FPosition from FSize unsigned, so a position past the end would wrap to a
    // huge count.
    FPosition = static_cast<size_t>(std::clamp<int64_t>(base + Offset, 0, static_cast<int64_t>(FSize)));
    return static_cast<int64_t>(FPosition);
  }
  void SetSize(int64_t) override {}

 private:
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
  size_t FPosition = 0;
};

TRawLineDecoder::TRawLineDecoder()
    : FStream(std::make_unique<TViewStream>()),
      FReader(std::make_unique<TStreamReaderEx>(FStream.get(), GetFixedUTF8Encoding(), false, 64 * 1024)) {
  FReader->KeepPreamble();  // the line is the middle of a text
}

// Defined here because unique_ptr needs the complete TViewStream to delete it.
TRawLineDecoder::~TRawLineDecoder() = default;

int64_t TRawLineDecoder::TruncatedLineCount() const { return FReader->TruncatedLineCount(); }

void TRawLineDecoder::Decode(const uint8_t* Data, size_t Size) {
  FCount = 0;
  auto next = [this]() -> String& {
    // Strings left from earlier calls are reused with their storage.
    if (FCount == FLines.size()) FLines.emplace_back();
    return FLines[FCount++];
  };
  // Size 0 also goes this way and gives one empty line; the reader would give none.
  if (Size <= TByteLineScanner::Cut && std::memchr(Data, 0, Size) == nullptr) {
    // Without NUL and no longer than the cut in bytes, it is one line, decoded whole.
    TEncoding* utf8 = GetFixedUTF8Encoding();
    String& line = next();
    const auto bytes = static_cast<int32_t>(Size);
    line.resize(static_cast<size_t>(utf8->GetMaxCharCount(bytes)));
    line.resize(static_cast<size_t>(utf8->GetChars(Data, bytes, line.data())));
    return;
  }
  FStream->Reset(Data, Size);
  // The previous line left the reader at its end; without this, EndOfStream stays true and no line
  // comes out. The truncation count survives.
  FReader->DiscardBufferedData();
  while (!FReader->EndOfStream()) FReader->ReadLine(next());
}

}  // namespace ostrel
