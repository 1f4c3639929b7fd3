#include "app/dialogs/smalldialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

#include "app/base/followlanguage.h"
#include "controls/composite/datetimepicker.h"
#include "controls/widgets/button.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/label.h"
#include "ledscreen/base/eventnotify.h"
#include "platform/system/dmservices.h"
#include "platform/system/folders.h"
#include "platform/system/sysinfo.h"

namespace tavrino {
namespace {

// Parent owns the label as its Qt child, so the pointers kept by the dialogs are never deleted by
// hand. Name is read as Latin-1, while Caption may hold any text.
rz::TRzLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Caption, int X, int Y) {
  auto* l = new rz::TRzLabel(Parent);
  l->setObjectName(QLatin1String(Name));
  l->SetCaption(Caption);
  l->move(X, Y);
  return l;
}

rz::TRzButton* MakeButton(QWidget* Parent, const char* Name, const QString& Caption, QRect Bounds) {
  auto* b = new rz::TRzButton(Parent);
  b->setObjectName(QLatin1String(Name));
  b->SetCaption(Caption);
  b->setGeometry(Bounds);
  return b;
}

}  // namespace

// Case is ignored, so "Abc" matches "aBC". An empty entry fails even when PassWord is empty too.
bool PasswordMatches(const QString& Typed, const QString& PassWord) {
  return !Typed.isEmpty() && Typed.compare(PassWord, Qt::CaseInsensitive) == 0;
}

// ---- TfmCheckPass ----

