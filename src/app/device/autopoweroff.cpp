/*
 * Edits the daily on and off times of one screen and moves them between the controls, the
 * attributes of node FN and the card. InitData fills the controls from FN, so FN has to be set
 * before it runs. After that the change handlers write their own value to the node at once, so
 * closing needs no save step. Sending takes the mode and times from the controls; reading from the
 * card sets the controls and runs the same handlers, so the node follows the card.
 */
#include "app/device/autopoweroff.h"

#include <QLabel>

#include "app/base/followlanguage.h"
#include "app/device/formbuild.h"
#include "controls/composite/datetimepicker.h"
#include "controls/widgets/button.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/radiobutton.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "protocol/base/datetimeparse.h"
#include "protocol/base/waitctrl.h"
#include "protocol/connection/dm.h"

namespace tavrino {
namespace {

// Parses both the node's attributes and the card's reply, seconds included, although the pickers
// are set to show hours and minutes.
const QString kTimeFormat = QStringLiteral("H:mm:ss");

}  // namespace

TfmAutoPowerOff::TfmAutoPowerOff(QWidget* parent) : TDeviceDialog(parent) {
  setObjectName(QStringLiteral("fmAutoPowerOff"));
  setWindowTitle(QStringLiteral("定时开关机"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFixedSize(330, 210);

  GroupBox6 = MakeControl<rz::TRzGroupBox>(this, "GroupBox6", 10, 8, 310, 156);
  RzRadioButton1 = MakeControl<rz::TRzRadioButton>(GroupBox6, "RzRadioButton1", 16, 24, 200, 20);
  Label8 = MakeLabel(GroupBox6, "Label8", 40, 56);
  RzDateTimePicker4 = MakeControl<rz::TRzDateTimePicker>(GroupBox6, "RzDateTimePicker4", 140, 54, 80, 22);
  Label10 = MakeLabel(GroupBox6, "Label10", 40, 88);
  RzDateTimePicker5 = MakeControl<rz::TRzDateTimePicker>(GroupBox6, "RzDateTimePicker5", 140, 86, 80, 22);
  RzRadioButton2 = MakeControl<rz::TRzRadioButton>(GroupBox6, "RzRadioButton2", 16, 124, 200, 20);
  for (rz::TRzDateTimePicker* p : {RzDateTimePicker4, RzDateTimePicker5}) {
    p->SetKind(rz::dtkTime);
    p->SetFormat(QStringLiteral("HH:mm"));
  }
  RzButton5 = MakeControl<rz::TRzButton>(this, "RzButton5", 54, 174, 85, 27);
  RzButton6 = MakeControl<rz::TRzButton>(this, "RzButton6", 144, 174, 85, 27);
  Rzbtn1 = MakeControl<rz::TRzButton>(this, "Rzbtn1", 234, 174, 85, 27);

  RzRadioButton1->OnClick = Guarded([this] { ApplyPowerMode(); });
  // One handler serves both buttons because ApplyPowerMode reads the state of the pair, not which
  // of them was clicked.
  RzRadioButton2->OnClick = RzRadioButton1->OnClick;
  RzDateTimePicker4->OnChange = Guarded([this] { RzDateTimePicker4Change(); });
  RzDateTimePicker5->OnChange = Guarded([this] { RzDateTimePicker5Change(); });
  RzButton5->OnClick = Guarded([this] { RzButton5Click(); });
  RzButton6->OnClick = Guarded([this] { RzButton6Click(); });
  Rzbtn1->OnClick = Guarded([this] { Rzbtn1Click(); });
  Event = FollowLanguage(this, [this] { LoadLanguage(); });
}

TfmAutoPowerOff::~TfmAutoPowerOff() = default;

void TfmAutoPowerOff::LoadLanguage() {
  const auto text = [](const char* Key) { return LangText(QStringLiteral("定时开关机/") + QString::fromUtf8(Key)); };
  setWindowTitle(text("标题"));
  GroupBox6->SetCaption(text("定时开关机"));
  RzRadioButton1->SetCaption(text("定时开关机按钮"));
  Label8->setText(text("开机时间"));
  Label10->setText(text("关机时间"));
  RzRadioButton2->SetCaption(text("取消定时开关机按钮"));
  RzButton5->SetCaption(text("发送按钮"));
  RzButton6->SetCaption(text("设置按钮"));
  Rzbtn1->SetCaption(LangText(QStringLiteral("显示屏编辑界面/确定按钮")));
}

void TfmAutoPowerOff::EnableTimes(bool Enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{Label8, Label10, RzDateTimePicker4, RzDateTimePicker5})
    w->setEnabled(Enabled);
}

void TfmAutoPowerOff::InitData() {
  // Without a node there is nothing to show, and the controls keep their present state.
  if (!FN) return;
  const bool used = TextToBool(FN->GetAttribute(dockey::AutoPower));
  RzRadioButton1->SetChecked(used);
  if (!used) RzRadioButton2->SetChecked(true);
  // The pickers are set without a change event, so filling the form does not write the stored
  // times back to the node.
  SetPickerTime(RzDateTimePicker4, StrToTimeByFormat(FN->GetAttribute(dockey::PowerOnTime), kTimeFormat));
  SetPickerTime(RzDateTimePicker5, StrToTimeByFormat(FN->GetAttribute(dockey::PowerOffTime), kTimeFormat));
  EnableTimes(RzRadioButton1->Checked());
}

void TfmAutoPowerOff::ApplyPowerMode() {
  // Timed power counts as used only with the first button ticked and the second clear. Both ticked
  // or neither gives false, which stores the mode as off and disables the times.
  const bool used = RzRadioButton1->Checked() && !RzRadioButton2->Checked();
  if (FN) FN->SetAttribute(dockey::AutoPower, BoolToText(used, TBoolForm::bfNumber));
  EnableTimes(used);
}

void TfmAutoPowerOff::RzDateTimePicker4Change() {
  if (FN) FN->SetAttribute(dockey::PowerOnTime, TimeToText(RzDateTimePicker4->time()));
}

void TfmAutoPowerOff::RzDateTimePicker5Change() {
  if (FN) FN->SetAttribute(dockey::PowerOffTime, TimeToText(RzDateTimePicker5->time()));
}

void TfmAutoPowerOff::RzButton5Click() {
  const auto busy = StartWaitCtrl(RzButton5, LangText(QStringLiteral("包返回信息/处理中")));
  {
    // The inner block gives the link back before the message and accept(). accept() ends in
    // done(), which refuses to close while a command is still counted. An exception from the card
    // call skips both, so the dialog stays open without a success message.
    const TCommand command(*this);
    TLEDScreenMgr& led = TDM::Instance()->LED();
    if (RzRadioButton1->Checked())
      led.TimingScreen(RzDateTimePicker4->time(), RzDateTimePicker5->time());
    else
      led.CancelTimingScreen();
  }
  // lifetime: a dialog the main window keeps for the whole run; modal, nothing frees it while the box shows
  TDM::Instance()->ShowInfo(LangText(QStringLiteral("包返回信息/命令执行成功")));
  accept();
}

void TfmAutoPowerOff::RzButton6Click() {
  const auto busy = StartWaitCtrl(RzButton6, LangText(QStringLiteral("包返回信息/处理中")));
  QStringList fields;
  {
    const TCommand command(*this);
    // The reply is split at the bars into state, on time and off time: "…|8:00:00|22:30:00" puts
    // 8:00 in the first picker and 22:30 in the second.
    fields = TDM::Instance()->LED().ReadTimingScreenSet().split(u'|');
  }
  // value() gives an empty string for a field the reply lacks, where indexing would run out of
  // range, and toInt() turns text that is no number into 0.
  switch (fields.value(0).toInt()) {
    case ssTimingOn:
      RzRadioButton1->SetChecked(true);
      ApplyPowerMode();
      break;
    case ssTimingOff:
      RzRadioButton2->SetChecked(true);
      ApplyPowerMode();
      break;
    // Another state leaves the buttons and the stored mode as they were; the times below are still
    // shown and stored.
    default: break;
  }
  SetPickerTime(RzDateTimePicker4, StrToTimeByFormat(fields.value(1), kTimeFormat));
  SetPickerTime(RzDateTimePicker5, StrToTimeByFormat(fields.value(2), kTimeFormat));
  // The state read is stored by its button's handler; the times go the same way, or the screen would
  // hold the card's state with its own earlier times, which the export and the group command then send.
  RzDateTimePicker4Change();
  RzDateTimePicker5Change();
  TDM::Instance()->ShowInfo(LangText(QStringLiteral("包返回信息/命令执行成功")));
}

}  // namespace tavrino
