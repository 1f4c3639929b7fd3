#pragma once
// The export of a screen's programs and settings into the file a card without a live link reads
// from a removable disk.
#include <QDialog>
#include <cstdint>
#include <functional>

#include "app/device/devicedialog.h"

#include "platform/base/freenode.h"

class QLabel;

namespace tavrino {

namespace rz {
class TRzButton;
class TRzCheckBox;
class TRzCheckTree;
class TRzComboBox;
class TRzCustomSelectFolderDialog;
class TRzCustomTreeView;
class TTreeNode;
}  // namespace rz

class TEventNotify;
class TProgramSender;
struct TWifiSettings;

// The user picks a removable volume (or a folder), ticks the programs of the screen and the settings
// to include, and Save writes them into "QVLED.UD" there. One instance lives for the whole run; its
// boxes are kept in [Setting] at every close.
class TfmSaveToUDisk : public TDeviceDialog {
  Q_OBJECT
 public:
  explicit TfmSaveToUDisk(QWidget* parent = nullptr);
  ~TfmSaveToUDisk() override;

  void LoadLanguage();
  // One item per removable volume: its label in upper case (or "removable disk") and its mount
  // point in parentheses; the first is selected. None: the text tells so.
  void ListRemovableDrives();
  // Only the arrival and removal of a volume rebuild the list.
  void WMDeviceChange(uint32_t Event);
  // The mount point an item of ComboBox1 stands for; empty for any other text.
  QString GetDriveFromItem(const QString& Item) const;
  // Copies the selected screen's subtree of the main tree into ckTreeView, all ticked.
  void SetTreeView(rz::TRzCustomTreeView* Value);

  void RzButton1Click();
  void RzButton2Click();
  // Writes the five remembered boxes to [Setting].
  void FormClose();

  // The screen whose attributes and programs are written.
  IFreeNode ScreenXML;
  // The main window's send road (its clock included) and its save of every open screen.
  TProgramSender* Sender = nullptr;
  std::function<void()> SaveAll;
  // The document node of a program of the main tree, found by its "编号".
  std::function<IFreeNode(rz::TTreeNode*)> ProgramXML;

  QLabel* Label1;
  rz::TRzComboBox* ComboBox1;
  rz::TRzCheckTree* ckTreeView;
  rz::TRzCheckBox *cbScreenParam, *cbLightSet, *cbStateSet, *cbTimeSet, *cbClearScreen, *RzCbSetWifi;
  rz::TRzButton *RzButton1, *RzButton2;
  rz::TRzCustomSelectFolderDialog* RzSelectFolderDialog1;

 public slots:
  void reject() override { RzButton2Click(); }

 protected:
  void done(int r) override;

 private:
  // The note that no drive was found, shown in ComboBox1; any other text there was typed.
  void ShowNoDrive();
  QString FNoDriveNote;
  TWifiSettings WifiSettings() const;

  rz::TRzCustomTreeView* FTreeView = nullptr;
  TEventNotify* Event1;
};

}  // namespace tavrino
