#pragma once
// The screen parameter dialog: the hardware of one screen (colour, unit board, size, polarities, scan
// wiring, card language), read from and written to the card, and exported to or imported from a
// parameter file (".qv") in "DevSet\".
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include "app/device/devicedialog.h"
#include "ledscreen/document/screendoc.h"
#include "platform/base/freenode.h"

class QLabel;

namespace tavrino {

class TEventNotify;
class TScreenParamStream;
struct TScreenProps;
namespace rz {
class TRzButton;
class TRzCheckBox;
class TRzComboBox;
class TRzEdit;
class TRzGroupBox;
class TRzLabel;
class TRzRadioButton;
class TRzRadioGroup;
class TRzSpinEdit;
}  // namespace rz

// Screen parameters as attribute name and text, in the order they are stored.
using TScreenParamList = std::vector<std::pair<QString, QString>>;

// A stored unit-board kind names the custom list when it is the caption of
// "显示屏编辑界面/自定义单元板" in any language file, or "1"; any other text (the common list's caption, "0")
// is the common list.
bool IsCustomUnitBoard(const QString& Kind);

// Checks a screen node (a parameter file or a screen document) whole before anything is taken from it:
// a missing attribute fails as the XML layer does, naming it; so does an attribute that must be a
// number and is none. "RGB类型INDEX", "语言" and the informational texts may be missing.
void CheckScreenParamNode(const IFreeNode& AXML);
// The parameters an imported file gives a screen, in the order they are copied; checked whole first
// (see above; the colour index must also be 0, 1 or 2), so that a bad file changes nothing.
TScreenParamList ScreenParamsFromXML(const IFreeNode& AXML);

// Scan group (0 1/16, 1 1/8, 2 1/4, 3 static) and wiring position of a scan type 0..17; false for others.
bool ScanTypePlace(int ScanType, int& Group, int& Position);
// The wiring picture of a scan type ("8_4.bmp"); empty when it has none.
QString ScanTypePicture(int ScanType);

// The file dialogs' filter of screen parameter files, in the interface's language.
QString ParamFileFilter();
// A parameter file the user picks in "DevSet\": an empty node when nothing is picked or the name does not
// end in ".qv" exactly; a file that is no XML document fails with the language's words for it.
IFreeNode ChooseScreenParamFile();

class TfmNewScreen : public TDeviceDialog {
  Q_OBJECT
 public:
  explicit TfmNewScreen(QWidget* parent = nullptr);
  ~TfmNewScreen() override;

  void LoadLanguage();
  // Prepares the dialog for a new screen: the first common single-colour board, one board large.
  void NewScreen(const QString& AName, int ADevNO);
  // Fills the dialog from a screen root; the node is checked whole first, so a bad one changes nothing.
  void LoadScreen(const IFreeNode& AXML);
  bool IsNew() const { return FIsNew; }

  // The scan type number of the chosen group and the position in AComBox (cbbScan).
  int GetTScanType(rz::TRzComboBox* AComBox) const;
  // Selects scan type Index 0..17 with its group, position and picture; other values do nothing.
  void GetcbbScanItem(int Index);
  // 0, 1, 2 for the checked colour (1 when none): the card's colour style.
  int GetDeviceColor() const;
  // 1, 2, 3 for the checked colour (1 when none): ini "ScreenColor".
  int GetDeviceColorEx() const;

  // What a new screen takes from the dialog after OK.
  void GetScreenProps(TScreenProps& Props) const;
  // What a changed screen takes from the dialog after OK, in the order the screen gets them
  // ("显示等级" is the caller's, before "语言").
  TScreenParamList ScreenParams() const;
  // The parameter file's attributes, in the file's order.
  TScreenParamList ExportParams() const;

