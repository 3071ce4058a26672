#pragma once
// The class library's controls under their designed names. Where Qt already is the control,
// the name is an alias; the text controls, the report list view and the memo's line list are
// our own (Edit.h, Memo.h, ListView.h, MemoStrings.h).
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include "ui/Edit.h"
#include "ui/Memo.h"

namespace ostrel {

using TControl = QWidget;
using TWinControl = QWidget;
using TForm = QWidget;
using TLabel = QLabel;
using TButton = QPushButton;
using TCheckBox = QCheckBox;
using TRadioButton = QRadioButton;
// A drop-down list is a non-editable combo box; the other styles are editable.
using TComboBox = QComboBox;
using TPageControl = QTabWidget;
using TTabSheet = QWidget;
using TUpDown = QSpinBox;
using TDateTimePicker = QDateTimeEdit;
// A check list box is a list widget whose items are checkable.
using TCheckListBox = QListWidget;
using TProgressBar = QProgressBar;
// A picture control is a label showing a pixmap.
using TImage = QLabel;
using TTimer = QTimer;
using TAction = QAction;

// A combo box in the drop-down-list style: one of its items or none, no free typing.
inline bool IsDropDownList(const TComboBox* ComboBox) { return !ComboBox->isEditable(); }

}  // namespace ostrel
