#pragma once
#include <QLabel>
#include <QWidget>

#include <QTime>

#include "app/base/guarded.h"
#include "controls/composite/datetimepicker.h"
#include "controls/composite/checktree.h"
#include "controls/composite/datetimeutils.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/trackbar.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/radiobutton.h"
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

template <typename Control>
Control* MakeControl(QWidget* Parent, const char* Name, const QRect& Geometry) {
  return MakeControl<Control>(Parent, Name, Geometry.x(), Geometry.y(), Geometry.width(), Geometry.height());
}

// A label sized to its caption.
inline QLabel* MakeCaption(QWidget* Parent, const char* Name, const QString& Caption, int X, int Y) {
  auto* l = new QLabel(Caption, Parent);
  l->setObjectName(QLatin1String(Name));
  l->move(X, Y);
  return l;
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

// A check tree of programs or cards as the forms place them: indented by 19 pixels; a program tree
// also stands out in a light cream with a flat frame.
inline rz::TRzCheckTree* MakeCheckTree(QWidget* Parent, const char* Name, int X, int Y, int W, int H,
                                       bool Programs) {
  auto* t = MakeControl<rz::TRzCheckTree>(Parent, Name, X, Y, W, H);
  t->SetIndent(19);
  if (Programs) {
    t->SetColor(0xF7F5EE);
    t->SetFrameVisible(true);
  }
  return t;
}

// Shows a time of day in a picker as the program does: no change event.
inline void SetPickerTime(rz::TRzDateTimePicker* Picker, const QTime& Time) {
  Picker->SetTime(rz::EncodeTime(Time.hour(), Time.minute(), Time.second(), 0));
}

// The forms' sliders: a box thumb over a bare track, the track near the top edge so that the whole thumb
// shows in a bar 26 to 30 pixels across.
inline void StyleSlider(rz::TRzTrackBar* Bar) {
  Bar->SetThumbStyle(rz::tsXPBox);
  Bar->SetShowTicks(false);
  Bar->SetTrackOffset(10);
}

// Each sets the control and runs its handler once, also when it already stood there: a form filled
// from a document goes through the same handlers as the user's changes.
inline void SetLevel(rz::TRzTrackBar* Bar, int Value) {
  if (Value == Bar->Position()) {
    if (Bar->OnChange) Bar->OnChange(Bar);
  } else {
    Bar->SetPosition(Value);
  }
}

inline void Choose(rz::TRzRadioButton* Button) {
  if (Button->Checked())
    Button->Click();
  else
    Button->SetChecked(true);
}

inline void SetBox(rz::TRzCheckBox* Box, bool Value) {
  if (Box->Checked() == Value)
    Box->Click();
  else
    Box->SetChecked(Value);
}

// The serial speeds the card runs at.
inline void AddBaudRates(rz::TRzComboBox* Combo) {
  Combo->Add(QStringLiteral("57600"));
  Combo->Add(QStringLiteral("9600"));
}

}  // namespace tavrino
