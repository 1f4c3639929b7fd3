// The program page: play mode, insert flag, border direction and colour, and the play-time
// restriction by dates, weekdays and periods. Each control writes into the selected program at once.
#include <QKeyEvent>
#include <QLabel>

#include "app/base/guarded.h"
#include "app/dialogs/smalldialogs.h"
#include "app/main/mainhelpers.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "controls/composite/datetimepicker.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/spinedit.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/screen/border.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/base/datetime.h"
#include "platform/base/errors.h"
#include "platform/system/dmservices.h"

namespace tavrino {
namespace {

// Checked against the rows already in the list, before the time dialog opens: with 9 rows one more
// can be added, with 10 the add throws.
constexpr int kMaxPeriods = 10;

// Swallows Backspace and Delete: a play value changes by typing over it or by the spin buttons.
class TNoEraseKeys : public QObject {
 public:
  // The watched field becomes the filter's parent, so Qt deletes the filter together with the
  // field and no pointer to it has to be kept.
  explicit TNoEraseKeys(QWidget* Target) : QObject(Target) { Target->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(Event)->key();
      // Returning true ends the event here, so the field never sees the key press; other keys go
      // on to the base class.
      if (key == Qt::Key_Backspace || key == Qt::Key_Delete) return true;
    }
    return QObject::eventFilter(Watched, Event);
  }
};

}  // namespace

// Needs the page's controls to exist already. It should run once: a second run would connect
// textChanged twice and write every typed value twice. textChanged also fires when code changes
// the text, which is why the handlers test IsLoading themselves.
void TfmMain::InitProgramPage() {
  // Turns a handler without parameters into the callback the controls expect, dropping the sender
  // and running it through RunGuarded.
  const auto guarded = [this](void (TfmMain::*Handler)()) {
    return [this, Handler](QObject*) { RunGuarded([&] { (this->*Handler)(); }); };
  };
  RzRadioButton1->OnClick = guarded(&TfmMain::RzRadioButton1Click);
  RzRadioButton2->OnClick = guarded(&TfmMain::RzRadioButton2Click);
  connect(RzSpinEdit1, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { RzSpinEdit1Change(); }); });
  connect(RzSpinEdit2, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { RzSpinEdit2Change(); }); });
  new TNoEraseKeys(RzSpinEdit1);
  new TNoEraseKeys(RzSpinEdit2);
  RzCheckBox5->OnClick = guarded(&TfmMain::RzCheckBox5Click);
  edtDirect->OnChange = guarded(&TfmMain::edtDirectChange);
  edtBorderColor->OnChange = guarded(&TfmMain::edtBorderColorChange);
  rzcbEnableTime->OnClick = guarded(&TfmMain::rzcbEnableTimeClick);
  dtBegin->OnChange = guarded(&TfmMain::dtBeginChange);
  dtEnd->OnChange = guarded(&TfmMain::dtEndChange);
  // One handler serves all seven boxes, since it rewrites the whole week string whichever box was
  // clicked.
  for (rz::TRzCheckBox* box : rzcbWeek) box->OnClick = guarded(&TfmMain::rzcbWeek1Click);
  rzbtAddPeriod->OnClick = guarded(&TfmMain::rzbtAddPeriodClick);
  RzButton1->OnClick = guarded(&TfmMain::RzButton1Click);
}

// Gives an empty node when nothing is selected or the selection is not on tree level 1. Callers
// must test the result before writing.
IFreeNode TfmMain::SelectedProgram() const {
  rz::TTreeNode* node = TreeView1->Selected();
  return node && node->Level() == 1 ? GetProgramXML(node) : IFreeNode();
}

// Eight characters: a fixed leading 1, then one flag per box, so box k lands at position k + 1.
// With only the first and third boxes ticked the result is "11010000".
QString TfmMain::GetWeekString() const {
  QString week = QStringLiteral("10000000");
  for (int k = 0; k < 7; ++k)
    if (rzcbWeek[k]->Checked()) week[k + 1] = u'1';
  return week;
}

