/*
 * Builds two dialogs and the text one of them shows. In the first, a click takes the number from
 * the spin edit, brings it into the list's range, shifts it past the card's own programs and sends
 * it through the shared TDM instance's LED manager. The second is a read-only memo filled from
 * ReleaseNotes, which joins two fixed texts in an order set by the interface language. A
 * language-change event makes that window fetch its title and text again.
 */
#include "app/device/switchpage.h"

#include <QLabel>

#include "app/device/formbuild.h"
#include "controls/widgets/button.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/spinedit.h"
#include "ledscreen/base/eventnotify.h"
#include "protocol/base/waitctrl.h"
#include "protocol/connection/dm.h"

namespace tavrino {
namespace {

// Card program numbers 1 to 4 are the card's own; the list's first program is number 5.
constexpr int kFirstProgramNumber = 5;
// Also the spin edit's upper bound, so the highest number sent to the card is 14 + 5 - 1 = 18.
constexpr int kMaxListPrograms = 14;

}  // namespace

TfrmSwitchPage::TfrmSwitchPage(QWidget* parent) : TDeviceDialog(parent) {
  setObjectName(QStringLiteral("frmSwitchPage"));
  setWindowTitle(QStringLiteral("指令翻页"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFixedSize(260, 110);
  lblProid = MakeLabel(this, "lblProid", 24, 28, 80);
  lblProid->setText(QStringLiteral("节目号 :  "));
  RzSpinEdit1 = MakeControl<rz::TRzSpinEdit>(this, "RzSpinEdit1", 104, 26, 120, 22);
  RzSpinEdit1->SetIntegersOnly(true);
  RzSpinEdit1->SetMin(1);
  RzSpinEdit1->SetMax(kMaxListPrograms);
  RzSpinEdit1->SetCheckRange(true);
  RzSpinEdit1->SetIntValue(1);
  btnSetPage = MakeControl<rz::TRzButton>(this, "btnSetPage", 150, 66, 75, 27);
  btnSetPage->SetCaption(QStringLiteral("设置"));
  btnSetPage->OnClick = Guarded([this] { btnSetPageClick(); });
}

void TfrmSwitchPage::btnSetPageClick() {
  const auto busy = StartWaitCtrl(btnSetPage, LangText(QStringLiteral("包返回信息/处理中")));
  // A typed number outside the list counts as its nearest end, as the edit shows once left.
  const int n = int(RzSpinEdit1->CheckValue(double(RzSpinEdit1->GetIntValue())));
  {
    // The inner block ends the command before the success message is shown; an exception from the
    // send leaves the method and skips that message.
    const TCommand command(*this);
    // The choice counts from 1, hence the minus 1: program 1 goes out as 5, program 14 as 18.
    TDM::Instance()->LED().SetSwitchPage(n + kFirstProgramNumber - 1);
  }
  TDM::Instance()->ShowInfo(LangText(QStringLiteral("包返回信息/命令执行成功")));
}

TfrmUpdateContent::TfrmUpdateContent(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmUpdateContent"));
  setWindowTitle(QStringLiteral("更新内容"));
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
  resize(520, 400);
  mmo1 = MakeControl<rz::TRzMemo>(this, "mmo1", 0, 0, 520, 400);
  mmo1->SetReadOnly(true);
  mmo1->SetText(ReleaseNotes());
  // Created after a switch, the window is titled in the language then on.
  setWindowTitle(LangText(QStringLiteral("菜单/更新内容界面标题")));
  // Owned by the dialog as its Qt parent, so the handler's captured pointer needs no separate
  // cleanup.
  evntntfy1 = new TEventNotify(this);
  evntntfy1->SetOnEventNotify([this](TEventNotify*, int MsgNum, const QVariantList&) {
    if (MsgNum != kMsgLanguageChanged) return;
    setWindowTitle(LangText(QStringLiteral("菜单/更新内容界面标题")));
    // The text is rebuilt too, because the language decides which half comes first.
    mmo1->SetText(ReleaseNotes());
  });
}

namespace {

// The text is built on the first call and kept for the whole run, so the returned reference stays
// valid.
const QString& ChineseNotes() {
  static const QString notes = QStringLiteral(
      "更新内容\n"
      "\n"
      "1. 集群发送：一次把勾选的节目发送到多个控制卡，逐卡报告结果；发送中可以取消。\n"
      "2. 添加设备备注：为 WiFi 控制卡起一个好记的名字，设备菜单和集群发送都显示这个名字。\n"
      "3. 指令翻页：让控制卡立即播放节目列表中的某个节目。\n"
      "4. 主界面的屏幕页可以直接设置亮度和定时开关机，读取控制卡的亮度。\n"
      "5. 立即开屏、立即关屏、清屏、校正时间等命令执行期间，节目树暂时不可用。\n");
  return notes;
}

const QString& EnglishNotes() {
  static const QString notes = QStringLiteral(
      "Release notes\n"
      "\n"
      "1. Send to several cards: the ticked programs go to every ticked card in one go, with a result per "
      "card; a running send can be cancelled.\n"
      "2. Device remarks: give a WiFi card a name you remember; the device menu and the multi-card send "
      "show it.\n"
      "3. Switch page: makes the card play a program of its list at once.\n"
      "4. The screen page of the main window sets the brightness and the timed power on and off, and "
      "reads the card's brightness.\n"
      "5. While a command such as screen on, screen off, clear or set clock runs, the project tree waits "
      "for it.\n");
  return notes;
}

}  // namespace

QString ReleaseNotes() {
  // The notes in the interface's language come first; the other language's follow.
  const bool chinese = LangText(QStringLiteral("标题/Qt语言")).startsWith(QStringLiteral("zh"));
  // Each text already ends in a line break, so the added one leaves a blank line between them. A
  // value such as "zh_CN" puts Chinese first; one without the "zh" prefix, even an empty one, puts
  // English first.
  return chinese ? ChineseNotes() + u'\n' + EnglishNotes() : EnglishNotes() + u'\n' + ChineseNotes();
}

}  // namespace tavrino
