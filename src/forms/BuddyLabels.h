#pragma once
// A label that names a field greys with it: each label of Window whose buddy is set follows
// the buddy's enabled state from now on.
#include <QWidget>

namespace ostrel {

void LabelsFollowBuddies(QWidget* Window);

}  // namespace ostrel
