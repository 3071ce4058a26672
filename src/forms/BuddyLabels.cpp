/*
 * Keeps a label's enabled state equal to that of its buddy: an event filter on the buddy, owned by
 * the label, copies the state once at the start and again at each later change.
 */
#include "forms/BuddyLabels.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace ostrel {

namespace {

class TBuddyWatch : public QObject {
 public:
  TBuddyWatch(QLabel* Label, QWidget* Buddy) : QObject(Label), FLabel(Label) {
    Buddy->installEventFilter(this);
    Label->setEnabled(Buddy->isEnabled());
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::EnabledChange && FLabel != nullptr)
      FLabel->setEnabled(static_cast<QWidget*>(Watched)->isEnabled());
    // The buddy still has to handle the change itself, so the event is passed on.
    return false;
  }

 private:
  QPointer<QLabel> FLabel;
};

}  // namespace

void LabelsFollowBuddies(QWidget* Window) {
  for (QLabel* Label : Window->findChildren<QLabel*>())
    if (QWidget* Buddy = Label->buddy(); Buddy != nullptr && Label->findChild<TBuddyWatch*>() == nullptr)
      new TBuddyWatch(Label, Buddy);
}

}  // namespace ostrel
