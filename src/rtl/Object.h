#pragma once
// The root of the class tree, and the event every control and list fires.
#include <functional>

namespace ostrel {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

}  // namespace ostrel
