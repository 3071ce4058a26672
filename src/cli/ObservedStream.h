#pragma once
// A stream that tells after every read that it was read from: the hook of the progress
// display, which the line reader drives without knowing it. Reads at offsets may come from
// several threads at once, and so may the calls of OnRead.
#include <functional>
#include <memory>

#include "rtl/Stream.h"

namespace ostrel {

class TObservedStream : public TStream {
 public:
  // Takes Inner over.
  TObservedStream(TStream* Inner, std::function<void()> OnRead) : FInner(Inner), FOnRead(std::move(OnRead)) {}

  int32_t Read(void* Buffer, int32_t Count) override {
    const int32_t got = FInner->Read(Buffer, Count);
    if (FOnRead) FOnRead();
    return got;
  }
  bool ReadsAtOffsets() override { return FInner->ReadsAtOffsets(); }
  int32_t ReadAt(int64_t Offset, void* Buffer, int32_t Count) override {
    const int32_t got = FInner->ReadAt(Offset, Buffer, Count);
    if (FOnRead) FOnRead();
    return got;
  }
  int32_t Write(const void* Buffer, int32_t Count) override { return FInner->Write(Buffer, Count); }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FInner->Seek(Offset, Origin); }
  int64_t Size() override { return FInner->Size(); }
  void SetSize(int64_t NewSize) override { FInner->SetSize(NewSize); }

 private:
  std::unique_ptr<TStream> FInner;
  std::function<void()> FOnRead;
};

}  // namespace ostrel
