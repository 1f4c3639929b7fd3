#pragma once
// One settings command sent to every ticked card of the last device search, in turn.
#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

#include "app/device/devicedialog.h"
#include "platform/base/freenode.h"

namespace tavrino {

namespace rz {
class TCustomImageList;
class TRzButton;
class TRzCheckTree;
}  // namespace rz

class TEventNotify;
class TfmProgressShow;

// The known cards in a check tree under one root, all ticked at every showing, and five commands built
// from the screen's document: each goes to the ticked cards one after another, with the busy window up,
// and ends in one success message or, when a card failed, the line of every card.
// While a command runs the window stays open: its Part keeps it for the next command.
class TfmSendCommand : public TDeviceDialog {
  Q_OBJECT
 public:
  enum TCommand { cmdScreenParam = 0, cmdTiming = 1, cmdClearScreen = 2, cmdStateSet = 3, cmdLightSet = 4 };

  explicit TfmSendCommand(QWidget* parent = nullptr);
  ~TfmSendCommand() override;

  void LoadLanguage();
  // Rebuilds the card tree from the manager's device list and the [MacList] notes.
  void FormShow();
  void SendCommend(int ACmd);
  // Some card is ticked; otherwise the user is told.
  bool HasTickedDevice();

  // The screen whose attributes the commands carry.
  IFreeNode ScreenXML;
  // The clock of the clock command.
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
  // The main window's busy window and tree images; the dialog makes its own busy window without one.
  TfmProgressShow* ProgressShow = nullptr;
  rz::TCustomImageList* TreeImages = nullptr;

  rz::TRzCheckTree* rzctDevices;
  rz::TRzButton *btScreenParam, *btTiming, *btClearScreen, *btStateSet, *btLightSet;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Points the manager at the card at this position of the device list.
  void SelectCard(int Index);
  void RunCommand(int ACmd);
  TfmProgressShow& BusyWindow();

  std::unique_ptr<TfmProgressShow> FOwnProgress;
  TEventNotify* EventNotify1;
};

}  // namespace tavrino