// A string that fails the check ticks all seven days. The validity test comes first in the
// condition, so a string that is too short is never indexed.
void TfmMain::SetWeekChecks(const QString& Week) {
  const bool valid = IsValidWeekString(Week);
  for (int k = 0; k < 7; ++k) rzcbWeek[k]->SetChecked(!valid || Week.at(k + 1) == u'1');
}

// The fields are switched before the IsLoading test, so filling the page from a document also
// leaves the right one enabled; only the writes are skipped then.
void TfmMain::RzRadioButton1Click() {
  RzSpinEdit1->setEnabled(true);
  RzSpinEdit2->setEnabled(false);
  if (IsLoading) return;
  const IFreeNode program = SelectedProgram();
  if (!program) return;
  program->SetAttribute(dockey::PlayMode, QStringLiteral("0"));
  RzSpinEdit1->SetValue(1);
  // Called directly because setting 1 in a field that already shows 1 emits no textChanged.
  // Without it a program coming from the other mode could keep its 30 under mode "0".
  RzSpinEdit1Change();
}

// Mirror of the first mode, with 30 as the starting value and the same direct call to store it.
void TfmMain::RzRadioButton2Click() {
  RzSpinEdit2->setEnabled(true);
  RzSpinEdit1->setEnabled(false);
  if (IsLoading) return;
  const IFreeNode program = SelectedProgram();
  if (!program) return;
  program->SetAttribute(dockey::PlayMode, QStringLiteral("1"));
  RzSpinEdit2->SetValue(30);
  RzSpinEdit2Change();
}

// Both spin fields write the same PlayModeValue attribute, so a field writes only while its own
// radio button is checked. If no value comes back from KeptTypedValue, the stored one stays.
void TfmMain::RzSpinEdit1Change() {
  if (IsLoading || !RzRadioButton1->Checked()) return;
  const std::optional<int> value = KeptTypedValue(RzSpinEdit1);
  if (!value) return;
  if (const IFreeNode program = SelectedProgram()) program->SetAttribute(dockey::PlayModeValue, QString::number(*value));
}

void TfmMain::RzSpinEdit2Change() {
  if (IsLoading || !RzRadioButton2->Checked()) return;
  const std::optional<int> value = KeptTypedValue(RzSpinEdit2);
  if (!value) return;
  if (const IFreeNode program = SelectedProgram()) program->SetAttribute(dockey::PlayModeValue, QString::number(*value));
}

void TfmMain::RzCheckBox5Click() {
  if (IsLoading) return;
  if (const IFreeNode program = SelectedProgram())
    program->SetAttribute(dockey::IsInsert, RzCheckBox5->Checked() ? QStringLiteral("True") : QStringLiteral("False"));
}

// The document is written first and holds the setting; the design screen is updated only if one
// exists for the selected node, and then redrawn at once.
void TfmMain::edtDirectChange() {
  if (IsLoading) return;
  const IFreeNode program = SelectedProgram();
  if (!program) return;
  const int value = GetComboValue(edtDirect);
  program->SetAttribute(dockey::BorderDirect, QString::number(value));
  if (TfmScreenDesign* design = DesignOf(TreeView1->Selected())) {
    design->LEDScreen1->LEDBorder().SetBorderDirect(TLEDBorderDirect(value));
    design->LEDScreen1->Refresh();
  }
}

void TfmMain::edtBorderColorChange() {
  if (IsLoading) return;
  const IFreeNode program = SelectedProgram();
  if (!program) return;
  const int value = GetComboValue(edtBorderColor);
  program->SetAttribute(dockey::BorderColor, QString::number(value));
  if (TfmScreenDesign* design = DesignOf(TreeView1->Selected())) {
    design->LEDScreen1->LEDBorder().SetBorderColor(value);
    design->LEDScreen1->Refresh();
  }
}

