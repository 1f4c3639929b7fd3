#pragma once
#include <QMdiSubWindow>
#include <QString>
#include <functional>
#include <memory>

class QLabel;

namespace tavrino {

namespace rz {
class TRzPanel;
class TRzToolbarButton;
class TTreeNode;
}  // namespace rz

class TEventNotify;
class TLEDElement;
class TLEDScreen;
class TMMTimerMgr;
class TfmMain;
class TfmScreenDesign;

// Raised when the user confirmed closing; false keeps the window (the screen could not be saved).
using TOnCloseScreenEvent = std::function<bool(TfmScreenDesign* Sender, rz::TTreeNode* ScreenNode)>;
using TOnDesignElementEvent = std::function<void(TfmScreenDesign* Sender, TLEDElement* Element)>;

// The design window of one open screen, a sub-window of the main window's design area: the simulated
// screen with a status bar of page and zoom buttons. A click on the screen or on the title bar asks
// the main window, once the event loop runs again, to select the program shown.
class TfmScreenDesign : public QMdiSubWindow {
  Q_OBJECT
 public:
  TfmScreenDesign(TfmMain* AMain, std::shared_ptr<TMMTimerMgr> ATimerMgr = {});
  ~TfmScreenDesign() override;

  // A small screen's window widens until its title shows, but no wider than this for the title: a long
  // name is cut in the title bar rather than stretching the window across the design area.
  static constexpr int kMaxTitleWidth = 420;

  bool Preview() const;
  void SetPreview(bool AValue);
  void SetScreenSize(int dwX, int dwY, int AStep);
  void FitWindow();
  void UpdatePageCaption(TLEDElement* Element);
  // The title for the selection: the screen's name, and with Element that area's position and size. The
  // screen is named with one word on every road (new, opened, renamed, changed parameters), looked up again
  // after a language switch.
  void UpdateTitle(TLEDElement* Element);

  void SpeedButton1Click();  // next page
  void SpeedButton2Click();  // previous page
  void SpeedButton3Click();  // actual size
  void SpeedButton4Click();  // zoom in
  void SpeedButton5Click();  // zoom out
  void LEDScreen1Click();
  // WM_USER: 1 refreshes the page box.
  void WMUserMessage(int WParam);
  void FormActivate();

  rz::TTreeNode* ScreenNode() const { return FScreenNode; }
  void SetScreenNode(rz::TTreeNode* Node) { FScreenNode = Node; }
  // Set while the close question is open: clicks then select nothing.
  bool Closing() const { return FClosing; }

  TLEDScreen* LEDScreen1;
  rz::TRzPanel* RzPanel1;
  rz::TRzToolbarButton *SpeedButton2, *SpeedButton1, *SpeedButton3, *SpeedButton4, *SpeedButton5;
  QLabel *StaticText1, *lbZoom;
  TEventNotify* Event1;

  QString ProgramID;
  QString ScreenGUID;
  int LastProgramIndex = -1;

  TOnCloseScreenEvent OnCloseScreenEvent;
  TOnDesignElementEvent OnElementActive, OnElementMoveSize;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool FormCloseQuery() const;
  void FitTitle();
  void StoreStep();
  void PostClick();
  void TurnPage(TLEDElement* Element, int AIndex);
  void ElementActive(TLEDElement* Element);
  void ElementMoveSize(TLEDElement* Element);

  TfmMain* FMain;
  QWidget* FClient;
  rz::TTreeNode* FScreenNode = nullptr;
  bool FClosing = false;
};

}  // namespace tavrino
