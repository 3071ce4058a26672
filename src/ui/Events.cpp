/*
 * Connects one handler type, taking the sender, to the differing signals of Qt controls, with
 * Guarded around each call. SetOnClick first stores the handler in a named child object of the
 * control through Record, and GetOnClick reads it back from there. Labels have no click signal
 * here, so an event filter stands in for one.
 */
#include "ui/Events.h"

#include <QEvent>
#include <QMouseEvent>

#include "ui/Guard.h"

namespace ostrel {

namespace {

// Keeps the click handler with its control, so that others (control persistence) can call it.
class TClickHandlerHolder : public QObject {
 public:
  TClickHandlerHolder(QObject* Control, TWidgetEvent Handler) : QObject(Control), FHandler(std::move(Handler)) {
    setObjectName(QStringLiteral("ostrel_click_handler"));
  }
  const TWidgetEvent& Handler() const { return FHandler; }

 private:
  TWidgetEvent FHandler;
};

TWidgetEvent Record(QObject* Control, TWidgetEvent Handler) {
  // Keeps a single holder per control, so GetOnClick finds the latest handler. Deleting null on
  // the first call does nothing.
  delete Control->findChild<TClickHandlerHolder*>(QStringLiteral("ostrel_click_handler"),
                                                  Qt::FindDirectChildrenOnly);
  new TClickHandlerHolder(Control, Handler);
  return Handler;
}

class TLabelClickFilter : public QObject {
 public:
  TLabelClickFilter(TLabel* Label, TWidgetEvent Handler) : QObject(Label), FHandler(std::move(Handler)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::MouseButtonRelease) {
      auto* Mouse = static_cast<QMouseEvent*>(Event);
      auto* Label = static_cast<QWidget*>(Watched);
      // Counts as a click only if the left button is let go inside the label; dragging off before
      // the release cancels it.
      if (Mouse->button() == Qt::LeftButton && Label->rect().contains(Mouse->position().toPoint()))
        Guarded(FHandler)(Watched);
    }
    return false;
  }

 private:
  TWidgetEvent FHandler;
};

}  // namespace

TWidgetEvent GetOnClick(QObject* Control) {
  auto* Holder =
      Control->findChild<TClickHandlerHolder*>(QStringLiteral("ostrel_click_handler"), Qt::FindDirectChildrenOnly);
  return Holder != nullptr ? Holder->Handler() : TWidgetEvent();
}

void SetOnClick(TButton* Button, TWidgetEvent Handler) {
  auto H = Record(Button, std::move(Handler));
  // The button is also the context object, so the connection ends with it and the captured pointer
  // is not used afterwards.
  QObject::connect(Button, &QPushButton::clicked, Button, Guarded([Button, H](bool) { H(Button); }));
}

void SetOnClick(TCheckBox* CheckBox, TWidgetEvent Handler) {
  auto H = Record(CheckBox, std::move(Handler));
  // The toggled signal also fires when code changes the state, so the handler runs then too.
  QObject::connect(CheckBox, &QCheckBox::toggled, CheckBox, Guarded([CheckBox, H](bool) { H(CheckBox); }));
}

void SetOnClick(TRadioButton* RadioButton, TWidgetEvent Handler) {
  auto H = Record(RadioButton, std::move(Handler));
  QObject::connect(RadioButton, &QRadioButton::toggled, RadioButton, Guarded([RadioButton, H](bool Checked) {
                     // Switching within a group toggles two buttons, one off and one on; only the
                     // newly checked one calls its handler.
                     if (Checked) H(RadioButton);
                   }));
}

void SetOnClick(TComboBox* ComboBox, TWidgetEvent Handler) {
  auto H = Record(ComboBox, std::move(Handler));
  // The activated signal comes from a choice by the user, even of the same item, and not from
  // setting the index in code.
  QObject::connect(ComboBox, &QComboBox::activated, ComboBox, Guarded([ComboBox, H](int) { H(ComboBox); }));
}

void SetOnClick(TLabel* Label, TWidgetEvent Handler) {
  auto H = Record(Label, std::move(Handler));
  Label->installEventFilter(new TLabelClickFilter(Label, H));
}

void SetOnChange(TMemo* Memo, TWidgetEvent Handler) {
  // Not recorded, so GetOnClick does not return this handler.
  QObject::connect(Memo, &QPlainTextEdit::textChanged, Memo, Guarded([Memo, H = std::move(Handler)] { H(Memo); }));
}

}  // namespace ostrel
