#pragma once
// Connects a control's designed event to a handler, fired as the original platform fires
// it, always inside the exception guard:
//  - a button's or label's click: a user's click;
//  - a check box's click: every change of its checked state, also by code;
//  - a radio button's click: whenever it becomes checked, also by code;
//  - a combo box's click: a user's choice, and when control persistence calls it;
//  - a memo's change: every change of its text (once at the end of a bulk update).
#include <functional>

#include <QObject>

#include "ui/Controls.h"

namespace ostrel {

using TWidgetEvent = std::function<void(QObject* Sender)>;

void SetOnClick(TButton* Button, TWidgetEvent Handler);
void SetOnClick(TCheckBox* CheckBox, TWidgetEvent Handler);
void SetOnClick(TRadioButton* RadioButton, TWidgetEvent Handler);
void SetOnClick(TComboBox* ComboBox, TWidgetEvent Handler);
// A label has no click signal; a mouse release inside it counts as a click.
void SetOnClick(TLabel* Label, TWidgetEvent Handler);
void SetOnChange(TMemo* Memo, TWidgetEvent Handler);

// The click handler recorded for a control by SetOnClick, or an empty function.
TWidgetEvent GetOnClick(QObject* Control);

}  // namespace ostrel
