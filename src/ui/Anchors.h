#pragma once
// Anchors as the class library has them: a control keeps its distance to each anchored edge
// of its parent as the parent is resized; a control anchored on neither side of an axis
// keeps its position on that axis.
#include <cstdint>

#include <QWidget>

namespace ostrel {

enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;

// Records the control's present geometry and its parent's present size as the design.
void SetAnchors(QWidget* Control, TAnchors Anchors);

}  // namespace ostrel