// Enabling and colours follow the box even while loading, so a page being filled looks right; only
// the document write waits for IsLoading to be off.
void TfmMain::rzcbEnableTimeClick() {
  const bool enabled = rzcbEnableTime->Checked();
  pnl1->setEnabled(enabled);
  const QColor colour = palette().color(enabled ? QPalette::Base : QPalette::Button);
  for (QWidget* w : std::initializer_list<QWidget*>{dtBegin, dtEnd, rzbtAddPeriod, RzButton1, rzlistbox1}) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
  }
  for (rz::TRzCheckBox* box : rzcbWeek) box->SetColor(enabled ? clWindow : clBtnFace);
  for (QLabel* label : {Label18, Label19, Label20, Label21}) {
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
    // A QLabel does not paint its own background by default, so the Window colour set above would
    // not show without this.
    label->setAutoFillBackground(true);
  }
  if (IsLoading) return;
  if (const IFreeNode program = SelectedProgram())
    program->SetAttribute(dockey::EnablePlayTime, enabled ? QStringLiteral("True") : QStringLiteral("False"));
}

// Only the date is stored, as in 2024-03-05; the time part of the picker's value is dropped.
void TfmMain::dtBeginChange() {
  if (IsLoading) return;
  if (const IFreeNode program = SelectedProgram())
    program->SetAttribute(dockey::FromDate, FromDateTime(dtBegin->Date()).date().toString(QStringLiteral("yyyy-MM-dd")));
}

void TfmMain::dtEndChange() {
  if (IsLoading) return;
  if (const IFreeNode program = SelectedProgram())
    program->SetAttribute(dockey::ToDate, FromDateTime(dtEnd->Date()).date().toString(QStringLiteral("yyyy-MM-dd")));
}

void TfmMain::rzcbWeek1Click() {
  if (IsLoading) return;
  if (const IFreeNode program = SelectedProgram()) program->SetAttribute(dockey::Weeks, GetWeekString());
}

// Rows joined by commas in list order, for example "8:00-12:00,13:30-18:00"; an empty list gives
// an empty string.
QString TfmMain::PeriodListText() const {
  QStringList items;
  for (int i = 0; i < rzlistbox1->Count(); ++i) items << rzlistbox1->Item(i);
  return items.join(u',');
}

void TfmMain::rzbtAddPeriodClick() {
  if (rzlistbox1->Count() >= kMaxPeriods) throw Exception(LangText(QStringLiteral("提示框/添加10个时间段")));
  // Built on first use, then kept for later clicks and owned by the main window.
  if (!fmSelectTime) fmSelectTime = new TfmSelectTime(this);
  // Right edge on the list's right edge, bottom on its top.
  const QPoint topRight = rzlistbox1->mapToGlobal(QPoint(rzlistbox1->width(), 0));
  // With the list's top right corner at (900, 500) and a dialog of 300 by 200, the dialog goes to
  // (600, 300).
  fmSelectTime->move(topRight.x() - fmSelectTime->width(), topRight.y() - fmSelectTime->height());
  if (ShowDialog(fmSelectTime) != QDialog::Accepted) return;
  rzlistbox1->Add(fmSelectTime->Begin().toString(QStringLiteral("H:mm")) + u'-' +
                  fmSelectTime->End().toString(QStringLiteral("H:mm")));
  if (IsLoading) return;
  if (const IFreeNode program = SelectedProgram()) program->SetAttribute(dockey::Periods, PeriodListText());
}

// With no row selected the index is negative and nothing happens. Otherwise the whole Periods text
// is rebuilt from the remaining rows, so removing the last one stores an empty string.
void TfmMain::RzButton1Click() {
  const int index = rzlistbox1->ItemIndex();
  if (index < 0) return;
  rzlistbox1->Delete(index);
  if (IsLoading) return;
  if (const IFreeNode program = SelectedProgram()) program->SetAttribute(dockey::Periods, PeriodListText());
}

}  // namespace tavrino
