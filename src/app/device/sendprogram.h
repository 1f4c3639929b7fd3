#pragma once
// The dialogs of the send road: the question asked when the card's screen parameters differ from the
// document's, and the multi-card send dialog, whose hidden box holds whether to compare them at all.
#include <QDialog>
#include <QLabel>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/device/devicedialog.h"
#include "platform/base/freenode.h"
#include "protocol/send/sendprogram.h"

class QTimer;

namespace tavrino {

class TEventNotify;
namespace gif {
class TGIFImage;
}
namespace rz {
class TRzButton;
class TRzCheckBox;
class TRzCheckTree;
class TRzCustomTreeView;
class TRzLabel;
class TRzPanel;
class TTreeNode;
}  // namespace rz

// Modal; ends with 1 ("带屏参发送": send the parameters first), 6 ("继续发送": send without them) or
// 2 ("返回" and the close box: send nothing).
class TFrmCheckSP : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kSendWithParams = 1, kContinue = 6, kBack = 2;

  explicit TFrmCheckSP(QWidget* parent = nullptr);
  void LoadLanguage();
  void reject() override { done(kBack); }

  rz::TRzLabel* Label1;
  rz::TRzButton *RzButton1, *RzButton2, *RzButton3;
  TEventNotify* Event1;
};

// A picture that plays the frames of a GIF at their own delays while started.
class TGifPlayer : public QLabel {
  Q_OBJECT
 public:
  TGifPlayer(std::unique_ptr<gif::TGIFImage> Image, QWidget* parent = nullptr);
  ~TGifPlayer() override;
  void Start();
  void Stop();
  bool Playing() const { return FPlaying; }
  int FrameIndex() const { return FFrame; }

 protected:
  // Frames advance only while the picture can be seen.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowFrame(int Index);

  std::unique_ptr<gif::TGIFImage> FImage;
  QTimer* FTimer;
  int FFrame = 0;
  bool FPlaying = false;
};

class TfmSendProgram : public TDeviceDialog {
  Q_OBJECT
 public:
  static constexpr int kTreesWidth = 360, kDevicesWidth = 150;

  explicit TfmSendProgram(QWidget* parent = nullptr);
  ~TfmSendProgram() override;
  void LoadLanguage();
  // Writes the comparison setting back to [Setting] ScreenParamCheck when it was changed here.
  void FormClose();
  // The comparison setting as saved last, into the hidden box.
  void ReadScreenParamCheck();
  // Lays out the trees for the device list: no card tree without devices, else every card ticked and
  // the current one selected.
  void FormShow();

  // The main window's project tree: one node per screen and program of it, none per area. Setting it
  // rebuilds the program tree.
  void SetTreeView(rz::TRzCustomTreeView* Value);
  // Places the window's top right corner, frame included, at this screen point on every showing.
  void SetTopRight(const QPoint& TopRight);
  rz::TRzCustomTreeView* TreeView() const { return FTreeView; }

  void RzButton1Click();
  void RzButton2Click();
  // The close box and Escape cancel as the cancel button does; a running send stops, says so, and the
  // window closes once it has.
  void reject() override { RzButton2Click(); }
  bool AnyProgramTicked() const;
  bool AnyDeviceTicked() const;
  // Every ticked program with areas to the current card, then one end frame; false when the send was
  // stopped (the parameter check declined, or the user cancelled). Every program is checked and built
  // before the first frame goes out: a refused one raises and the card gets nothing.
  bool SendTickedPrograms();
  // Every ticked program with areas checked and built for the current card, in sending order; a refused
  // one raises. Saves every screen first, so that edits still pending are in what is checked.
  std::vector<TProgramFrames> PrepareTickedPrograms();

  // Compare the screen parameters with the card's before sending; never shown.
  rz::TRzCheckBox* cbCheckScreenParam;
  rz::TRzButton *RzButton1, *RzButton2;
  rz::TRzPanel *Panel1, *ProgressBar1;
  rz::TRzCheckTree *ckTreeView, *rzctDevices;
  TGifPlayer* Image1;
  TEventNotify* Event1;
  IFreeNode ScreenXML;
  // Set while this dialog drives the sends: each program then goes without its own end frame.
  bool FSendProgramList = false;

  // What the main window lends: the sender, a program node's document, saving every screen, and the
  // parameter mismatch question.
  std::function<TProgramSender&()> Sender;
  std::function<IFreeNode(rz::TTreeNode* Node)> ProgramXML;
  std::function<void()> SaveAll;
  std::function<TParamChoice()> AskMismatch;

 protected:
  void done(int r) override;
  bool CloseWhileBusy() override { return true; }
  void showEvent(QShowEvent* event) override;

 private:
  // Sends the ticked programs to every ticked card; true when every card took them.
  bool SendToTickedCards(QString& Summary);
  void BuildProgramTree();
  void BuildDeviceTree();
  // Where a card node's frames go: its port or its address.
  QString CardTarget(rz::TTreeNode* Node) const;
  // The version the card answered with when it was found; empty when it never did.
  QString CardVersion(rz::TTreeNode* Node) const;

  void PlaceAtTopRight();

  rz::TRzCustomTreeView* FTreeView = nullptr;
  bool FCancelled = false;
  bool FScreenParamCheckShown = true;  // the setting as the box was last filled from it
  std::optional<QPoint> FTopRight;
};

}  // namespace tavrino
