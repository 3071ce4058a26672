/*
 * Moves and resizes child widgets when their parent changes size. The first SetAnchors call under
 * a parent installs one event filter there, owned by the parent and found again by its object
 * name; later calls add entries to it. Each resize is worked out from the recorded design
 * geometry, not from the current one, so clamping and rounding never add up.
 */
#include "ui/Anchors.h"

#include <QEvent>
#include <QPointer>
#include <vector>

namespace ostrel {

namespace {

class TAnchorFilter : public QObject {
 public:
  explicit TAnchorFilter(QWidget* Parent) : QObject(Parent), FParent(Parent) {
    setObjectName(QStringLiteral("ostrel_anchors"));
    Parent->installEventFilter(this);
  }

  void Add(QWidget* Control, TAnchors Anchors) {
    FEntries.push_back({Control, Anchors, Control->geometry(), FParent->size()});
  }

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == FParent && Event->type() == QEvent::Resize) Apply();
    return false;
  }

 private:
  struct TEntry {
    QPointer<QWidget> Control;
    TAnchors Anchors;
    QRect Design;
    QSize DesignParent;
  };

  // With a parent grown from 400 to 500, a control at 300 of width 80 goes to 400 when anchored
  // High only, and widens to 180 when anchored on both sides.
  static void Axis(bool Low, bool High, int Delta, int& Pos, int& Size) {
    if (Low && High) Size += Delta;
    else if (High) Pos += Delta;
  }

  void Apply() {
    const QSize Now = FParent->size();
    for (const TEntry& E : FEntries) {
      // The QPointer turns null when the control is deleted, so its entry is passed over.
      if (E.Control == nullptr) continue;
      int X = E.Design.x(), Y = E.Design.y(), W = E.Design.width(), H = E.Design.height();
      Axis(E.Anchors & akLeft, E.Anchors & akRight, Now.width() - E.DesignParent.width(), X, W);
      Axis(E.Anchors & akTop, E.Anchors & akBottom, Now.height() - E.DesignParent.height(), Y, H);
      E.Control->setGeometry(X, Y, std::max(0, W), std::max(0, H));
    }
  }

  QWidget* FParent;
  std::vector<TEntry> FEntries;
};

}  // namespace

void SetAnchors(QWidget* Control, TAnchors Anchors) {
  QWidget* Parent = Control->parentWidget();
  if (Parent == nullptr) return;
  auto* Filter = Parent->findChild<TAnchorFilter*>(QStringLiteral("ostrel_anchors"), Qt::FindDirectChildrenOnly);
  if (Filter == nullptr) Filter = new TAnchorFilter(Parent);
  Filter->Add(Control, Anchors);
}

}  // namespace ostrel
