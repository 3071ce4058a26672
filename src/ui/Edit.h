#pragma once
// The single-line edit: it holds one line, however its text arrives.
#include <QLineEdit>

namespace ostrel {

// Carriage returns and line feeds never enter the text, however it arrives (typing, paste,
// drop or setText), as in the platform's native single-line edits: a pasted "salt\r\n"
// leaves "salt".
class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* Parent = nullptr);
};

}  // namespace ostrel
