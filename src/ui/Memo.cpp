#include "ui/Memo.h"

#include <QKeyEvent>

namespace ostrel {

TMemo::TMemo(QWidget* Parent) : QPlainTextEdit(Parent) {}

void TMemo::keyPressEvent(QKeyEvent* Event) {
  if (Event->matches(QKeySequence::InsertLineSeparator)) {
    QKeyEvent Plain(Event->type(), Event->key(), Event->modifiers() & ~Qt::ShiftModifier, Event->text(),
                    Event->isAutoRepeat(), static_cast<quint16>(Event->count()));
    QPlainTextEdit::keyPressEvent(&Plain);
    Event->setAccepted(Plain.isAccepted());
    return;
  }
  QPlainTextEdit::keyPressEvent(Event);
}

}  // namespace ostrel
