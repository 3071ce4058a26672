/*
 * Builds the whole-count operations and the default Size on the virtual Read, Write and Seek of a
 * derived stream. A short transfer is continued, and one that moves nothing raises an error.
 */
#include "rtl/Stream.h"

#include <algorithm>
#include <vector>

#include "rtl/SysUtils.h"

namespace ostrel {

// Goes to the end and back, so the position is moved for a moment and then restored.
int64_t TStream::Size() {
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

int32_t TStream::ReadAt(int64_t, void*, int32_t) { throw EReadError(SReadError); }

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  auto* p = static_cast<uint8_t*>(Buffer);
  while (Count > 0) {
    // Read takes a 32-bit count, so larger requests go in pieces of at most 1 GiB.
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(Count, 1 << 30));
    const int32_t got = Read(p, chunk);
    if (got <= 0) throw EReadError(SReadError);
    p += got;
    Count -= got;
  }
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  const auto* p = static_cast<const uint8_t*>(Buffer);
  while (Count > 0) {
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(Count, 1 << 30));
    const int32_t put = Write(p, chunk);
    if (put <= 0) throw EWriteError(SWriteError);
    p += put;
    Count -= put;
  }
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
  if (Count == 0) {
    // Count 0 rewinds Source first; any other Count copies from where Source stands.
    Source->SetPosition(0);
    Count = Source->Size();
  }
  const int64_t total = Count;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(Count, 1 << 20)) + 1);
  while (Count > 0) {
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(Count, static_cast<int64_t>(buffer.size())));
    Source->ReadBuffer(buffer.data(), chunk);
    WriteBuffer(buffer.data(), chunk);
    Count -= chunk;
  }
  return total;
}

}  // namespace ostrel
