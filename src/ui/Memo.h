#pragma once
// The multi-line memo, whose typed line breaks are always new lines.
#include <QPlainTextEdit>

namespace ostrel {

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