TfmCheckPass::TfmCheckPass(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmCheckPass"));
  setFixedSize(280, 130);
  Label1 = MakeLabel(this, "Label1", QStringLiteral("密码"), 16, 24);
  edtPassWord = new rz::TRzEdit(this);
  edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
  edtPassWord->setEchoMode(QLineEdit::Password);
  edtPassWord->setGeometry(80, 20, 180, 22);
  lbTip = MakeLabel(this, "lbTip", QStringLiteral("密码错误！"), 80, 50);
  lbTip->setStyleSheet(QStringLiteral("color: red"));
  lbTip->hide();
  RzButton1 = MakeButton(this, "RzButton1", QStringLiteral("确定"), QRect(100, 88, 75, 25));
  RzButton1->SetDefault(true);
  RzButton2 = MakeButton(this, "RzButton2", QStringLiteral("取消"), QRect(185, 88, 75, 25));
  RzButton2->SetCancel(true);
  RzButton1->OnClick = [this](QObject*) { RzButton1Click(); };
  RzButton2->OnClick = [this](QObject*) { reject(); };
  // textEdited comes from the user's typing, not from clear() or setText(), so the message goes at
  // the first change after a wrong entry.
  connect(edtPassWord, &QLineEdit::textEdited, lbTip, &QWidget::hide);
  Event1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

void TfmCheckPass::LoadLanguage() {
  setWindowTitle(LangText(QStringLiteral("密码认证界面/标题")));
  Label1->SetCaption(LangText(QStringLiteral("密码认证界面/密码")));
  lbTip->SetCaption(LangText(QStringLiteral("密码认证界面/密码错误")));
  RzButton1->SetCaption(LangText(QStringLiteral("密码认证界面/确定按钮")));
  RzButton2->SetCaption(LangText(QStringLiteral("密码认证界面/取消按钮")));
}

// Runs before the dialog appears, so neither the text nor the error message of an earlier showing
// is seen again.
void TfmCheckPass::showEvent(QShowEvent* event) {
  lbTip->hide();
  edtPassWord->clear();
  QDialog::showEvent(event);
}

// A wrong entry keeps its text in the field, so the user can correct it and press OK again.
void TfmCheckPass::RzButton1Click() {
  if (PasswordMatches(edtPassWord->text(), FPassWord))
    accept();
  else
    lbTip->show();
}

// ---- TfmSelectTime ----

TfmSelectTime::TfmSelectTime(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmSelectTime"));
  setFixedSize(260, 130);
  Label8 = MakeLabel(this, "Label8", QStringLiteral("开始时段"), 16, 22);
  Label10 = MakeLabel(this, "Label10", QStringLiteral("结束时段"), 16, 54);
  // Both fields share the column and the format and differ only in name and height on the dialog.
  auto picker = [this](const char* Name, int Y) {
    auto* p = new rz::TRzDateTimePicker(this);
    p->setObjectName(QLatin1String(Name));
    p->SetKind(rz::dtkTime);
    p->SetFormat(QStringLiteral("HH:mm"));
    p->setGeometry(110, Y, 120, 22);
    return p;
  };
  tmBegin = picker("tmBegin", 18);
  tmEnd = picker("tmEnd", 50);
  Button1 = MakeButton(this, "Button1", QStringLiteral("确定"), QRect(70, 92, 75, 25));
  Button1->SetDefault(true);
  Button2 = MakeButton(this, "Button2", QStringLiteral("取消"), QRect(155, 92, 75, 25));
  Button2->SetCancel(true);
  Button1->OnClick = [this](QObject*) { Button1Click(); };
  Button2->OnClick = [this](QObject*) { reject(); };
  Event1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

void TfmSelectTime::LoadLanguage() {
  setWindowTitle(LangText(QStringLiteral("选择时间段界面/标题")));
  Label8->SetCaption(LangText(QStringLiteral("选择时间段界面/开始时段")));
  Label10->SetCaption(LangText(QStringLiteral("选择时间段界面/结束时段")));
  Button1->SetCaption(LangText(QStringLiteral("选择时间段界面/确定按钮")));
  Button2->SetCaption(LangText(QStringLiteral("选择时间段界面/取消按钮")));
}

// Starts from the whole day at each showing, so times set before the dialog is shown are lost. The
// end carries 59 seconds that the "HH:mm" format does not display.
void TfmSelectTime::showEvent(QShowEvent* event) {
  tmBegin->setTime(QTime(0, 0, 0));
  tmEnd->setTime(QTime(23, 59, 59));
  QDialog::showEvent(event);
}

// Both read the pickers directly, so the chosen span can still be fetched after the dialog has
// closed, until it is shown again.
QTime TfmSelectTime::Begin() const { return tmBegin->time(); }
QTime TfmSelectTime::End() const { return tmEnd->time(); }

void TfmSelectTime::Button1Click() {
  // Equal times pass. A span over midnight, such as 22:00 to 06:00, is refused, as 06:00 is the
  // earlier time of day.
  if (End() < Begin()) {
    // Without a services object the alert is left out, but the span is still refused.
    if (const TDMServices* dm = TDMServices::Instance()) dm->ShowAlert(LangText(QStringLiteral("提示框/节目时段错误")));
    return;
  }
  accept();
}

// ---- TAboutBox ----

QString AboutVersionText(const QString& FileVersion) { return QStringLiteral("V ") + FileVersion.left(3); }

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setFixedSize(320, 180);
  ProgramIcon = new QLabel(this);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(16, 16, 64, 64);
  ProgramIcon->setScaledContents(true);
  const QString logo = AppFolders::ResourcePath(QStringLiteral("Scantype\\Logo.png"));
  // The window icon stands in when there is no logo file. A logo of another size is scaled to the
  // 64 by 64 label by setScaledContents above.
  QPixmap picture(QFileInfo::exists(logo) ? QPixmap(logo) : QApplication::windowIcon().pixmap(64, 64));
  ProgramIcon->setPixmap(picture);
  ProductName = MakeLabel(this, "ProductName", QString(), 96, 20);
  const QString exe = QCoreApplication::applicationFilePath();
  Version = MakeLabel(this, "Version", AboutVersionText(GetVersionInfoValue(exe, QStringLiteral("FileVersion"))), 96, 48);
  Copyright = MakeLabel(this, "Copyright", GetVersionInfoValue(exe, QStringLiteral("LegalCopyright")), 96, 76);
  Comments = MakeLabel(this, "Comments", QString(), 96, 104);
  Comments->hide();
  OKButton = MakeButton(this, "OKButton", QStringLiteral("OK"), QRect(122, 140, 75, 25));
  OKButton->SetDefault(true);
  OKButton->OnClick = [this](QObject*) { accept(); };
  Event1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

void TAboutBox::LoadLanguage() {
  setWindowTitle(LangText(QStringLiteral("关于/标题")));
  ProductName->SetCaption(LangText(QStringLiteral("关于/软件名")));
}

}  // namespace tavrino
