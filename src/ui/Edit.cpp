#include "ui/Edit.h"

#include <QValidator>

namespace ostrel {

namespace {

// Takes the line breaks out of every text the edit is given; the cursor keeps its place.
class TSingleLineValidator : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& Input, int& Pos) const override {
    const int Cursor = Pos;
    qsizetype Kept = 0;
    for (qsizetype i = 0; i < Input.size(); ++i) {
      const QChar C = Input.at(i);
      if (C == u'\r' || C == u'\n') {
        if (i < Cursor) --Pos;
        continue;
      }
      if (Kept != i) Input[Kept] = C;
      ++Kept;
    }
    Input.truncate(Kept);
    return Acceptable;
  }
};

}  // namespace

TEdit::TEdit(QWidget* Parent) : QLineEdit(Parent) { setValidator(new TSingleLineValidator(this)); }

}  // namespace ostrel
