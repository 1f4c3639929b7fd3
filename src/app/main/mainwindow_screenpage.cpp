// The screen page's brightness plan and timed power, kept in the screen's document for the dialogs and
// the USB export, and the page's buttons that talk to the card.
#include <QLabel>
#include <algorithm>

#include "app/base/captionfit.h"
#include "app/base/guarded.h"
#include "app/device/formbuild.h"
#include "app/main/mainwindow.h"
#include "app/main/treenodedata.h"
#include "controls/composite/datetimepicker.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/trackbar.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/bitbtn.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/radiobutton.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "protocol/base/waitctrl.h"
#include "protocol/connection/dm.h"

namespace tavrino {
namespace {

constexpr int kMaxLevel = kMaxLightLevel;
// A period's level that marks it as not in use.
constexpr int kUnusedLevel = 255;

rz::TRzTrackBar* LevelBar(QWidget* Parent, const char* Name, int X, int Y, int W) {
  auto* bar = MakeControl<rz::TRzTrackBar>(Parent, Name, X, Y, W, 26);
  StyleSlider(bar);
  bar->SetMin(0);
  bar->SetMax(kMaxLevel);
  bar->SetPosition(kMaxLevel);
  return bar;
}

rz::TRzDateTimePicker* TimePicker(QWidget* Parent, const char* Name, int X, int Y) {
  auto* picker = MakeControl<rz::TRzDateTimePicker>(Parent, Name, X, Y, 62, 22);
  picker->SetKind(rz::dtkTime);
  picker->SetFormat(QStringLiteral("HH:mm"));
  SetPickerTime(picker, QTime(0, 0));
  return picker;
}

// Stored values read leniently: a page being filled never fails on a screen's odd value.
QString Attr(const IFreeNode& Node, const QString& Name) {
  return Node->HasAttribute(Name) ? Node->GetAttribute(Name).trimmed() : QString();
}

int LevelOf(const IFreeNode& Node, const QString& Name, int Default) {
  bool ok = false;
  const int v = Attr(Node, Name).toInt(&ok);
  return ok ? v : Default;
}

QTime TimeOf(const IFreeNode& Node, const QString& Name) {
  const QTime t = ParseDocTime(Attr(Node, Name));
  return t.isValid() ? t : QTime(0, 0);
}

}  // namespace

void TfmMain::BuildScreenPageDevice() {
  GroupBox1 = MakeControl<rz::TRzGroupBox>(tbScreen, "GroupBox1", 576, 4, 340, 150);
  RadioButton1 = MakeControl<rz::TRzRadioButton>(GroupBox1, "RadioButton1", 10, 18, 100, 20);
  RadioButton2 = MakeControl<rz::TRzRadioButton>(GroupBox1, "RadioButton2", 114, 18, 100, 20);
  RadioButton3 = MakeControl<rz::TRzRadioButton>(GroupBox1, "RadioButton3", 218, 18, 100, 20);
  PageControl2 = MakeControl<rz::TRzPageControl>(GroupBox1, "PageControl2", 6, 40, 328, 104);
  tbDefault = AddHiddenTabPage(PageControl2, "tbDefault");
  tbAutoCalc = AddHiddenTabPage(PageControl2, "tbAutoCalc");
  tbCustoms = AddHiddenTabPage(PageControl2, "tbCustoms");
  tbAutoCalc->SetHint(QStringLiteral("使用此功能时请确定已安装了亮度传感器"));

  RzTrackBar1 = LevelBar(tbDefault, "RzTrackBar1", 10, 30, 260);
  lbTrackBar = MakeLabel(tbDefault, "lbTrackBar", 280, 34, 30);
  lbTrackBar->setText(QString::number(kMaxLevel));
  Label1 = MakeLabel(tbAutoCalc, "Label1", 10, 30, 300);
  Label1->setWordWrap(true);

  const struct {
    rz::TRzCheckBox** Box;
    const char* BoxName;
    rz::TRzDateTimePicker** Time;
    const char* TimeName;
    rz::TRzTrackBar** Bar;
    const char* BarName;
    QLabel** Label;
    const char* LabelName;
  } periods[] = {
      {&RzCheckBox1, "RzCheckBox1", &RzDateTimePicker1, "RzDateTimePicker1", &RzTrackBar2, "RzTrackBar2", &Label2, "Label2"},
      {&RzCheckBox2, "RzCheckBox2", &RzDateTimePicker2, "RzDateTimePicker2", &RzTrackBar3, "RzTrackBar3", &Label3, "Label3"},
      {&RzCheckBox3, "RzCheckBox3", &RzDateTimePicker3, "RzDateTimePicker3", &RzTrackBar4, "RzTrackBar4", &Label7, "Label7"},
      {&RzCheckBox7, "RzCheckBox7", &RzDateTimePicker6, "RzDateTimePicker6", &RzTrackBar5, "RzTrackBar5", &Label45, "Label45"},
  };
  for (int i = 0; i < 4; ++i) {
    const auto& p = periods[i];
    const int y = 2 + i * 24;
    *p.Box = MakeControl<rz::TRzCheckBox>(tbCustoms, p.BoxName, 4, y + 1, 74, 20);
    *p.Time = TimePicker(tbCustoms, p.TimeName, 80, y);
    *p.Bar = LevelBar(tbCustoms, p.BarName, 146, y - 2, 150);
    *p.Label = MakeLabel(tbCustoms, p.LabelName, 300, y + 1, 24);
    (*p.Label)->setText(QString::number(kMaxLevel));
    for (QWidget* w : std::initializer_list<QWidget*>{*p.Time, *p.Bar, *p.Label}) w->setEnabled(false);
  }

  GroupBox6 = MakeControl<rz::TRzGroupBox>(tbScreen, "GroupBox6", 922, 4, 190, 150);
  RzCheckBox4 = MakeControl<rz::TRzCheckBox>(GroupBox6, "RzCheckBox4", 10, 20, 170, 20);
  Label8 = MakeLabel(GroupBox6, "Label8", 10, 54, 70);
  Label8->setText(QStringLiteral("开机时间:"));
  RzDateTimePicker4 = TimePicker(GroupBox6, "RzDateTimePicker4", 84, 52);
  Label10 = MakeLabel(GroupBox6, "Label10", 10, 88, 70);
  Label10->setText(QStringLiteral("关机时间:"));
  RzDateTimePicker5 = TimePicker(GroupBox6, "RzDateTimePicker5", 84, 86);
  for (QWidget* w : std::initializer_list<QWidget*>{Label8, RzDateTimePicker4, Label10, RzDateTimePicker5})
    w->setEnabled(false);
  GroupBox6->hide();

  const auto bitBtn = [this](const char* Name, int X, const QString& Caption) {
    auto* b = MakeControl<rz::TRzBitBtn>(tbScreen, Name, X, 160, 90, 28);
    b->SetCaption(Caption);
    return b;
  };
  RzBitBtn1 = bitBtn("RzBitBtn1", 8, QStringLiteral("屏参设置"));
  RzBitBtn2 = bitBtn("RzBitBtn2", 104, QStringLiteral("亮度设置"));
  RzBitBtn3 = bitBtn("RzBitBtn3", 200, QStringLiteral("定时开关机"));
  const auto button = [this](const char* Name, int X, const QString& Caption) {
    auto* b = MakeControl<rz::TRzButton>(tbScreen, Name, X, 160, 80, 28);
    b->SetCaption(Caption);
    return b;
  };
  RzButton4 = button("RzButton4", 576, QStringLiteral("读取亮度"));
  RzButton3 = button("RzButton3", 662, QStringLiteral("设置亮度"));
  RzButton5 = button("RzButton5", 748, QStringLiteral("开屏"));
  RzButton6 = button("RzButton6", 834, QStringLiteral("关屏"));

  // The page's handlers: labels and enabling always, the document only outside loading.
  const auto screenDoc = [this]() -> IFreeNode {
    TScreenData* data = IsLoading ? nullptr : ScreenDataOf(TreeView1->Selected());
    return data ? data->XML() : IFreeNode();
  };
  const auto write = [screenDoc](const QString& Name, const QString& Value) {
    if (const IFreeNode doc = screenDoc()) doc->SetAttribute(Name, Value);
  };
  const auto mode = [this, write](rz::TRzRadioButton* Button, rz::TRzTabSheet* Page, const QString& Word) {
    Button->OnClick = Guarded([this, write, Page, Word] {
      ShowBrightnessPage(Page);
      write(dockey::LightMode, Word);
    });
  };
  mode(RadioButton1, tbDefault, dockey::LightFix);
  mode(RadioButton2, tbAutoCalc, dockey::LightAuto);
  mode(RadioButton3, tbCustoms, dockey::LightByTime);
  RzTrackBar1->OnChange = Guarded([this, write] {
    lbTrackBar->setText(QString::number(RzTrackBar1->Position()));
    write(dockey::FixLight, QString::number(RzTrackBar1->Position()));
  });
  for (int i = 0; i < 4; ++i) {
    rz::TRzCheckBox* box = *periods[i].Box;
    rz::TRzDateTimePicker* time = *periods[i].Time;
    rz::TRzTrackBar* bar = *periods[i].Bar;
    QLabel* label = *periods[i].Label;
    const int n = i + 1;
    bar->OnChange = Guarded([=] {
      label->setText(QString::number(bar->Position()));
      write(dockey::LightLevel(n), QString::number(bar->Position()));
    });
    box->OnClick = Guarded([=] {
      for (QWidget* w : std::initializer_list<QWidget*>{time, bar, label}) w->setEnabled(box->Checked());
      write(dockey::LightUse(n), BoolToText(box->Checked()));
      // The card, the export and the group commands read a period's use from its level alone: an unticked
      // period is marked unused, a ticked one takes the level its bar shows.
      write(dockey::LightLevel(n), QString::number(box->Checked() ? bar->Position() : kUnusedLevel));
    });
    time->OnChange = Guarded([=] { write(dockey::LightTime(n), TimeToText(time->time())); });
  }
  // Timed power belongs to the selected node's own document, the screen's while this page shows.
  RzCheckBox4->OnClick = Guarded([this, write] {
    for (QWidget* w : std::initializer_list<QWidget*>{Label8, RzDateTimePicker4, Label10, RzDateTimePicker5})
      w->setEnabled(RzCheckBox4->Checked());
    write(dockey::AutoPower, BoolToText(RzCheckBox4->Checked()));
  });
  RzDateTimePicker4->OnChange = Guarded([this, write] { write(dockey::PowerOnTime, TimeToText(RzDateTimePicker4->time())); });
  RzDateTimePicker5->OnChange = Guarded([this, write] { write(dockey::PowerOffTime, TimeToText(RzDateTimePicker5->time())); });
  RadioButton1->SetChecked(true);
}

void TfmMain::LoadScreenPageCaptions() {
  const auto text = [](const char* Key) { return LangText(QStringLiteral("主界面元素/") + QString::fromUtf8(Key)); };
  GroupBox1->SetCaption(text("屏幕亮度"));
  RzBitBtn1->SetCaption(text("屏参设置按钮"));
  RzBitBtn2->SetCaption(text("亮度设置按钮"));
  RzBitBtn3->SetCaption(text("定时开关机按钮"));
  RadioButton1->SetCaption(text("屏幕亮度_默认"));
  RadioButton2->SetCaption(text("屏幕亮度_自动调节"));
  RadioButton3->SetCaption(text("屏幕亮度_自定义"));
  Label1->setText(text("屏幕亮度_自动调节描述"));
  for (rz::TRzCheckBox* box : {RzCheckBox1, RzCheckBox2, RzCheckBox3, RzCheckBox7}) box->SetCaption(text("屏幕亮度_自定义使用"));
  GroupBox6->SetCaption(text("定时开关机"));
  RzCheckBox4->SetCaption(text("定时开关机_使用"));
  Label8->setText(text("开机时间"));
  Label10->setText(text("关机时间"));
  RzButton4->SetCaption(text("读取亮度按钮"));
  RzButton3->SetCaption(text("设置亮度按钮"));
  RzButton5->SetCaption(text("开屏按钮"));
  RzButton6->SetCaption(text("关屏按钮"));
  for (rz::TRzBitBtn* b : {RzBitBtn1, RzBitBtn2, RzBitBtn3}) FitCaption(b, 90);
  PlaceRow({RzBitBtn1, RzBitBtn2, RzBitBtn3}, 8, 6);
  for (rz::TRzButton* b : {RzButton4, RzButton3, RzButton5, RzButton6}) FitCaption(b, 80);
  PlaceRow({RzButton4, RzButton3, RzButton5, RzButton6}, 576, 6);
}

void TfmMain::ShowBrightnessPage(rz::TRzTabSheet* Page) {
  for (rz::TRzTabSheet* p : {tbDefault, tbAutoCalc, tbCustoms}) p->SetTabVisible(false);
  if (Page) PageControl2->SetActivePage(Page);
}

void TfmMain::LoadScreenPageSettings(const IFreeNode& Screen) {
  if (!Screen) return;
  // Also called inside the screen information's own loading, which goes on afterwards.
  struct Loading {
    bool& Flag;
    bool Was;
    ~Loading() { Flag = Was; }
  } loading{IsLoading, IsLoading};
  IsLoading = true;
  switch (ScreenBrightnessMode(Screen)) {
    case TBrightnessMode::bmAutoFit: Choose(RadioButton2); break;
    case TBrightnessMode::bmByTime: Choose(RadioButton3); break;
    case TBrightnessMode::bmFixed: Choose(RadioButton1); break;
  }
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  SetLevel(RzTrackBar1, std::clamp(LevelOf(Screen, dockey::FixLight, kMaxLevel), 0, kMaxLevel));
  rz::TRzCheckBox* boxes[] = {RzCheckBox1, RzCheckBox2, RzCheckBox3, RzCheckBox7};
  rz::TRzDateTimePicker* times[] = {RzDateTimePicker1, RzDateTimePicker2, RzDateTimePicker3, RzDateTimePicker6};
  rz::TRzTrackBar* bars[] = {RzTrackBar2, RzTrackBar3, RzTrackBar4, RzTrackBar5};
  for (int i = 0; i < 4; ++i) {
    const int n = i + 1;
    SetBox(boxes[i], TextToBoolDef(Attr(Screen, dockey::LightUse(n)), false));
    SetPickerTime(times[i], TimeOf(Screen, dockey::LightTime(n)));
    // A period not in use (255) shows the brightest level.
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    SetLevel(bars[i], std::clamp(LevelOf(Screen, dockey::LightLevel(n), kMaxLevel), 0, kMaxLevel));
  }
  SetBox(RzCheckBox4, TextToBoolDef(Attr(Screen, dockey::AutoPower), false));
  SetPickerTime(RzDateTimePicker4, TimeOf(Screen, dockey::PowerOnTime));
  SetPickerTime(RzDateTimePicker5, TimeOf(Screen, dockey::PowerOffTime));
}

void TfmMain::RzButton4Click() {
  const auto busy = StartWaitCtrl(RzButton4, LangText(QStringLiteral("包返回信息/处理中")));
  TDM* dm = TDM::Instance();
  TLightScreenStream light;
  {
    const TLinkHold hold(dm->LED());
    dm->LED().GetLight(&light);
  }
  // Stopped by the close: nothing was read.
  if (dm->LED().Aborted()) return;
  switch (light.LightStyle) {
    case lsFixLight:
      Choose(RadioButton1);
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      SetLevel(RzTrackBar1, std::min<int>(light.LightValue, kMaxLevel));
      break;
    case lsByTime: {
      Choose(RadioButton3);
      rz::TRzCheckBox* boxes[] = {RzCheckBox1, RzCheckBox2, RzCheckBox3, RzCheckBox7};
      rz::TRzDateTimePicker* times[] = {RzDateTimePicker1, RzDateTimePicker2, RzDateTimePicker3, RzDateTimePicker6};
      rz::TRzTrackBar* bars[] = {RzTrackBar2, RzTrackBar3, RzTrackBar4, RzTrackBar5};
      const int levels[] = {light.LightValue1(), light.LightValue2(), light.LightValue3(), light.LightValue4()};
      const QTime starts[] = {light.Time1(), light.Time2(), light.Time3(), light.Time4()};
      TScreenData* data = ScreenDataOf(TreeView1->Selected());
      for (int i = 0; i < 4; ++i) {
        const int n = i + 1;
        // 255 marks a period the card does not use: it stays unused and keeps that mark, so a later
        // send or export does not light it at full brightness. 0 is the card's darkest level, in use as
        // the brightness dialog reads it: shown unused, it would be marked so by the dialog and sent off.
        SetBox(boxes[i], levels[i] != kUnusedLevel);
        SetPickerTime(times[i], starts[i]);
        if (data) data->XML()->SetAttribute(dockey::LightTime(n), TimeToText(starts[i]));
        if (levels[i] == kUnusedLevel) {
          if (data) data->XML()->SetAttribute(dockey::LightLevel(n), QString::number(kUnusedLevel));
        } else {
          // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
          SetLevel(bars[i], std::min(levels[i], kMaxLevel));
        }
      }
      break;
    }
    case lsAutoFit: Choose(RadioButton2); break;
  }
  dm->ShowInfo(LangText(QStringLiteral("包返回信息/读取亮度成功")));
}

}  // namespace tavrino
