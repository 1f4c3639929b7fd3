/*
 * Runs the brightness dialog as a view on one screen's node FN: the constructor builds the
 * controls and wires their handlers, and the handlers write mode, levels and times to the node
 * through SetAttr. FN has to be set before InitData, which first shows the four periods under
 * FShowingPeriods so that this step stores nothing, then ticks the stored mode. Reading the card
 * passes its values on through the same handlers, so display and node change together. Setting the
 * card takes its values from the node, not from the controls.
 */
#include "app/device/lightset.h"

#include <QLabel>
#include <QScopedValueRollback>

#include "app/base/followlanguage.h"
#include "app/device/formbuild.h"
#include "controls/composite/datetimepicker.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/trackbar.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/radiobutton.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "protocol/base/datetimeparse.h"
#include "protocol/base/waitctrl.h"
#include "protocol/connection/dm.h"
#include "protocol/content/itemsettings.h"
#include "protocol/send/udiskexport.h"

namespace tavrino {
namespace {

// The card's levels, as the screen page offers them: a level 0 chosen there shows as 0 here instead of being
// raised to the lowest level the slider could show and stored so by merely opening the dialog.
constexpr int kMinLevel = 0, kMaxLevel = 15;
// Lies outside 0 to 15, so a stored level can tell an unused period from a dark one.
// PeriodCheckBoxClick writes it when a box is unticked, and RzButton4Click unticks the box of a
// period whose level from the card is 255.
const QString kUnusedLevel = QStringLiteral("255");

// The range is set before the position, so that 15 already lies within it. No OnChange is attached
// yet, which is why the constructor itself writes the 15 into the labels beside the bars.
rz::TRzTrackBar* MakeLevelBar(QWidget* Parent, const char* Name, int X, int Y, int W) {
  auto* bar = MakeControl<rz::TRzTrackBar>(Parent, Name, X, Y, W, 30);
  StyleSlider(bar);
  bar->SetMin(kMinLevel);
  bar->SetMax(kMaxLevel);
  bar->SetPosition(kMaxLevel);
  return bar;
}

// Start times of periods 1 to 4, used for a fresh dialog and again by ShowPeriods where the node
// has no time attribute.
const QTime kDefaultTimes[] = {QTime(6, 30), QTime(10, 30), QTime(12, 30), QTime(17, 30)};

QTime StoredTime(const IFreeNode& Node, const QString& Name) {
  return StrToTimeByFormat(Node->GetAttribute(Name), QStringLiteral("H:mm:ss"));
}

}  // namespace

TfmLightSet::TfmLightSet(QWidget* parent) : TDeviceDialog(parent) {
  setObjectName(QStringLiteral("fmLightSet"));
  setWindowTitle(QStringLiteral("亮度设置"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFixedSize(430, 300);

  GroupBox1 = MakeControl<rz::TRzGroupBox>(this, "GroupBox1", 10, 8, 410, 50);
  RadioButton1 = MakeControl<rz::TRzRadioButton>(GroupBox1, "RadioButton1", 16, 22, 110, 20);
  RadioButton2 = MakeControl<rz::TRzRadioButton>(GroupBox1, "RadioButton2", 146, 22, 110, 20);
  RadioButton3 = MakeControl<rz::TRzRadioButton>(GroupBox1, "RadioButton3", 276, 22, 110, 20);

  PageControl2 = MakeControl<rz::TRzPageControl>(this, "PageControl2", 10, 64, 410, 186);
  tbDefault = AddHiddenTabPage(PageControl2, "tbDefault");
  tbAutoCalc = AddHiddenTabPage(PageControl2, "tbAutoCalc");
  tbCustoms = AddHiddenTabPage(PageControl2, "tbCustoms");

  Lb1 = MakeLabel(tbDefault, "Lb1", 20, 64, 30);
  RzTrackBar1 = MakeLevelBar(tbDefault, "RzTrackBar1", 52, 58, 260);
  Lb2 = MakeLabel(tbDefault, "Lb2", 316, 64, 30);
  lbTrackBar = MakeLabel(tbDefault, "lbTrackBar", 350, 64, 40);
  lbTrackBar->setText(QString::number(kMaxLevel));

  Label1 = MakeLabel(tbAutoCalc, "Label1", 20, 70, 370);
  Label1->setWordWrap(true);

  Lb3 = MakeLabel(tbCustoms, "Lb3", 180, 6, 30);
  Lb4 = MakeLabel(tbCustoms, "Lb4", 330, 6, 30);
  const char* boxNames[] = {"RzCheckBox1", "RzCheckBox2", "RzCheckBox3", "RzCheckBox7"};
  const char* timeNames[] = {"RzDateTimePicker1", "RzDateTimePicker2", "RzDateTimePicker3", "RzDateTimePicker6"};
  const char* barNames[] = {"RzTrackBar2", "RzTrackBar3", "RzTrackBar4", "RzTrackBar5"};
  const char* labelNames[] = {"Label2", "Label3", "Label7", "Label45"};
  for (int i = 0; i < 4; ++i) {
    // Rows are 36 apart: y is 28, 64, 100 and 136, so the last bar, 30 high, ends at 166 within
    // the 186 of the page control.
    const int y = 28 + i * 36;
    PeriodBoxes[i] = MakeControl<rz::TRzCheckBox>(tbCustoms, boxNames[i], 12, y + 4, 90, 20);
    PeriodTimes[i] = MakeControl<rz::TRzDateTimePicker>(tbCustoms, timeNames[i], 104, y + 2, 70, 22);
    PeriodTimes[i]->SetKind(rz::dtkTime);
    PeriodTimes[i]->SetFormat(QStringLiteral("HH:mm"));
    SetPickerTime(PeriodTimes[i], kDefaultTimes[i]);
    PeriodBars[i] = MakeLevelBar(tbCustoms, barNames[i], 180, y, 180);
    PeriodLabels[i] = MakeLabel(tbCustoms, labelNames[i], 368, y + 4, 30);
    PeriodLabels[i]->setText(QString::number(kMaxLevel));
    for (QWidget* w : std::initializer_list<QWidget*>{PeriodTimes[i], PeriodBars[i], PeriodLabels[i]})
      w->setEnabled(false);
  }

  RzButton4 = MakeControl<rz::TRzButton>(this, "RzButton4", 150, 262, 85, 27);
  RzButton3 = MakeControl<rz::TRzButton>(this, "RzButton3", 242, 262, 85, 27);
  Rzbtn1 = MakeControl<rz::TRzButton>(this, "Rzbtn1", 334, 262, 85, 27);

  // Handlers are attached only after all controls exist, because they reach across them:
  // RzTrackBar1Change, for one, writes to lbTrackBar, and the pointers have no value before they
  // are built.
  RadioButton1->OnClick = Guarded([this] { RadioButton1Click(); });
  RadioButton2->OnClick = Guarded([this] { RadioButton2Click(); });
  RadioButton3->OnClick = Guarded([this] { RadioButton3Click(); });
  RzTrackBar1->OnChange = Guarded([this] { RzTrackBar1Change(); });
  for (int i = 0; i < 4; ++i) {
    PeriodBoxes[i]->OnClick = Guarded([this, i] { PeriodCheckBoxClick(i); });
    PeriodBars[i]->OnChange = Guarded([this, i] { PeriodTrackBarChange(i); });
    PeriodTimes[i]->OnChange = Guarded([this, i] { PeriodTimeChange(i); });
  }
  RzButton4->OnClick = Guarded([this] { RzButton4Click(); });
  RzButton3->OnClick = Guarded([this] { RzButton3Click(); });
  Rzbtn1->OnClick = Guarded([this] { Rzbtn1Click(); });

  // FN is still empty here, so SetAttr drops whatever a handler would store for this initial
  // choice.
  RadioButton1->SetChecked(true);
  EventNotify1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

TfmLightSet::~TfmLightSet() = default;

void TfmLightSet::LoadLanguage() {
  const auto text = [](const char* Key) { return LangText(QStringLiteral("亮度设置界面/") + QString::fromUtf8(Key)); };
  setWindowTitle(text("标题"));
  RzButton4->SetCaption(text("读取按钮"));
  RzButton3->SetCaption(text("设置按钮"));
  GroupBox1->SetCaption(text("屏幕亮度"));
  RadioButton1->SetCaption(text("默认"));
  RadioButton2->SetCaption(text("自动调节"));
  RadioButton3->SetCaption(text("自定义"));
  Label1->setText(text("请确认"));
  const char* uses[] = {"使用1", "使用2", "使用3", "使用4"};
  for (int i = 0; i < 4; ++i) PeriodBoxes[i]->SetCaption(text(uses[i]));
  Lb1->setText(text("暗"));
  Lb3->setText(text("暗"));
  Lb2->setText(text("亮"));
  Lb4->setText(text("亮"));
  Rzbtn1->SetCaption(LangText(QStringLiteral("显示屏编辑界面/确定按钮")));
}

// The one place where this class writes to the node. Without a node the controls still work, but
// their changes are dropped.
void TfmLightSet::SetAttr(const QString& Name, const QString& Value) {
  if (FN) FN->SetAttribute(Name, Value);
}

void TfmLightSet::ShowLightPage(rz::TRzTabSheet* Page) {
  for (rz::TRzTabSheet* p : {tbDefault, tbAutoCalc, tbCustoms}) p->setVisible(p == Page);
  PageControl2->SetActivePage(Page);
}

// RzButton3Click finds the mode to send from the node, not from the radio buttons, so a page
// change without this write would send the former mode.
void TfmLightSet::SetMode(const QString& Word) { SetAttr(dockey::LightMode, Word); }

void TfmLightSet::RadioButton1Click() {
  ShowLightPage(tbDefault);
  SetMode(dockey::LightFix);
}

void TfmLightSet::RadioButton2Click() {
  ShowLightPage(tbAutoCalc);
  SetMode(dockey::LightAuto);
}

void TfmLightSet::RadioButton3Click() {
  ShowLightPage(tbCustoms);
  SetMode(dockey::LightByTime);
}

void TfmLightSet::RzTrackBar1Change() {
  lbTrackBar->setText(QString::number(RzTrackBar1->Position()));
  SetAttr(dockey::FixLight, QString::number(RzTrackBar1->Position()));
}

// Periods count from 0 in the arrays but from 1 in the node: Period 2 is stored under
// LightLevel(3). The label is updated before the flag is tested, because ShowPeriods calls this
// just to refresh it.
void TfmLightSet::PeriodTrackBarChange(int Period) {
  PeriodLabels[Period]->setText(QString::number(PeriodBars[Period]->Position()));
  if (FShowingPeriods) return;
  SetAttr(dockey::LightLevel(Period + 1), QString::number(PeriodBars[Period]->Position()));
}

// Does not test FShowingPeriods, so it must not run while ShowPeriods fills the pickers: a default
// time shown for a missing attribute would then be stored.
void TfmLightSet::PeriodTimeChange(int Period) {
  SetAttr(dockey::LightTime(Period + 1), TimeToText(PeriodTimes[Period]->time()));
}

void TfmLightSet::PeriodCheckBoxClick(int Period) {
  const bool used = PeriodBoxes[Period]->Checked();
  for (QWidget* w : std::initializer_list<QWidget*>{PeriodTimes[Period], PeriodBars[Period], PeriodLabels[Period]})
    w->setEnabled(used);
  // The row is enabled or greyed before this test, so ShowPeriods can call the handler for its
  // look alone; what follows writes to the node.
  if (!FN || FShowingPeriods) return;
  const int n = Period + 1;
  SetPickerTime(PeriodTimes[Period], StoredTime(FN, dockey::LightTime(n)));
  // lifetime: the handler is this form's own and frees nothing
  if (Period == 3) SetLevel(PeriodBars[Period], NodeInt(FN, dockey::LightLevel(n)));
  SetAttr(dockey::LightUse(n), BoolToText(used));
  if (used)
    SetLevel(PeriodBars[Period], NodeInt(FN, dockey::LightLevel(n)));
  else
    SetAttr(dockey::LightLevel(n), kUnusedLevel);
}

// Every period row shows this screen's node in every mode, without writing to it: rows left by another
// screen would otherwise show, and once the schedule is chosen be sent, as this screen's.
void TfmLightSet::ShowPeriods() {
  // The rollback restores the flag however the method is left, an exception included; a flag left
  // true would keep later level and box changes out of the node.
  const QScopedValueRollback showing(FShowingPeriods, true);
  for (int i = 0; i < 4; ++i) {
    const int n = i + 1;
    PeriodBoxes[i]->SetChecked(NodeBool(FN, dockey::LightUse(n)));
    // Called outright so that the row's enabled state is right even where SetChecked found the box
    // already in that state.
    PeriodCheckBoxClick(i);
    SetPickerTime(PeriodTimes[i], FN->HasAttribute(dockey::LightTime(n)) ? StoredTime(FN, dockey::LightTime(n))
                                                                           : kDefaultTimes[i]);
    bool ok = false;
    // A missing or unreadable level leaves ok false and shows 15. A readable one is clamped: "7"
    // shows 7, "0" shows 0, and the "255" of an unused period shows 15.
    const int level = FN->HasAttribute(dockey::LightLevel(n)) ? FN->GetAttribute(dockey::LightLevel(n)).toInt(&ok) : 0;
    PeriodBars[i]->SetPosition(ok ? std::clamp(level, kMinLevel, kMaxLevel) : kMaxLevel);
    PeriodTrackBarChange(i);
  }
}

void TfmLightSet::InitData() {
  if (!FN) return;
  // A focused control on a page about to be hidden would hand the focus on to a radio button, which
  // ticks it.
  Rzbtn1->setFocus();
  // Relies on the test of FN above, since ShowPeriods uses the node without checking it.
  ShowPeriods();
  switch (ScreenBrightnessMode(FN)) {
    case TBrightnessMode::bmFixed:
      RadioButton1->SetChecked(true);
      SetLevel(RzTrackBar1, NodeInt(FN, dockey::FixLight));
      break;
    case TBrightnessMode::bmAutoFit:
      RadioButton2->SetChecked(true);
      SetLevel(RzTrackBar1, kMaxLevel);
      break;
    case TBrightnessMode::bmByTime:
      RadioButton3->SetChecked(true);
      // lifetime: the handler is this form's own and frees nothing
      SetLevel(RzTrackBar1, kMaxLevel);
      // A box already in its state (left by another screen) still shows this screen's period.
      for (int i = 0; i < 4; ++i) SetBox(PeriodBoxes[i], NodeBool(FN, dockey::LightUse(i + 1)));
      break;
  }
}

void TfmLightSet::RzButton4Click() {
  const auto busy = StartWaitCtrl(RzButton4, LangText(QStringLiteral("包返回信息/处理中")));
  TLightScreenStream light;
  {
    // The block ends the command as soon as the card has answered, before the controls are filled
    // and the message box opens.
    const TCommand command(*this);
    TDM::Instance()->LED().GetLight(&light);
  }
  switch (light.LightStyle) {
    case lsFixLight:
      Choose(RadioButton1);
      // lifetime: the handler is this form's own and frees nothing
      SetLevel(RzTrackBar1, light.LightValue);
      break;
    case lsByTime: {
      Choose(RadioButton3);
      const uint8_t levels[] = {light.LightValue1(), light.LightValue2(), light.LightValue3(), light.LightValue4()};
      const QTime times[] = {light.Time1(), light.Time2(), light.Time3(), light.Time4()};
      // Each box, time and level goes through its handler, also where the dialog already showed it: what
      // is shown is what the screen stores and what a set sends.
      for (int i = 0; i < 4; ++i) SetBox(PeriodBoxes[i], levels[i] != 255);
      // Has to come after the boxes: PeriodCheckBoxClick puts the node's old time into the picker,
      // which would otherwise replace the time just read. Times of unused periods are stored too.
      for (int i = 0; i < 4; ++i) {
        SetPickerTime(PeriodTimes[i], times[i]);
        PeriodTimeChange(i);
      }
      // Levels come last and only for ticked boxes. With levels 3, 9, 255 and 15 the third box is
      // unticked, its node keeps the "255" its handler wrote, and the other three bars are set.
      for (int i = 0; i < 4; ++i)
        // lifetime: the handler is this form's own and frees nothing
        if (PeriodBoxes[i]->Checked()) SetLevel(PeriodBars[i], levels[i]);
      break;
    }
    case lsAutoFit: Choose(RadioButton2); break;
  }
  TDM::Instance()->ShowInfo(LangText(QStringLiteral("包返回信息/读取亮度成功")));
}

void TfmLightSet::RzButton3Click() {
  const auto busy = StartWaitCtrl(RzButton3, LangText(QStringLiteral("包返回信息/处理中")));
  // Without a node nothing is sent and the dialog stays open.
  if (!FN) return;
  {
    // An exception thrown in this block skips both the success message and accept(), so neither
    // reports a command that failed that way.
    const TCommand command(*this);
    TLEDScreenMgr& led = TDM::Instance()->LED();
    switch (ScreenBrightnessMode(FN)) {
      case TBrightnessMode::bmFixed: led.SetLight(NodeInt(FN, dockey::FixLight)); break;
      case TBrightnessMode::bmAutoFit: led.SetLightAutoFit(); break;
      case TBrightnessMode::bmByTime: {
        // All four periods go out in one call, unused ones included, so the card's schedule is
        // replaced as a whole.
        const auto p = LightSchedule(FN);
        led.SetLightByTime(p[0].Start, p[0].Level, p[1].Start, p[1].Level, p[2].Start, p[2].Level, p[3].Start,
                           p[3].Level);
        break;
      }
    }
  }
  // lifetime: a dialog the main window keeps for the whole run; modal, nothing frees it while the box shows
  TDM::Instance()->ShowInfo(LangText(QStringLiteral("包返回信息/命令执行成功")));
  accept();
}

}  // namespace tavrino
