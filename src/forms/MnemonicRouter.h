#pragma once
// Alt+letter within one window, once Qt's own mnemonics had their turn: a letter that belongs
// to a control on a page not shown turns to that page and goes to the control; a letter that
// belongs to nothing is dropped, so that it never becomes text in the focused box.
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ostrel {

class TMnemonicRouter : public QObject {
 public:
  // Watches the key presses of Window's controls; lives as Window's child.
  explicit TMnemonicRouter(QWidget* Window);

  // The control Alt+Key belongs to on a page not shown (a label's buddy, or a button), or
  // nullptr. Controls that are disabled, or hidden for another reason than their page, count not.
  QWidget* HiddenOwner(int Key) const;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QPointer<QWidget> FWindow;
};

}  // namespace ostrel