  // Handlers.
  void RadioButton1Click();
  void RadioButton4Click();
  void RadioButton5Click();
  void unitPadKindChange();
  void unitPadKindCustomChange();
  void edtScreenWidthChange();
  void edtScreenHeightChange();
  void edtScreenWidth2Change();
  void edtScreenHeight2Change();
  void edtScreenWidthExit();
  void edtScreenHeightExit();
  void rgScanClick();
  void cbbScanChange();
  void SpeedButtonReadScreenParam1Click(QWidget* Sender);
  void SpeedButtonWriteScreenParam1Click(QWidget* Sender);
  void RzBtExportClick();
  void RzBtLoadClick();
  void RzButton1Click();

  // Applies the dialog to the screen it was opened for, after a card write of an existing screen.
  std::function<void()> OnApplyToScreen;

  rz::TRzSpinEdit* edtDeviceNO;
  rz::TRzEdit *edtDeviceName, *edtDeviceMemo;
  rz::TRzLabel *Label7, *Label8, *Label14;
  rz::TRzGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *grpLine;
  rz::TRzRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4, *RadioButton5;
  rz::TRzComboBox *unitPadKind, *unitPadKindCustom;
  rz::TRzSpinEdit *edtScreenWidth2, *edtScreenHeight2, *edtScreenWidth, *edtScreenHeight;
  rz::TRzLabel *Label13, *Label15, *Label9, *Label1, *Label18, *Label20, *Label2, *Label3, *Label10;
  rz::TRzEdit *Edit2, *Edit3;
  rz::TRzLabel *Label4, *Label5, *Label6, *lblRGBType, *LbLanguage, *lblUseId;
  rz::TRzComboBox *edtDataKind, *edtOEKind, *cbbScan, *edtScanType, *cbbRGBType, *RzCbLanguage;
  rz::TRzRadioGroup* rgScan;
  QLabel* img1;
  rz::TRzCheckBox* RzCbCheckSP;
  rz::TRzSpinEdit* RzSpinDeviceId;
  rz::TRzButton *btnReadScreenParam, *btnWriteScreenParam, *RzBtLoad, *RzBtExport, *RzButton1;
  TEventNotify* Event1;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void FillParamLists();
  QString GetColorWord() const;
  IFreeNode CommonBoards() const;
  void FillScanList();
  void ShowScanPicture(int ScanType);
  void SetBoardSteps(int Width, int Height);
  // No board chosen: the dot fields step by one dot.
  void ClearBoardSteps();
  // The stored value of the chosen board of the list in use.
  int SelectedBoard() const;
  // The screen's order, or the parameter file's (no colour name; scan type before RGB type).
  TScreenParamList ParamList(bool FileOrder) const;
  void DotsChanged(rz::TRzSpinEdit* Dots, rz::TRzSpinEdit* Boards);
  void BoardsChanged(rz::TRzSpinEdit* Boards, rz::TRzSpinEdit* Dots);
  void BoardsLeft(rz::TRzSpinEdit* Boards, rz::TRzSpinEdit* Dots);
  void DotsLeft(rz::TRzSpinEdit* Dots);
  void ShowProducts();
  // The values of a card's reply that no field of the dialog can hold, each with its caption.
  QStringList OutsideTheDialog(const TScreenParamStream& Card) const;
  // Shows the alert Text when Failed; answers Failed.
  static bool Refused(bool Failed, const QString& Text);
  void WriteIni();
  // The comparison setting as saved last, into its box.
  void ReadScreenParamCheck();
  // The device id and its label, shown as [Setting] SetDeciceId asks.
  void ShowDeviceId();
  int ScreenWidth() const;
  // A size field with the focus is left, as a click on a button leaves it: snapped to boards and clamped.
  void LeaveTypedSize();
  // A side of the screen outside 1 to 9000 dots.
  bool SidesOutside() const;
  int ScreenHeight() const;
  int ColorIndex() const;

  bool FIsBusy = false;
  bool FScreenParamCheckShown = true;  // the setting as the box was last filled from it
  bool FIsNew = false;
};

}  // namespace tavrino
