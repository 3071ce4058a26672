/*
 * Keeps a whole stream in one byte array, with a position that Read, Write and Seek share. The
 * array's size is the stream's size, and loading or saving goes through a TFileStream that lives
 * only for the call.
 */
#include "rtl/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "rtl/FileStream.h"

namespace ostrel {

int32_t TMemoryStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0 || FPosition >= Size()) return 0;
  const int64_t n = std::min<int64_t>(Count, Size() - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return static_cast<int32_t>(n);
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  // The position may lie past the end after a Seek: with 4 bytes held and the position at 10,
  // writing 2 grows the array to 12.
  const int64_t end = FPosition + Count;
  if (end > Size()) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = end;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case TSeekOrigin::soBeginning: FPosition = Offset; break;
    case TSeekOrigin::soCurrent: FPosition += Offset; break;
    case TSeekOrigin::soEnd: FPosition = Size() + Offset; break;
  }
  if (FPosition < 0) FPosition = 0;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  FData.resize(static_cast<size_t>(std::max<int64_t>(NewSize, 0)));
  if (FPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::Clear() {
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  // Opening comes before the resize, so a file that can't be opened leaves the old contents in
  // place.
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  const int64_t size = f.Size();
  SetSize(size);
  FPosition = 0;
  if (size > 0) f.ReadBuffer(FData.data(), size);
}

// Writes the whole array whatever the position is, and doesn't move it.
void TMemoryStream::SaveToFile(const String& FileName) {
  TFileStream f(FileName, fmCreate);
  if (!FData.empty()) f.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

}  // namespace ostrel
