#pragma once
#include <QLabel>
#include <QWidget>

#include <QTime>

#include "app/base/guarded.h"
#include "controls/composite/datetimepicker.h"
#include "controls/composite/datetimeutils.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/widgets/combobox.h"

namespace tavrino {

// A named control placed at fixed pixels, as the device forms lay out their controls.
template <typename Control>
Control* MakeControl(QWidget* Parent, const char* Name, int X, int Y, int W, int H) {
  auto* c = new Control(Parent);
  c->setObjectName(QLatin1String(Name));
  c->setGeometry(X, Y, W, H);
  return c;
}

inline QLabel* MakeLabel(QWidget* Parent, const char* Name, int X, int Y, int W = 90) {
  return MakeControl<QLabel>(Parent, Name, X, Y, W, 20);
}

// An event handler of a control that runs Action through the forms' error guard.
template <typename Action>
auto Guarded(Action A) {
  return [A](QObject*) { RunGuarded(A); };
}

// A page of a page control whose tabs stay hidden: the form shows one page at a time itself.
inline rz::TRzTabSheet* AddHiddenTabPage(rz::TRzPageControl* Control, const char* Name) {
  auto* p = new rz::TRzTabSheet;
  p->setObjectName(QLatin1String(Name));
  p->SetPageControl(Control);
  p->SetTabVisible(false);
  return p;
}

// Shows a time of day in a picker as the program does: no change event.
inline void SetPickerTime(rz::TRzDateTimePicker* Picker, const QTime& Time) {
  Picker->SetTime(rz::EncodeTime(Time.hour(), Time.minute(), Time.second(), 0));
}

// The serial speeds the card runs at.
inline void AddBaudRates(rz::TRzComboBox* Combo) {
  Combo->Add(QStringLiteral("57600"));
  Combo->Add(QStringLiteral("9600"));
}

}  // namespace tavrino
