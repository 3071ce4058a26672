#pragma once
// The text controls: a single-line edit that holds one line, and a multi-line memo whose
// typed line breaks are always new lines.
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ostrel {

// Carriage returns and line feeds never enter the text, however it arrives (typing, paste,
// drop or setText), as in the platform's native single-line edits: a pasted "salt\r\n"
// leaves "salt".
class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* Parent = nullptr);
};

// Shift+Enter starts a new line like Enter. (Qt would put a line separator, U+2028, into
// the line instead: shown as a break, but one line of the list.)
class TMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TMemo(QWidget* Parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
};

}  // namespace ostrel
