#include "app/device/sendprogram.h"

#include "app/base/followlanguage.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/label.h"
#include "platform/system/dmservices.h"

namespace tavrino {
namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kScreenParamCheck = QStringLiteral("ScreenParamCheck");

rz::TRzButton* DialogButton(QDialog* Parent, const char* Name, QRect Bounds) {
  auto* b = new rz::TRzButton(Parent);
  b->setObjectName(QLatin1String(Name));
  b->setGeometry(Bounds);
  return b;
}

}  // namespace

TFrmCheckSP::TFrmCheckSP(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmCheckSP"));
  setWindowTitle(QStringLiteral("FrmCheckSP"));
  setFixedSize(460, 130);
  Label1 = new rz::TRzLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont font = Label1->font();
  font.setPixelSize(21);
  Label1->setFont(font);
  Label1->setStyleSheet(QStringLiteral("color: red"));
  Label1->setGeometry(16, 20, 428, 32);
  RzButton1 = DialogButton(this, "RzButton1", QRect(40, 80, 110, 28));
  RzButton2 = DialogButton(this, "RzButton2", QRect(175, 80, 110, 28));
  RzButton3 = DialogButton(this, "RzButton3", QRect(310, 80, 110, 28));
  RzButton1->OnClick = [this](QObject*) { done(kSendWithParams); };
  RzButton2->OnClick = [this](QObject*) { done(kContinue); };
  RzButton3->OnClick = [this](QObject*) { done(kBack); };
  Event1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

void TFrmCheckSP::LoadLanguage() {
  Label1->SetCaption(LangText(QStringLiteral("屏参检测结果界面/屏参不一致")));
  RzButton1->SetCaption(LangText(QStringLiteral("屏参检测结果界面/带屏参发送")));
  RzButton2->SetCaption(LangText(QStringLiteral("屏参检测结果界面/继续发送")));
  RzButton3->SetCaption(LangText(QStringLiteral("屏参检测结果界面/返回")));
}

TfmSendProgram::TfmSendProgram(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmSendProgram"));
  setFixedSize(420, 360);
  cbCheckScreenParam = new rz::TRzCheckBox(this);
  cbCheckScreenParam->setObjectName(QStringLiteral("cbCheckScreenParam"));
  TDMServices* dm = TDMServices::Instance();
  cbCheckScreenParam->SetChecked(!dm || dm->Ini().ReadBool(kSetting, kScreenParamCheck, true));
  cbCheckScreenParam->hide();
  RzButton1 = DialogButton(this, "RzButton1", QRect(230, 320, 80, 26));
  RzButton2 = DialogButton(this, "RzButton2", QRect(320, 320, 80, 26));
  RzButton2->OnClick = [this](QObject*) { reject(); };
  Event1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

void TfmSendProgram::LoadLanguage() {
  setWindowTitle(LangText(QStringLiteral("发送节目界面/标题")));
  RzButton1->SetCaption(LangText(QStringLiteral("发送节目界面/确定按钮")));
  RzButton2->SetCaption(LangText(QStringLiteral("发送节目界面/取消按钮")));
}

void TfmSendProgram::FormClose() {
  if (TDMServices* dm = TDMServices::Instance())
    dm->Ini().WriteBool(kSetting, kScreenParamCheck, cbCheckScreenParam->Checked());
}

void TfmSendProgram::done(int r) {
  FormClose();
  QDialog::done(r);
}

}  // namespace tavrino
