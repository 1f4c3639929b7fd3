#include "app/device/sendprogram.h"

#include <QCoreApplication>
#include <QTimer>
#include <vector>

#include "app/base/captionfit.h"
#include "app/base/followlanguage.h"
#include "app/device/formbuild.h"
#include "app/device/progressshow.h"
#include "controls/base/imagelist.h"
#include "controls/composite/checktree.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/label.h"
#include "controls/widgets/panel.h"
#include "gif/frame.h"
#include "gif/gifimage.h"
#include "ledscreen/document/screendoc.h"
#include "platform/system/messagebox.h"
#include "protocol/connection/dm.h"
#include "protocol/device/devicepackets.h"
#include "protocol/send/sendprogram.h"

namespace tavrino {
namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kScreenParamCheck = QStringLiteral("ScreenParamCheck");
const QString kMacList = QStringLiteral("MacList");
constexpr int kRootImage = 16;

rz::TRzButton* DialogButton(QDialog* Parent, const char* Name, QRect Bounds) {
  auto* b = new rz::TRzButton(Parent);
  b->setObjectName(QLatin1String(Name));
  b->setGeometry(Bounds);
  return b;
}

}  // namespace

TFrmCheckSP::TFrmCheckSP(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmCheckSP"));
  setFixedSize(460, 130);
  Label1 = new rz::TRzLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont font = Label1->font();
  font.setPixelSize(21);
  Label1->setFont(font);
  Label1->setStyleSheet(QStringLiteral("color: red"));
  // Two lines, for the languages that say it at length.
  Label1->SetWordWrap(true);
  Label1->setGeometry(16, 12, 428, 60);
  RzButton1 = DialogButton(this, "RzButton1", QRect(40, 80, 110, 28));
  RzButton2 = DialogButton(this, "RzButton2", QRect(175, 80, 110, 28));
  RzButton3 = DialogButton(this, "RzButton3", QRect(310, 80, 110, 28));
  RzButton1->OnClick = [this](QObject*) { done(kSendWithParams); };
  RzButton2->OnClick = [this](QObject*) { done(kContinue); };
  RzButton3->OnClick = [this](QObject*) { done(kBack); };
  Event1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

void TFrmCheckSP::LoadLanguage() {
  setWindowTitle(LangText(QStringLiteral("屏参检测结果界面/标题")));
  Label1->SetCaption(LangText(QStringLiteral("屏参检测结果界面/屏参不一致")));
  RzButton1->SetCaption(LangText(QStringLiteral("屏参检测结果界面/带屏参发送")));
  RzButton2->SetCaption(LangText(QStringLiteral("屏参检测结果界面/继续发送")));
  RzButton3->SetCaption(LangText(QStringLiteral("屏参检测结果界面/返回")));
  int row = -16;
  for (rz::TRzButton* b : {RzButton1, RzButton2, RzButton3}) {
    FitCaption(b, 110);
    row += b->width() + 16;
  }
  PlaceRow({RzButton1, RzButton2, RzButton3}, std::max(8, (width() - row) / 2), 16);
}

TGifPlayer::TGifPlayer(std::unique_ptr<gif::TGIFImage> Image, QWidget* parent)
    : QLabel(parent), FImage(std::move(Image)), FTimer(new QTimer(this)) {
  setScaledContents(true);
  FTimer->setSingleShot(true);
  connect(FTimer, &QTimer::timeout, this, [this] {
    ShowFrame(FFrame + 1);
    FTimer->start();
  });
  ShowFrame(0);
}

TGifPlayer::~TGifPlayer() = default;

void TGifPlayer::ShowFrame(int Index) {
  const int count = FImage->Images().Count();
  if (count == 0) return;
  FFrame = Index % count;
  gif::TGIFSubImage* frame = FImage->Images()[FFrame];
  setPixmap(QPixmap::fromImage(frame->Bitmap()));
  // A frame without a delay of its own shows for the busy bar's pace.
  const int delay = frame->GraphicControlExtension() ? frame->GraphicControlExtension()->Delay() : 0;
  FTimer->setInterval((delay > 0 ? delay : 8) * 10);
}

void TGifPlayer::Start() {
  FPlaying = true;
  if (isVisible() && !FTimer->isActive()) FTimer->start();
}

void TGifPlayer::Stop() {
  FPlaying = false;
  FTimer->stop();
}

void TGifPlayer::showEvent(QShowEvent* event) {
  if (FPlaying && !FTimer->isActive()) FTimer->start();
  QLabel::showEvent(event);
}

void TGifPlayer::hideEvent(QHideEvent* event) {
  FTimer->stop();
  QLabel::hideEvent(event);
}

TfmSendProgram::TfmSendProgram(QWidget* parent) : TDeviceDialog(parent) {
  setObjectName(QStringLiteral("fmSendProgram"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFixedSize(kTreesWidth + 16, 336);
  Panel1 = MakeControl<rz::TRzPanel>(this, "Panel1", 0, 0, kTreesWidth + 16, 290);
  Panel1->SetBorderOuter(rz::fsNone);
  ckTreeView = MakeCheckTree(Panel1, "ckTreeView", 8, 8, kTreesWidth, 278, true);
  rzctDevices = MakeCheckTree(Panel1, "rzctDevices", 8 + kTreesWidth - kDevicesWidth, 8, kDevicesWidth, 278,
                              false);
  rzctDevices->hide();
  cbCheckScreenParam = MakeControl<rz::TRzCheckBox>(this, "cbCheckScreenParam", 8, 300, 100, 20);
  ReadScreenParamCheck();
  cbCheckScreenParam->hide();
  ProgressBar1 = MakeControl<rz::TRzPanel>(this, "ProgressBar1", 8, 298, 184, 30);
  ProgressBar1->SetBorderOuter(rz::fsNone);
  Image1 = new TGifPlayer(MakeBusyBar(), ProgressBar1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 7, 184, 15);
  ProgressBar1->hide();
  RzButton1 = DialogButton(this, "RzButton1", QRect(200, 300, 80, 26));
  RzButton2 = DialogButton(this, "RzButton2", QRect(288, 300, 80, 26));
  RzButton1->OnClick = Guarded([this] { RzButton1Click(); });
  RzButton2->OnClick = Guarded([this] { RzButton2Click(); });
  Image1->Start();
  Event1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

TfmSendProgram::~TfmSendProgram() = default;

void TfmSendProgram::LoadLanguage() {
  setWindowTitle(LangText(QStringLiteral("发送节目界面/标题")));
  RzButton1->SetCaption(LangText(QStringLiteral("发送节目界面/确定按钮")));
  RzButton2->SetCaption(LangText(QStringLiteral("发送节目界面/取消按钮")));
}

void TfmSendProgram::ReadScreenParamCheck() {
  TDMServices* dm = TDMServices::Instance();
  FScreenParamCheckShown = !dm || dm->Ini().ReadBool(kSetting, kScreenParamCheck, true);
  cbCheckScreenParam->SetChecked(FScreenParamCheckShown);
}

void TfmSendProgram::FormClose() {
  // 屏参设置 may have changed the setting since: only a change made here is written back.
  if (cbCheckScreenParam->Checked() == FScreenParamCheckShown) return;
  if (TDMServices* dm = TDMServices::Instance())
    dm->Ini().WriteBool(kSetting, kScreenParamCheck, cbCheckScreenParam->Checked());
}

void TfmSendProgram::done(int r) {
  // Closed only once the send has ended: the setting is written then.
  if (!Busy()) FormClose();
  TDeviceDialog::done(r);
}

void TfmSendProgram::showEvent(QShowEvent* event) {
  // A restore during a send builds no card tree anew: the send goes through its nodes.
  if (Opening(event)) FormShow();
  QDialog::showEvent(event);
  // The frame's size is known once the window is up.
  PlaceAtTopRight();
}

void TfmSendProgram::SetTopRight(const QPoint& TopRight) {
  FTopRight = TopRight;
  PlaceAtTopRight();
}

void TfmSendProgram::PlaceAtTopRight() {
  if (FTopRight) move(FTopRight->x() - frameGeometry().width(), FTopRight->y());
}

void TfmSendProgram::SetTreeView(rz::TRzCustomTreeView* Value) {
  FTreeView = Value;
  BuildProgramTree();
}

void TfmSendProgram::BuildProgramTree() {
  rz::TTreeNodes& items = ckTreeView->Items();
  items.BeginUpdate();
  items.Clear();
  if (FTreeView) {
    ckTreeView->SetImages(FTreeView->Images());
    rz::TTreeNode* root = items.AddChild(nullptr, LangText(QStringLiteral("发送节目界面/节目根结点")));
    root->SetImageIndex(kRootImage);
    root->SetSelectedIndex(kRootImage);
    const auto copy = [&items](rz::TTreeNode* Parent, rz::TTreeNode* From) {
      rz::TTreeNode* node = items.AddChildObject(Parent, From->Text(), From);
      node->SetImageIndex(From->ImageIndex());
      node->SetSelectedIndex(From->SelectedIndex());
      return node;
    };
    for (rz::TTreeNode* screen = FTreeView->Items().GetFirstNode(); screen; screen = screen->getNextSibling()) {
      rz::TTreeNode* node = copy(root, screen);
      for (int i = 0; i < screen->Count(); ++i) copy(node, screen->Item(i));
    }
  }
  items.EndUpdate();
  ckTreeView->SetAllNodes(rz::csUnchecked);
  ckTreeView->FullExpand();
}

void TfmSendProgram::BuildDeviceTree() {
  TDM* dm = TDM::Instance();
  rz::TTreeNodes& items = rzctDevices->Items();
  items.BeginUpdate();
  items.Clear();
  rzctDevices->SetImages(ckTreeView->Images());
  rz::TTreeNode* root = items.AddChild(nullptr, LangText(QStringLiteral("发送节目界面/节目根结点")));
  root->SetImageIndex(kRootImage);
  root->SetSelectedIndex(kRootImage);
  TDeviceList& list = dm->LED().FDeviceList;
  const QStringList remarks = dm->Ini().ReadSection(kMacList);
  for (int i = 0; i < list.Count(); ++i) {
    TDeveicInfo& info = list.Object(i);
    for (const QString& mac : remarks)
      if (mac == info.FMac) info.FName = dm->Ini().ReadString(kMacList, mac);
    // An entry of the start-up connection has no name: its key is the address.
    rz::TTreeNode* node = items.AddChild(root, info.FName.isEmpty() ? list.Key(i) : info.FName);
    node->Data = reinterpret_cast<void*>(qintptr(i));
    node->SetImageIndex(0);
    node->SetSelectedIndex(0);
  }
  items.EndUpdate();
  rzctDevices->FullExpand();
  rzctDevices->SetAllNodes(rz::csChecked);
}

QString TfmSendProgram::CardTarget(rz::TTreeNode* Node) const {
  const TDeviceList& list = TDM::Instance()->LED().FDeviceList;
  const int i = int(reinterpret_cast<qintptr>(Node->Data));
  if (i < 0 || i >= list.Count()) return Node->Text();
  if (TDM::Instance()->LED().ConnectType() == ctByCOMM) return list.Key(i);
  // A searched card is reached at the address it answered from; the start-up entry is keyed by it.
  return list.Object(i).FIp.isEmpty() ? list.Key(i) : list.Object(i).FIp;
}

QString TfmSendProgram::CardVersion(rz::TTreeNode* Node) const {
  const TDeviceList& list = TDM::Instance()->LED().FDeviceList;
  const int i = int(reinterpret_cast<qintptr>(Node->Data));
  return i >= 0 && i < list.Count() ? list.Object(i).FVersion : QString();
}

void TfmSendProgram::FormShow() {
  ReadScreenParamCheck();
  TDM* dm = TDM::Instance();
  if (!dm || dm->LED().FDeviceList.IsEmpty()) {
    ckTreeView->setGeometry(8, 8, kTreesWidth, ckTreeView->height());
    rzctDevices->hide();
    return;
  }
  ckTreeView->setGeometry(8, 8, kTreesWidth - rzctDevices->width(), ckTreeView->height());
  rzctDevices->show();
  BuildDeviceTree();
  TLEDScreenMgr& led = dm->LED();
  const QString current = led.ConnectType() == ctByCOMM ? led.COMName() : led.ClientSocket().Host();
  if (led.ConnectType() == ctByWifi || led.ConnectType() == ctByServer) return;
  for (rz::TTreeNode* node : rzctDevices->Items().Flat())
    if (node->Level() == 1 && CardTarget(node) == current) {
      rzctDevices->SetSelected(node);
      break;
    }
}

bool TfmSendProgram::AnyProgramTicked() const {
  if (!ProgramXML) return false;
  for (rz::TTreeNode* node : ckTreeView->Items().Flat()) {
    if (node->Level() != 2 || node->StateIndex() != rz::csChecked) continue;
    const IFreeNode program = ProgramXML(static_cast<rz::TTreeNode*>(node->Data));
    if (program && !ChildElements(program).empty()) return true;
  }
  return false;
}

bool TfmSendProgram::AnyDeviceTicked() const {
  for (rz::TTreeNode* node : rzctDevices->Items().Flat())
    if (node->Level() == 1 && node->StateIndex() == rz::csChecked) return true;
  return false;
}

std::vector<TProgramFrames> TfmSendProgram::PrepareTickedPrograms() {
  // lifetime: the main window keeps this dialog for the whole run; its command keeps it open and unbuilt
  if (SaveAll) SaveAll();
  TProgramSender& sender = Sender();
  // The nodes are listed first: the waits of a send let the user act on the dialog.
  std::vector<TProgramFrames> ready;
  for (rz::TTreeNode* node : ckTreeView->Items().Flat()) {
    if (node->Level() != 2 || node->StateIndex() != rz::csChecked) continue;
    auto* mainNode = static_cast<rz::TTreeNode*>(node->Data);
    const IFreeNode program = ProgramXML(mainNode);
    if (!program || ChildElements(program).empty()) continue;
    ready.push_back(sender.PrepareProgram(GetScreenType(program), GetScreenID(program), mainNode->Index() + 5, program));
  }
  return ready;
}

bool TfmSendProgram::SendTickedPrograms() {
  TLEDScreenMgr& led = TDM::Instance()->LED();
  // lifetime: the main window keeps this dialog for the whole run; its command keeps it open and unbuilt
  std::vector<TProgramFrames> ready = PrepareTickedPrograms();
  // Several cards may each hold other parameters: only a single card is compared.
  if (cbCheckScreenParam->Checked() && rzctDevices->isHidden() && ScreenXML &&
      !CheckScreenParam(led, ScreenXML, AskMismatch)) {
    RzButton1->setEnabled(true);
    return false;
  }
  led.ToStream = nullptr;
  TProgramSender& sender = Sender();
  struct Listing {
    TfmSendProgram* D;
    TProgramSender& S;
    ~Listing() { D->FSendProgramList = S.FSendProgramList = false; }
  } listing{this, sender};
  FSendProgramList = sender.FSendProgramList = true;
  for (TProgramFrames& frames : ready)
    if (!sender.SendPrepared(frames) || FCancelled) return false;
  sender.SendProgramEnd();
  return !FCancelled;
}

bool TfmSendProgram::SendToTickedCards(QString& Summary) {
  TLEDScreenMgr& led = TDM::Instance()->LED();
  // A program the card would refuse stops the send before any card gets a frame, not at each card.
  // lifetime: the main window keeps this dialog for the whole run; its command keeps it open and unbuilt
  PrepareTickedPrograms();
  bool failed = false;
  std::vector<rz::TTreeNode*> cards;
  for (rz::TTreeNode* node : rzctDevices->Items().Flat())
    if (node->Level() == 1 && node->StateIndex() == rz::csChecked) cards.push_back(node);
  const TLEDConnectType type = led.ConnectType();
  const QString comName = led.COMName(), host = led.ClientSocket().Host();
  const bool compress = led.Compress();
  const auto restore = [&] {
    led.SetCompress(compress);
    if (type == ctByCOMM) led.SetCOMName(comName);
    if (type == ctByWifi) led.SetActive(false);
    if (type != ctByCOMM) led.ClientSocket().SetHost(host);
  };
  try {
    for (rz::TTreeNode* card : cards) {
      if (type == ctByServer) break;
      Summary += card->Text() + u':';
      const QString target = CardTarget(card);
      if (type == ctByCOMM) {
        led.SetCOMName(target);
      } else {
        // A connection still open to the previous card would take this card's frames there.
        led.SetActive(false);
        led.ClientSocket().SetHost(target);
      }
      // Each card gets its pictures coded as it said it takes them, not as the card shown takes them.
      led.SetCompress(VersionAcceptsCodedContent(CardVersion(card)));
      try {
        // lifetime: the main window keeps this dialog for the whole run; its command keeps it open and unbuilt
        if (SendTickedPrograms()) Summary += LangText(QStringLiteral("发送节目界面/发送成功"));
      } catch (const Exception& e) {
        failed = true;
        Summary += e.Message();
      }
      Summary += QStringLiteral("\r\n");
      // A cancelled send ends here: no later card gets anything.
      if (FCancelled) break;
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return !failed;
}

void TfmSendProgram::RzButton1Click() {
  RzButton1->setEnabled(false);
  ProgressBar1->show();
  // Moving from the start, on every road: the last send stopped it.
  Image1->Start();
  FCancelled = false;
  struct Stop {
    TfmSendProgram* D;
    ~Stop() {
      D->Image1->Stop();
      D->RzButton1->setEnabled(true);
      D->ProgressBar1->hide();
    }
  } stop{this};
  TDM* dm = TDM::Instance();
  if (!AnyProgramTicked()) {
    dm->ShowAlert(LangText(QStringLiteral("发送节目界面/至少选择一个")));
    return;
  }
  const bool oneCard = rzctDevices->isHidden();
  if (!oneCard && !AnyDeviceTicked()) {
    dm->ShowAlert(LangText(QStringLiteral("添加设备备注界面/请选择一个设备")));
    return;
  }
  TLEDScreenMgr& led = dm->LED();
  QString summary;
  bool sent = false;
  {
    // The link is this send's until the last card is served; a close asked for meanwhile closes the
    // window once it has stopped.
    const TCommand command(*this);
    // lifetime: the main window keeps this dialog for the whole run; its command keeps it open and unbuilt
    sent = oneCard ? SendTickedPrograms() : SendToTickedCards(summary);
  }
  if (FCancelled) {
    if (!oneCard) led.SetActive(false);
    return;
  }
  if (oneCard && !sent) return;
  Image1->Stop();
  RzButton1->setEnabled(true);
  ProgressBar1->hide();
  if (!sent) {
    // lifetime: a dialog the main window keeps for the whole run; modal, nothing frees it while the box shows
    ShowMessage(TMsgKind::mkInfo, QCoreApplication::applicationName(), summary);
    led.SetActive(false);
    return;
  }
  // lifetime: the main window keeps this modal dialog for the whole run
  dm->ShowInfo(LangText(QStringLiteral("发送节目界面/发送成功")));
  done(QDialog::Accepted);
  led.SetActive(false);
}

void TfmSendProgram::RzButton2Click() {
  if (!RzButton1->isEnabled()) {
    FCancelled = true;
    // lifetime: a dialog the main window keeps for the whole run; modal, nothing frees it while the box shows
    TDM::Instance()->ShowInfo(LangText(QStringLiteral("发送节目界面/取消提示")));
  }
  if (TDM* dm = TDM::Instance()) dm->LED().Abort();
  done(QDialog::Rejected);
}

}  // namespace tavrino
