#pragma once
// The main window's controls are made alike, the Table page's as the rest: named, captioned,
// in rows measured from the font.
#include <initializer_list>

#include <QHBoxLayout>
#include <QString>

#include "ui/Controls.h"
#include "ui/QtString.h"

namespace ostrel {

template <typename T>
T* Make(QWidget* Parent, const char* Name) {
  auto* W = new T(Parent);
  W->setObjectName(QString::fromLatin1(Name));
  return W;
}

inline TLabel* MakeLabel(QWidget* Parent, const char* Name, const char16_t* Caption) {
  auto* L = Make<TLabel>(Parent, Name);
  L->setText(ToQString(Caption));
  return L;
}

inline TButton* MakeButton(QWidget* Parent, const char* Name, const char16_t* Caption) {
  auto* B = Make<TButton>(Parent, Name);
  B->setText(ToQString(Caption));
  // Enter presses a focused button, as Space does (Qt does so by default only in dialogs).
  B->setAutoDefault(true);
  return B;
}

inline TComboBox* MakeCombo(QWidget* Parent, const char* Name, std::initializer_list<const char16_t*> Items) {
  auto* C = Make<TComboBox>(Parent, Name);
  C->setEditable(false);
  // As wide as its widest entry, also when the font changes later.
  C->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  for (const char16_t* Item : Items) C->addItem(ToQString(Item));
  C->setCurrentIndex(0);
  return C;
}

template <typename T>
T* MakeCheck(QWidget* Parent, const char* Name, const char16_t* Caption) {
  auto* C = Make<T>(Parent, Name);
  C->setText(ToQString(Caption));
  return C;
}

// A row of controls from the left, after Indent pixels; a nullptr takes the spare width.
inline QHBoxLayout* Row(std::initializer_list<QWidget*> Widgets, int Indent = 0) {
  auto* L = new QHBoxLayout;
  if (Indent > 0) L->addSpacing(Indent);
  for (QWidget* W : Widgets) {
    if (W != nullptr) L->addWidget(W);
    else L->addStretch(1);
  }
  return L;
}

}  // namespace ostrel
