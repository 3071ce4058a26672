#pragma once
// The stream every reader and writer works on: read, write, seek, and the whole-count forms.
#include <cstdint>

#include "rtl/Object.h"

namespace ostrel {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
 public:
  virtual int32_t Read(void* Buffer, int32_t Count) = 0;
  virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t NewSize) = 0;

  // Whether ReadAt works: the bytes stay where they are (a regular file), so that several
  // threads may read parts of them at once.
  virtual bool ReadsAtOffsets() { return false; }
  // Up to Count bytes at Offset, without moving the position; fewer only where the stream
  // ends. Errors are raised as Read raises them. Only where ReadsAtOffsets says so.
  virtual int32_t ReadAt(int64_t Offset, void* Buffer, int32_t Count);

  // Whole-count forms: EReadError / EWriteError when fewer bytes move.
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  int64_t CopyFrom(TStream* Source, int64_t Count);  // Count 0: the whole source
};

}  // namespace ostrel
