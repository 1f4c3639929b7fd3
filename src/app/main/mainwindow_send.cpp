// The send button: every program of the selected screen to the card, with the progress window shown.
#include <QPointer>
#include <QScopeGuard>

#include "app/base/messageboxes.h"
#include "app/device/progressshow.h"
#include "app/device/sendprogram.h"
#include "app/main/mainwindow.h"
#include "app/main/treenodedata.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/toolbutton.h"
#include "protocol/connection/dm.h"
#include "protocol/send/sendprogram.h"

namespace tavrino {

void TfmMain::InitSending() {
  btnSendProgram->OnClick = [this](QObject*) { RunGuarded([this] { btnSendProgramClick(); }); };
  connect(N26, &QAction::triggered, this, [this] { btnSendProgram->Click(); });
}

TProgramSender& TfmMain::Sender() {
  TDM* dm = TDM::Instance();
  if (!dm) throw EPlatformError(QStringLiteral("No data module"));
  // Tests make a data module per case: the sender follows the current manager.
  if (!FSender || &FSender->Manager() != &dm->LED()) FSender = std::make_unique<TProgramSender>(dm->LED());
  return *FSender;
}

TfmProgressShow& TfmMain::ProgressShow() {
  if (!fmProgressShow) fmProgressShow = std::make_unique<TfmProgressShow>();
  return *fmProgressShow;
}

TfmSendProgram& TfmMain::SendProgramDialog() {
  if (!fmSendProgram) fmSendProgram = new TfmSendProgram(this);
  return *fmSendProgram;
}

int TfmMain::GetScreenID(rz::TTreeNode* ANode) const {
  const TScreenData* screen = ScreenDataOf(ANode);
  return screen ? tavrino::GetScreenID(screen->XML()) : 0;
}

uint8_t TfmMain::GetScreenType(rz::TTreeNode* ANode) const {
  const TScreenData* screen = ScreenDataOf(ANode);
  return screen ? tavrino::GetScreenType(screen->XML()) : 255;
}

TParamChoice TfmMain::AskScreenParamMismatch() {
  // Not a child of the main window, which is disabled while it sends.
  if (!FrmCheckSP) FrmCheckSP = std::make_unique<TFrmCheckSP>();
  // The tree popup's send holds its busy guard meanwhile; the question waits for the user.
  const TUserWaitArrow arrow;
  // The busy bar stands above every window, over the question's middle: it steps aside while the user
  // answers and is back for the rest of the send.
  const bool busy = fmProgressShow && fmProgressShow->isVisible();
  if (busy) fmProgressShow->hide();
  const auto back = qScopeGuard([alive = QPointer<TfmMain>(this), busy] {
    if (busy && alive && alive->fmProgressShow) alive->fmProgressShow->ShowOver(alive);
  });
  switch (ShowDialog(FrmCheckSP.get())) {
    case TFrmCheckSP::kSendWithParams:
      return TParamChoice::pcSendWithParams;
    case TFrmCheckSP::kContinue:
      return TParamChoice::pcContinue;
    default:
      return TParamChoice::pcBack;
  }
}

void TfmMain::btnSendProgramClick() {
  if (FDevicesFinding) return;
  const TScreenData* screen = ScreenDataOf(TreeView1->Selected() ? TreeView1->Selected() : TreeView1->Items().GetFirstNode());
  TDM* dm = TDM::Instance();
  if (!screen || !dm) return;
  // The link is this send's until its last frame went.
  const TLinkHold hold(dm->LED());
  TProgramSender& sender = Sender();
  sender.FbIs485Net = FbIs485Net;
  setEnabled(false);
  TfmProgressShow& progress = ProgressShow();
  // Up from the start: the card is asked for its parameters and its clock is set before anything else,
  // and a card that does not answer keeps the window waiting the whole reply time of each.
  progress.ShowOver(this);
  const auto finish = [this, &progress] {
    progress.hide();
    setEnabled(true);
  };
  TSendScreenOptions options;
  // As saved last: 屏参设置 changes it while the multi-card dialog's box may have been read long before.
  options.CheckScreenParam = dm->Ini().ReadBool(QStringLiteral("Setting"), QStringLiteral("ScreenParamCheck"), true);
  options.AskMismatch = [this] { return AskScreenParamMismatch(); };
  options.ShowProgress = [this, &progress] { progress.ShowOver(this); };
  options.FlushEdits = [this] { FlushPendingEdits(); };
  options.SaveAll = [this] { SaveAll(); };
  TSendResult result;
  try {
    result = sender.SendScreen(screen->XML(), options);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  if (result == TSendResult::srNoProgram) dm->ShowAlert(LangText(QStringLiteral("主界面元素/未找到有效节目")));
  if (result == TSendResult::srSent) dm->ShowInfo(LangText(QStringLiteral("发送节目界面/发送成功")));
}

}  // namespace tavrino
