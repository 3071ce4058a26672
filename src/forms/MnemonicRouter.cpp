/*
 * Lets Alt with a letter or digit reach a control on a tab page that is not current. The filter
 * narrows the application's key presses to those of one window, HiddenOwner finds the control with
 * that mnemonic, and PagesToShow lists the pages to turn to on the way. A press without such an
 * owner is swallowed if its receiver takes text and passed on otherwise.
 */
#include "forms/MnemonicRouter.h"

#include <vector>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

namespace ostrel {

namespace {

// The page of a page control that W stands on, outermost last; empty when something else
// than a page not shown hides W.
bool PagesToShow(QWidget* W, QWidget* Window, std::vector<std::pair<QTabWidget*, QWidget*>>& Pages) {
  for (QWidget* P = W; P != nullptr && P != Window; P = P->parentWidget()) {
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab control is a page's
    // grandparent.
    auto* Stack = qobject_cast<QStackedWidget*>(P->parentWidget());
    auto* Tabs = Stack != nullptr ? qobject_cast<QTabWidget*>(Stack->parentWidget()) : nullptr;
    if (Tabs != nullptr && Tabs->indexOf(P) >= 0) {
      if (!Tabs->isTabEnabled(Tabs->indexOf(P))) return false;
      if (Tabs->currentWidget() != P) Pages.emplace_back(Tabs, P);
      // The stack hides a page that is not current, so the hidden test below must not see it.
      continue;
    }
    if (P->isHidden()) return false;
  }
  return true;
}

// Climbs from a scroll area's child, such as its viewport, to the area, so the inside of a
// QTextEdit counts as text too.
bool TakesText(QObject* W) {
  if (auto* Combo = qobject_cast<QComboBox*>(W)) return Combo->isEditable();
  return qobject_cast<QLineEdit*>(W) != nullptr || qobject_cast<QPlainTextEdit*>(W) != nullptr ||
         qobject_cast<QTextEdit*>(W) != nullptr || qobject_cast<QAbstractSpinBox*>(W) != nullptr ||
         (W->parent() != nullptr && qobject_cast<QAbstractScrollArea*>(W->parent()) != nullptr &&
          TakesText(W->parent()));
}

}  // namespace

TMnemonicRouter::TMnemonicRouter(QWidget* Window) : QObject(Window), FWindow(Window) {
  // Key presses go to the focused control, so a filter on the window alone would miss those the
  // control consumes.
  qApp->installEventFilter(this);
}

QWidget* TMnemonicRouter::HiddenOwner(int Key) const {
  if (FWindow == nullptr) return nullptr;
  const QKeySequence Wanted(Qt::ALT | Key);
  for (QWidget* W : FWindow->findChildren<QWidget*>()) {
    QWidget* Target = nullptr;
    if (auto* Label = qobject_cast<QLabel*>(W); Label != nullptr && Label->buddy() != nullptr) {
      if (QKeySequence::mnemonic(Label->text()) == Wanted) Target = Label->buddy();
    } else if (auto* Button = qobject_cast<QAbstractButton*>(W)) {
      if (QKeySequence::mnemonic(Button->text()) == Wanted) Target = Button;
    }
    if (Target == nullptr || Target->isVisibleTo(FWindow) || !Target->isEnabled()) continue;
    std::vector<std::pair<QTabWidget*, QWidget*>> Pages;
    if (PagesToShow(Target, FWindow, Pages) && !Pages.empty()) return Target;
  }
  return nullptr;
}

bool TMnemonicRouter::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::KeyPress || FWindow == nullptr) return false;
  auto* W = qobject_cast<QWidget*>(Watched);
  if (W == nullptr || W->window() != FWindow) return false;
  auto* Key = static_cast<QKeyEvent*>(Event);
  // Shift and the keypad flag make no difference, but Ctrl or Meta held with Alt lets the press
  // through untouched.
  const Qt::KeyboardModifiers Modifiers = Key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  const bool Letter = (Key->key() >= Qt::Key_A && Key->key() <= Qt::Key_Z) ||
                      (Key->key() >= Qt::Key_0 && Key->key() <= Qt::Key_9);
  if (Modifiers != Qt::AltModifier || !Letter) return false;
  if (QWidget* Target = HiddenOwner(Key->key())) {
    std::vector<std::pair<QTabWidget*, QWidget*>> Pages;
    PagesToShow(Target, FWindow, Pages);
    // The pages were collected from the inside out, so walking backwards opens the outer one
    // first.
    for (auto It = Pages.rbegin(); It != Pages.rend(); ++It) It->first->setCurrentWidget(It->second);
    Target->setFocus(Qt::ShortcutFocusReason);
    // A button does what its letter says, as it would on a page shown.
    if (auto* Button = qobject_cast<QAbstractButton*>(Target)) Button->animateClick();
    return true;
  }
  // Alt+letter is never text.
  return TakesText(W);
}

}  // namespace ostrel
