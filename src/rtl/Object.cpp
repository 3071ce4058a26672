#include "rtl/Object.h"

#include "rtl/HeapPolicy.h"

namespace ostrel {

// Every program of ours links this unit, so the heap policy is set before main runs.
static const bool HeapConfigured = (ConfigureHeap(), true);

TObject::~TObject() = default;

}  // namespace ostrel
