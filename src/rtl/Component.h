#pragma once
// Components: objects with an owner that frees them, and a name.
#include <cstdint>
#include <vector>

#include "rtl/Object.h"
#include "rtl/Types.h"

namespace ostrel {

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;
  TComponent* Owner() const { return FOwner; }
  const String& Name() const { return FName; }
  void SetName(const String& AName) { FName = AName; }
  int32_t ComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
  TComponent* Components(int32_t Index) const { return FComponents.at(static_cast<size_t>(Index)); }

 private:
  TComponent* FOwner;
  String FName;
  std::vector<TComponent*> FComponents;  // owned: freed with the owner
};

}  // namespace ostrel
