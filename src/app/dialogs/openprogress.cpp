/*
 * Shows how far the reading or writing of one file has got and passes on the user's wish to stop.
 * A run starts with Begin, which clears what the run before left, and SetPosition then moves the
 * bar. Cancelling sets a flag and calls OnCancel but leaves the window open, so hiding it is up to
 * the code that uses it.
 */
#include "app/dialogs/openprogress.h"

#include <QFileInfo>
#include <algorithm>

#include "app/base/followlanguage.h"
#include "controls/widgets/button.h"
#include "controls/widgets/label.h"
#include "controls/widgets/panel.h"
#include "platform/system/dmservices.h"

namespace tavrino {
namespace {

constexpr int kBarLeft = 16, kBarTop = 44, kBarWidth = 300, kBarHeight = 18;

}  // namespace

TfmOpenProgress::TfmOpenProgress(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmOpenProgress"));
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(kBarLeft * 2 + kBarWidth, 120);
  lbFile = new rz::TRzLabel(this);
  lbFile->setObjectName(QStringLiteral("lbFile"));
  lbFile->setGeometry(kBarLeft, 16, kBarWidth, 20);
  pnBar = new rz::TRzPanel(this);
  pnBar->setObjectName(QStringLiteral("pnBar"));
  pnBar->SetBorderOuter(rz::fsLowered);
  pnBar->SetColor(clWindow);
  pnBar->setGeometry(kBarLeft, kBarTop, kBarWidth, kBarHeight);
  pnDone = new rz::TRzPanel(pnBar);
  pnDone->setObjectName(QStringLiteral("pnDone"));
  pnDone->SetBorderOuter(rz::fsNone);
  pnDone->SetColor(clHighlight);
  // One pixel in from the panel on each side, so a full bar is kBarWidth - 2 wide, as SetPosition
  // reckons it.
  pnDone->setGeometry(1, 1, 0, kBarHeight - 2);
  lbPercent = new rz::TRzLabel(this);
  lbPercent->setObjectName(QStringLiteral("lbPercent"));
  lbPercent->setGeometry(kBarLeft, kBarTop + kBarHeight + 6, 60, 20);
  btCancel = new rz::TRzButton(this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btCancel->setGeometry(kBarLeft + kBarWidth - 75, kBarTop + kBarHeight + 10, 75, 25);
  btCancel->OnClick = [this](QObject*) { reject(); };
  Event1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

void TfmOpenProgress::LoadLanguage() {
  setWindowTitle(LangText(FKind == pkSave ? QStringLiteral("打开文件界面/保存标题") : QStringLiteral("打开文件界面/标题")));
  btCancel->SetCaption(LangText(QStringLiteral("打开文件界面/取消按钮")));
}

void TfmOpenProgress::Begin(const QString& FileName, TProgressKind Kind) {
  // Set before LoadLanguage, which picks the title by it.
  FKind = Kind;
  LoadLanguage();
  FCancelled = false;
  // Below every clamped percentage, so that SetPosition(0) passes its own guard and empties the
  // bar.
  FPosition = -1;
  lbFile->SetCaption(QFileInfo(FileName).fileName());
  lbFile->setToolTip(FileName);
  // A file half written is no use: the writing runs to its end.
  SetCancelable(Kind == pkOpen);
  SetPosition(0);
  show();
  raise();
}

void TfmOpenProgress::SetPosition(int Percent) {
  Percent = std::clamp(Percent, 0, 100);
  if (Percent <= FPosition) return;
  FPosition = Percent;
  // Multiplied before dividing, in whole numbers: 50 gives 298 * 50 / 100 = 149 pixels.
  pnDone->resize((kBarWidth - 2) * Percent / 100, pnDone->height());
  lbPercent->SetCaption(QStringLiteral("%1%").arg(Percent));
}

void TfmOpenProgress::SetCancelable(bool Value) { btCancel->setEnabled(Value); }

void TfmOpenProgress::reject() {
  // Escape and the close box arrive here too, so the disabled button has to block them as well.
  if (!btCancel->isEnabled() || FCancelled) return;
  FCancelled = true;
  if (OnCancel) OnCancel();
}

}  // namespace tavrino
