#pragma once
#include <QAction>
#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/colors.h"
#include "platform/base/freenode.h"

class QAction;
class QDialog;
class QLabel;
class QMdiArea;
class QMenu;

class QTimer;

namespace tavrino {

namespace gif {
class TGIFImage;
}
namespace rz {
class TCustomImageList;
class TPopupMenu;
class TRzButton;
class TRzCheckBox;
class TRzComboBox;
class TRzCustomTreeView;
class TRzDateTimePicker;
class TRzEdit;
class TRzGroupBox;
class TRzListBox;
class TRzMemo;
class TColorBox;
class TRzDateTimeEdit;
class TRzPageControl;
class TRzPanel;
class TRzRadioButton;
class TRzSizePanel;
class TRzSpinButtons;
class TRzSpinEdit;
class TRzStatusBar;
class TRzStatusPane;
class TRzTabSheet;
class TRzBitBtn;
class TRzTrackBar;
class TRzToolButton;
class TRzToolbar;
class TRzToolbarButton;
class TTreeNode;
}  // namespace rz
namespace skin {
class TbsSkinSpeedButton;
class TbsSkinToolBar;
}  // namespace skin

class TDeviceSearch;
class TFrmCheckSP;
class TfmProgressShow;
class TfmOpenProgress;
struct TDamagedArea;
class TfmSendProgram;
class TProgramSender;
class TLEDText;
enum class TParamChoice;
class TEventNotify;
class TfmDevice;
class TfmSetWifi;
class TfmLightSet;
class TfmAutoPowerOff;
class TfmUpdateForm;
class TfrmEditDevice;
class TfrmSwitchPage;
class TfrmUpdateContent;
class TLEDScreenMgr;
class TfmSaveToUDisk;
class TfmSendCommand;
class TLEDElement;
class TLEDScreen;
class TTxtInfo;
class TMMTimerMgr;
class TColorEgg;
class TAboutBox;
class TfmCheckPass;
class TfmNewScreen;
class TfmSelectTime;
class TScreenData;
struct TScreenProps;
class TShutdownWatchdog;
class TfmScreenDesign;
class TTimer;
class TCanvas;
class TMyRichEdit;
class TFontPanel;
class TBackgroundWork;
class TfmCustomBorderForm;
class TfrmAnimateWord;
class TLEDAnimateWord;
class TLEDPicture;
class TLEDClock;
class TLEDGIFAnimate;
struct TCoolWordBuild;
struct TNewAreaContext;
enum class TAreaKind;

// An item of the language menu: the language file it loads.
class TLanguageMenuItem : public QAction {
  Q_OBJECT
 public:
  using QAction::QAction;
  QString FileName;
};

// The main window: menus and toolbar over the project tree of screens, programs and areas, the design
// windows of the open screens, and the property pages below them. It relabels itself when the language
// changes (bus message 2), shows the card's version when a connection succeeds (bus message 3), and
// shortly after it first shows it opens the screens of the last run and connects to the card.
class TfmMain : public QMainWindow {
  Q_OBJECT
 public:
  // Tests and benchmarks give the design screens their own timer manager.
  explicit TfmMain(QWidget* parent = nullptr, std::shared_ptr<TMMTimerMgr> ATimerMgr = {});
  ~TfmMain() override;

  void LoadLanguage();

  // The document and design screen of the selected node's screen (the first screen without a selection).
  IFreeNode ScreenDocument() const;
  TLEDScreen* DesignScreen() const;

  // The creation steps: settings, captions, the window shown and painted, the delayed start scheduled.
  void FormCreate();
  // The delayed start, 100 ms after creation; runs once.
  void LoadStartupScreens();
  // Each open screen's design window shows its first program instead of an empty screen.
  void ShowFirstPrograms();
  // The one-shot update check, 3000 ms after creation.
  void tmr1Timer();
  QTimer* UpdateTimer() const { return tmr1; }
  // Messages of the design windows (1: a design window was clicked, LParam the window; 2: toggle
  // preview) and of the external updater (9998 its window, 9999 its verdict on future updates).
  void WMUserMessage(int WParam, qintptr LParam);
  // The close routine of the close box and of "退出".
  void FormCloseQuery(bool& CanClose);
  void E1Click();
  // The watchdog the close arms; not owned. None by default, so that a window closed inside a test
  // cannot end the test program; the application gives it the process's own.
  void SetShutdownWatchdog(TShutdownWatchdog* Watchdog) { FWatchdog = Watchdog; }

  void ConnectFromIni();
  // Points the connection at the saved settings; false when none are saved.
  bool UseSavedConnection();
  void DoSetConnect(bool AutoSet);
  void btnFindCardClick() { DoSetConnect(false); }
  // Shows a version reply ("01 01 02 0A 01" or the text form starting with "45") in the status pane
  // and switches picture compression as the card asks.
  void DisplayVersionToStatusBar(const QString& V);
  // Nothing has been heard from the card the link goes to: no version, no coded pictures, the plain effects.
  void ShowNoCardHeard();
  // The status of the connection to the card, made anew from Text whenever the language changes.
  // Version: the text is a card's version, so a card answered on the connection in use.
  void ShowDeviceStatus(std::function<QString()> Text, bool Version = false);
  void ShowDeviceStatusText(const QString& Path);  // a language text
  QString DeviceStatusText() const;
  // What the last exchange with the card in use said: silent, "未找到串口设备"; answered, the card's version
  // where it was read before, else nothing against it. The search and the dialogs that serve several cards
  // say their own.
  void CardHeard(bool Answered);
  // The entry effects the card model offers; the model it was last given.
  void LoadAnimateTypes(const QString& Model);
  const QString& CardModel() const { return FCardModel; }
  // Selects the area's own effect in the effect list, the card model's list with it added by name and a word
  // where the list lacks it.
  void ShowAreaEffect(const IFreeNode& Area);
  // The device search of the connect command, created on first use.
  TDeviceSearch& DeviceSearch();

  // ---- device search, device menu, 485-net mode, communication settings ----
  // The search window and the communication settings, created on first use and kept.
  TfmDevice& DeviceDialog();
  TfmSetWifi& SetWifiDialog();
  void mniWifiClick();
  // Shows the device menu when the last search found more than one device, one item per device
  // with the first ticked (a search points the manager there); hides it and the multi-device items
  // otherwise. The remarks dialog calls it again after a remark is stored, with KeepChoice: the list
  // is the one the menu was built from, so the card chosen in it stays ticked.
  void UpdateDeviceMenu(bool KeepChoice = false);
  void OnDeviceChange(QAction* Sender);
  void mi485NetClick();
  // At start-up: 485-net mode as [Setting] Is485Net left it.
  void Read485NetSetting();
  // The common frame of the multi-device dialogs: nothing while a search runs; Prepare, then the
  // dialog modally; afterwards the manager is closed and, for WiFi and UDP, back on the host it had.
  void RunDeviceDialog(QDialog& Dialog, const std::function<void()>& Prepare = {});
  // The image index a menu item shows (-1 none).
  void SetMenuImage(QAction* Item, int ImageIndex);

  QString StatusPaneCaption() const;
  void SetStatusPaneCaption(const QString& Text);

  // ---- brightness, timed power and firmware upgrade ----
  // Created on first use and kept.
  TfmLightSet& LightSetDialog();
  TfmAutoPowerOff& AutoPowerOffDialog();
  TfmUpdateForm& UpdateFormDialog();
  // The selected screen's brightness or timed power, modally; nothing while a search runs.
  void N28Click();
  void N29Click();
  // The firmware upgrade, after its own password prompt.
  void N5Click();
  TfmCheckPass* fmUpdatePass = nullptr;

  // ---- USB-disk export and group commands ----
  // Created on first use and kept.
  TfmSaveToUDisk& SaveToUDiskDialog();
  TfmSendCommand& SendCommandDialog();
  // The export of the selected screen; nothing while a search runs.
  void rztbUSBClick();
  // One command to every card found, through the frame of the multi-device dialogs.
  void miSendAllCommandClick();

  // ---- screens and files ----
  // Opens a ".led" file; false when it did not load (nothing is added, the file is left as it is).
  // The open command shows the error; start-up collects it through Failure and names every file
  // that did not open in one message. Damaged areas of a file that opens are named once each.
  // A file of LargeScreenFileBytes or more is read and parsed off the main thread with its progress
  // shown (OpenProgress), the event loop running meanwhile; until its tree is built the user may
  // cancel, which returns false with an empty Failure.
  bool OpenScreenFile(const QString& FileName, bool ShowErrors = false, QString* Failure = nullptr);
  qint64 LargeScreenFileBytes = qint64(8) << 20;
  // A screen whose document holds LargeScreenSaveBytes characters of text or more (a picture of
  // millions of dots) is written off the main thread from a copy, its progress shown in the same
  // window as an opening's, which holds off input meanwhile; every save returns once its file is
  // written, so closing the program waits for the files of all open screens.
  qint64 LargeScreenSaveBytes = qint64(4) << 20;
  TfmOpenProgress& OpenProgress();
  void O2Click();
  void S2Click();
  void SaveAll();
  // The design window's close event: saves the screen, then removes it. When the save fails the user
  // is asked, with the file and the reason, whether to close all the same; false (the screen stays,
  // still unsaved) when not.
  bool CloseScreen(TfmScreenDesign* Sender, rz::TTreeNode* ScreenNode);
  void SelectFirstItem();

  // ---- screen files ----
  void N1Click();
  // The smallest number from 1 up that no open screen has as its device number.
  int NextFreeDeviceNo() const;
  void N2Click();
  // In-place rename; S is the edited text and becomes the node's text. A screen's file follows its name.
  void TreeView1Edited(rz::TTreeNode* Node, QString& S);
  // Open: the file is also one of the screens open now ("UnCloseFile"); a copy saved under another name
  // is only recent.
  void AddRecentFile(const QString& FileName, bool Open = true);
  // AddRecentFile whose failure is shown on its own: the action that records the file goes on.
  void RecordRecentFile(const QString& FileName, bool Open = true);
  // The one message for a settings file that cannot be written.
  void ShowSettingsFailure(const std::exception& Error);
  bool FSettingsFailureShown = false;
  void RemoveUnclosedFile(const QString& FileName);
  // One item of "最近打开文件" per "ReOpen" entry whose file exists.
  void LoadRecentFiles();
  // The new-screen dialog: edits the proposed values, false when cancelled.
  std::function<bool(TScreenProps& Props)> EditNewScreen;

  // ---- sending programs ----
  // Sends every program of the selected node's screen, with the progress window shown; N26 clicks it.
  void btnSendProgramClick();
  // The device number and colour type (colour index + 1) of the node's screen.
  int GetScreenID(rz::TTreeNode* ANode) const;
  uint8_t GetScreenType(rz::TTreeNode* ANode) const;
  // The send road on the data module's manager, the progress window and the multi-card send dialog,
  // each made on first use.
  TProgramSender& Sender();
  TfmProgressShow& ProgressShow();
  TfmSendProgram& SendProgramDialog();
  TParamChoice AskScreenParamMismatch();
  std::unique_ptr<TFrmCheckSP> FrmCheckSP;

  // ---- languages ----
  // One item per valid language file of the resource folder, by the files' sort keys.
  void BuildLanguageMenu();
  std::vector<TLanguageMenuItem*> LanguageMenuItems() const;
  void SetLanguageMenuIcons();
  // Switches the language: every form relabels itself, the selected node's page is shown again.
  void LanguageMenuClick(TLanguageMenuItem* Item);
  // Opens the user manual of the current language.
  void N31Click();
  // The shell's open of a document; false when it did not open. Tests answer in its place.
  std::function<bool(const QString& FileName)> OpenDocument;

  // ---- screen parameters ----
  // The screen parameter dialog, created on first use; new screens and "屏参设置" show it.
  TfmNewScreen& NewScreenDialog();
  void N3Click();
  // Applies the dialog's values to the selected screen; its file follows the device name.
  void SetScreenParam();
  void mniN32Click();
  // Applies a parameter file to the selected screen; a file that lacks a value changes nothing.
  void SetScreenParamFromXML(const IFreeNode& AXML);
  TfmNewScreen* fmNewScreen = nullptr;

  // ---- small dialogs ----
  // The about box, created on first use.
  void N4Click();
  // The key sequence Q Z V K P: the serial monitor in the design area, unless one is shown there.
  void ColorEgg1GetEgg();
  // The password prompt of the screen parameters, asked once per run; true once it was answered.
  bool CheckScreenParamPass();
  TColorEgg* ColorEgg1 = nullptr;
  TfmCheckPass* fmCheckPass = nullptr;
  TAboutBox* AboutBox = nullptr;
  bool FSetPass = false;  // kept on purpose: the password is asked once per run, for every screen after it
  // Shows a dialog modally; tests answer in its place.
  std::function<int(QDialog* Dialog)> ShowDialog;

  // ---- tree ----
  rz::TTreeNode* GetRootNode(rz::TTreeNode* Node) const;
  IFreeNode GetProgramXML(rz::TTreeNode* Node) const;
  // The area element of an area node; fails with the language's text when the node is no area node or
  // its element is missing.
  IFreeNode GetElementXML(rz::TTreeNode* Node) const;
  // The same, null in both cases: for callers to which the area may have gone or not be selected.
  IFreeNode FindElementXML(rz::TTreeNode* Node) const;
  TScreenData* ScreenDataOf(rz::TTreeNode* Node) const;
  TfmScreenDesign* DesignOf(rz::TTreeNode* Node) const;
  void TreeView1Change(rz::TTreeNode* Node);
  void UpdateToolbar();
  void ShowPropertyPage(rz::TRzTabSheet* Page);
  void ShowScreenInfo(rz::TTreeNode* Node);
  // The design screen of a selected screen or program has no active area, and its page boxes say so.
  void DeactivateArea(TfmScreenDesign* Design);
  void rztbProgramClick();
  void N14Click();
  void N15Click();
  void N17Click();
  void btnDeleteClick() { N17Click(); }
  void N13Click();
  void PopupMenu1Popup();
  void rztbPreviewClick();
  void RzSizePanel1CanResize(int& NewWidth, bool& Resize);

  // ---- program display ----
  void ShowProgramOnDesignScreen(rz::TTreeNode* ProgramNode, bool ShowPage);
  void ApplyAreaCommonAttributes(TLEDElement* Element, const IFreeNode& Area);
  // Uses nothing of the window: it also runs off the main thread.
  static QImage GraphicToPic(const QImage& AGraphic, int R, int G, int B, int CW, int CH, int AColorType);
  std::unique_ptr<gif::TGIFImage> GraphicToGif(gif::TGIFImage* AGraphic, int R, int G, int B, int CW, int CH,
                                               int AColorType) const;
  void FillFormatCombos();
  // Fills the area pages from the area's element and makes its design element the active one.
  void LoadElementProperties(rz::TTreeNode* Node);

  // ---- area pages ----
  // The selected item's stored value; with nothing selected and more than one item, item 1 is selected.
  int GetComboValue(rz::TRzComboBox* Combo);
  void ShowEditPage(rz::TRzTabSheet* Page);
  void FillAreaPageCombos();
  void edtDirect1Change();
  void edtBorderColor1Change();
  void edtAnimateStyleChange();
  void edtMoveSpeedChange();
  void edtStayTimeChange();
  rz::TRzTabSheet* tbElement;
  rz::TRzPageControl *PageControl4, *PageControl3;
  rz::TRzTabSheet *TabSheet1, *TabSheet2;
  rz::TRzTabSheet *tbWordShowEdit, *tbTextEdit, *tbClockEdit, *tbCOMEdit, *tbCount, *tbPictureEdit, *tbGifEdit,
      *tbVirutClock, *tbAnimateWord;
  rz::TRzGroupBox *GroupBox11, *GroupBox3, *GroupBox4;
  QLabel *Label16, *Label22, *Label23, *Label24, *Label26, *Label44, *Label28, *lbAnimateSpeed, *Label30;
  rz::TRzEdit *edtPX, *edtPY, *edtPW, *edtPH;
  rz::TRzComboBox *edtDirect1, *lstCustomBorder1, *edtBorderColor1, *edtAnimateStyle;
  rz::TRzToolbarButton* SpeedButton5;
  rz::TRzSpinEdit *edtMoveSpeed, *edtStayTime;
  void OnRefreshLEDScreen(QObject* Sender);
  // Every node caption may be edited in place.
  bool TreeView1Editing(rz::TTreeNode* Node);
  void SetDeviceMenusEnabled(bool Enabled);
  void PageControl4DrawTab(TCanvas& Canvas, const QRect& Rect);
  // The pending subtitle render runs for the area it was started for before another node shows.
  void FlushSubtitleRender();
  // One line of the subtitle panel's font, in dots, as the design screen and the card draw it.
  int SubtitleLineHeight() const;
  // A change of the selected subtitle's rendering: rendered once, 300 ms after the last one.
  void StartSubtitleRender();

  // ---- subtitle ----
  void RenderSubtitle();
  void chkSingleLineClick();
  void rzcbContinueClick();
  void rzrbContinueToLeftClick();
  void rzedtInsetLenChange();
  void rzedtInsetLenExit();
  void rzedtInsetLenKeyDown(int& Key);
  void RzButton2Click() { rzedtInsetLenExit(); }
  void MyRichEdit1Change();
  // The panel's own change event: an edit, down to no text at all.
  void MyRichEdit1TextChange();
  void HorizontalToVerticalClick();
  void tmrRVEChangeTimer();
  void tmrSpaceTimer();
  // Starting a debounce timer: the work runs once, one interval after the last start.
  static void RestartTimer(TTimer& Timer);
  // The rich-text panel of the subtitle page: its document is what the subtitle renders.
  TMyRichEdit* MyRichEdit1 = nullptr;
  // The panel's background list: black only, as the subtitle is lit on dark dots.
  static void MyRichEdit1InitBackColorList(rz::TColorBox* ColorList);
  bool FSaveByRVE = false;
  std::unique_ptr<TTimer> tmrRVEChange, tmrSpace;
  rz::TRzPageControl* pcEffect;
  rz::TRzTabSheet *tbNormalEffect, *tbContinueEffect;
  rz::TRzCheckBox *chkSingleLine, *rzcbContinue, *cbHorizontalToVertical;
  rz::TRzRadioButton *rzrbContinueToLeft, *rzrbContinueToTop, *rzrbContinueToRight;
  QLabel* lbInsert;
  rz::TRzEdit* rzedtInsetLen;
  rz::TRzButton* RzButton2;

  // ---- text and voice ----
  void RzMemo2Change();
  void RzComboBox1Change();
  void edtTextColorChange();
  void RzCheckBox6Click();
  void RzComboBox2Change();
  void RzComboBox3Change();
  void RzComboBox4Change();
  void RzComboBox5Change();
  rz::TRzMemo* RzMemo2;
  QLabel *Label36, *Label37, *lbSpeaker, *lbSpeakSpeed, *lbSpeakCount, *lbPromptTone;
  rz::TRzComboBox *RzComboBox1, *RzComboBox2, *RzComboBox3, *RzComboBox4, *RzComboBox5;
  rz::TColorBox* edtTextColor;
  rz::TRzGroupBox* gbVoice;
  rz::TRzCheckBox* RzCheckBox6;

  // ---- clock ----
  void rzrbLineClockClick();
  void RzRadioButton4Click();
  void dtFormatsChange();
  void tmFormatsChange();
  void wkFormatsChange();
  void RzCheckBox9Click();
  void RzCheckBox10Click();
  void RzCheckBox11Click();
  void ClockFieldClick(rz::TRzCheckBox* Box);
  void cbDateChange();
  void cbTimeChange();
  void cbWeekChange();
  void RzEdit1Change();
  void RzEdit2Change();
  void FontPanel1FontChange();
  void FontPanel2FontChange();
  void RzMemo1Change();
  TFontPanel *FontPanel1, *FontPanel2;
  rz::TRzGroupBox* GroupBox14;
  rz::TRzRadioButton *rzrbLineClock, *RzRadioButton4;
  QLabel *Label49, *Label50, *Label51, *Label52;
  rz::TRzComboBox *dtFormats, *tmFormats, *wkFormats;
  rz::TRzCheckBox *RzCheckBox9, *RzCheckBox10, *RzCheckBox11, *RzCheckBox12, *RzCheckBox13, *RzCheckBox14,
      *RzCheckBox15, *RzCheckBox16, *RzCheckBox17;
  rz::TColorBox *cbDate, *cbTime, *cbWeek;
  rz::TRzEdit* RzEdit1;
  rz::TRzMemo* RzMemo1;

  // ---- countdown and temperature ----
  void EdtTimeFormatChange();
  void rzcbLineClick();
  void edtTargetDateChange();
  void edtTargetTimeChange();
  QLabel *Label33, *Label31, *Label32, *Label34;
  rz::TRzComboBox* EdtTimeFormat;
  rz::TRzEdit* RzEdit2;
  rz::TRzCheckBox* rzcbLine;
  rz::TRzDateTimeEdit *edtTargetDate, *edtTargetTime;

  // ---- count text ----
  void rzcbCount_formatChange();
  void rzcbCount_sizeChange();
  void cbCount_colorChange();
  void cbCount_notDownClick();
  void rzdtCount_target_dateChange();
  void rzdtCount_target_timeChange();
  void edtCount_append_frontChange();
  void edtCount_append_behindChange();
  QLabel *lbCount_size, *lbCount_color, *lbCount_target_date, *lbCount_target_time, *lbCount_fromat,
      *lbCount_append_front, *lbCount_append_behind;
  rz::TRzComboBox *rzcbCount_size, *rzcbCount_format;
  rz::TColorBox* cbCount_color;
  rz::TRzCheckBox* cbCount_notDown;
  rz::TRzDateTimeEdit *rzdtCount_target_date, *rzdtCount_target_time;
  rz::TRzEdit *edtCount_append_front, *edtCount_append_behind;

  // ---- analog clock ----
  void virtuClockChange();
  QLabel* Label54;
  rz::TColorBox* virtuClock;
  // The colour lists of the area pages for the screen's colour type (0 single, 1 dual, 2 full colour).
  void FillAreaColorLists(int ColorIndex);
  // The first colour of the text colour list of the node's screen: what typed text starts in.
  TColor FirstTextColor(rz::TTreeNode* Node) const;
  int FAreaColorIndex = 0;  // the screen colour type the area colour lists were filled for

  // ---- moving, sizing and adding areas ----
  // The design windows' move-size and activation events: the rectangle the element ended with goes into
  // the area, the position edits and the window caption.
  void ElementMoveSize(TfmScreenDesign* Sender, TLEDElement* Element);
  void ElementActive(TfmScreenDesign* Sender, TLEDElement* Element) { ElementMoveSize(Sender, Element); }
  // What a moved or sized area's content follows with.
  void AreaMoveSized(TLEDElement* Element, bool Sized);
  // The element's four bounds into the area, the position edits and the design window's caption; true
  // when its size changed.
  bool StoreElementBounds(TLEDElement* Element, const IFreeNode& Area);
  // Which: 0 X, 1 Y, 2 width, 3 height; the screen's check may change the value asked for.
  void SetElementBound(int Value, int Which);
  // Shift with an arrow sizes, Ctrl moves by the step; Delete deletes. A used key becomes 0.
  void MoveSizeByKey(int& Key, Qt::KeyboardModifiers Shift);
  void TreeView1KeyDown(int& Key, Qt::KeyboardModifiers Shift) { MoveSizeByKey(Key, Shift); }
  void edtPXExit();
  void edtPYExit();
  void edtPWExit();
  void edtPHExit();
  // Enter applies, Up and Down step through the spin buttons.
  void PositionEditKeyDown(rz::TRzEdit* Edit, int& Key);
  void RzSpinButtons1UpRightClick();
  void RzSpinButtons1DownLeftClick();
  void RzSpinButtons2UpRightClick();
  void RzSpinButtons2DownLeftClick();
  void RzSpinButtons3UpRightClick();
  void RzSpinButtons3DownLeftClick();
  void RzSpinButtons4UpRightClick();
  void RzSpinButtons4DownLeftClick();
  // The step of keyboard and spin-button moves, in dots.
  int MoveSizeStep() const;
  // Alerts and ends the command silently (false) when the program holds 8 areas.
  bool CheckAreaCount(rz::TTreeNode* ProgramNode);
  QString MakeUniqueName(rz::TTreeNode* Parent, const QString& BaseName) const;
  // Adds an area of the kind to the selected program; a failure takes back what was made so far.
  void AddArea(TAreaKind Kind);
  void rztbSubtitleClick();
  void rztbTextClick();
  void rztbClockClick();
  void rztbVirtualClockClick();
  void rztbDownCountClick();
  void rztbCountClick();
  void rztbTempAndHumidClick();
  void rztbGraphicClick();
  void rztbGifClick();
  void rztbAudioClick();
  void rztbCoolWordClick();
  // Test hook: runs once the tree node, element and document element of a new area exist.
  std::function<void()> OnAreaAdded;
  rz::TRzSpinButtons *RzSpinButtons1, *RzSpinButtons2, *RzSpinButtons3, *RzSpinButtons4;
  bool IsChanging = false;

  // ---- picture, GIF and background pages ----
  // The picture reduced into the selected picture area ("ShowPic", the element, the result preview).
  void PicToXmlAndShow(const QImage& AGraphic);
  // The reduced picture of a picture area into its "ShowPic" (given as picture data text), its element, the
  // result preview and "MaxSize": a reduction after a resize fills a room of another size.
  // Without an element (its program not shown) only "ShowPic" is written.
  void StorePictureResult(rz::TTreeNode* Node, const IFreeNode& Area, TLEDPicture* Element, const QImage& Result,
                          const QString& Shown);
  // The picture last decoded from a picture or GIF area's "内容" (a GIF's first frame), by the area's GUID, so that showing the area
  // again and moving its thresholds start from it instead of decoding tens of megabytes of text anew. An
  // entry serves only while the stored text is the one it was made from (same length and hash); the open
  // fills it with the picture it has at hand. Only the last few areas are kept.
  struct TSourcePicture {
    qsizetype Length = 0;
    size_t Hash = 0;
    QImage Picture;
    QImage Preview;  // the picture as the preview panel last showed it
  };
  QHash<QString, TSourcePicture> FSourcePictures;
  static constexpr int kSourcePictures = 4;
  // The GIF stored as the selected GIF area's "内容" and reduced into "ShowGif" and the element.
  void GifToXmlAndShow(gif::TGIFImage& Gif);
  // The threshold timers' work; each runs for the area its change was made in.
  void ApplyPictureThresholds();
  void ApplyGifThresholds();
  // A threshold or resize change still pending runs for its own area now.
  void FlushImageThresholds();
  void SpeedButton2Click();
  void tbQValueChange();
  void SpeedButton3Click();
  void tbQValueGifChange();
  void SpeedButton1Click();
  void tbBackGroundChange();
  void edtBgAnimateTypeChange();
  void edtBgDelayChange();
  void pnPreviewResize();
  void pnPreviewGifResize();
  // The stored "背景" of an area on its design element (type, threshold, delay, picture).
  void ApplyStoredBackground(TLEDElement* Element, const IFreeNode& Area);
  std::unique_ptr<TTimer> tmrPicRGBChange, tmrGifRGBChange;
  // Converting animated files and reducing GIFs run here, off the main thread.
  TBackgroundWork* FImageWork = nullptr;
  rz::TRzToolbarButton *SpeedButton2, *SpeedButton3, *SpeedButton1;
  rz::TRzGroupBox *GroupBox12, *GroupBox13, *GroupBox9;
  rz::TRzPanel *pnPreview, *pnPic, *pnPreviewGif, *pnShow, *pnBackGround, *pnBGShow;
  QLabel *imgPreview, *ImgPic, *imgPreviewGif, *imgShow, *imgBackGound, *ImgBGShow;
  rz::TRzTrackBar *tbQValue, *tbQValueGreen, *tbQValueBlue, *tbQValueGif, *tbQValueGifGreen, *tbQValueGifBlue,
      *tbBackGround;
  QLabel *Label35, *Label42, *Label47, *Label48, *Label53;
  rz::TRzComboBox* edtBgAnimateType;
  rz::TRzSpinEdit* edtBgDelay;

  // ---- cool words ----
  // The cool-word editor, created on first use and embedded in its page.
  TfrmAnimateWord& CoolWordEditor();
  // A rebuild of the editor, stored in its area: the document it was made of, the effect, the GIF.
  void CoolWordChanged(const IFreeNode& Area, TLEDAnimateWord* Element, const TCoolWordBuild& Build);
  // A cool word given another size than its animation was built for (pulled into a smaller room) gets
  // the animation the editor builds of its text and effect at its new size; Element none while its
  // program is not shown.
  void RebuildCoolWordArea(const IFreeNode& Area, TLEDAnimateWord* Element);
  // An edit of the cool word still waiting for its rebuild goes to its own area now.
  void FlushCoolWordRebuild();
  // Also waits for the rebuilds under way, for a save.
  void FinishCoolWordRebuilds();
  QPointer<TfrmAnimateWord> fmAnimateWord;

  // ---- custom border lists of the area and program pages ----
  void InitBorderLists();
  // Both lists are drawn as their patterns; no border is written in red.
  void lstCustomBorderDrawItem(rz::TRzComboBox* List, TCanvas& Canvas, int Index, const QRect& Rect, uint16_t State);
  void lstCustomBorder1Change();
  void lstCustomBorderChange();
  // The pattern editor on the list's entry (8 by 8 dots): replaced in the table, or added to it.
  void EditCustomBorder(rz::TRzComboBox* List);
  // The edited list's entries, duplicates removed, become the table; the other list is read again.
  void SaveCustomBorderList(rz::TRzComboBox* Edited, rz::TRzComboBox* Other);
  void lstCustomBorder1KeyDown();
  void lstCustomBorderKeyDown();
  void SpeedButton5Click();
  void SpeedButton4Click();
  // Both lists read the table again, each keeping the entry it showed.
  void ReloadBorderLists();
  QPointer<TfmCustomBorderForm> fmCustomBorder;

  // ---- program page ----
  // "1" and, for Monday to Sunday, "1" when its box is checked, else "0".
  QString GetWeekString() const;
  // An invalid week text checks every day.
  void SetWeekChecks(const QString& Week);
  void RzRadioButton1Click();
  void RzRadioButton2Click();
  void RzSpinEdit1Change();
  void RzSpinEdit2Change();
  void RzCheckBox5Click();
  void edtDirectChange();
  void edtBorderColorChange();
  void rzcbEnableTimeClick();
  void dtBeginChange();
  void dtEndChange();
  void rzcbWeek1Click();
  // At most 10 periods; the period dialog is made once.
  void rzbtAddPeriodClick();
  void RzButton1Click();
  TfmSelectTime* fmSelectTime = nullptr;

  // ---- zoom and page toolbar ----
  void sbPreviousClick();
  void sbNextClick();
  void sbOriginalClick();
  void sbEnlargeClick();
  void sbNarrowClick();
  void PlaceScreenControl();
  // What the design windows show in the main window's page and zoom labels.
  void SetPagePane(const QString& Text);
  void SetZoomPane(const QString& Text);

  // ---- device commands, the screen page's brightness and timed power, multi-card send ----
  // Created on first use and kept.
  TfrmEditDevice& EditDeviceDialog();
  TfrmSwitchPage& SwitchPageDialog();
  TfrmUpdateContent& UpdateContentDialog();
  void N6Click();
  void miEditDeviceClick();
  void miN32Click();
  void miN31Click();
  // One card command while the tree waits, then the success message.
  void RunCardCommand(const std::function<void(TLEDScreenMgr& LED)>& Command);
  void N24Click();
  void rztbTimingClick();
  void rztbClearClick();
  void RzButton4Click();
  void RzButton3Click();
  void RzBitBtn2Click();
  void RzBitBtn3Click();
  void N27Click();
  // The selected program alone, with its own end frame and no clock.
  void N25Click();
  // The screen page's brightness mode, levels, periods and timed power from the screen's document;
  // nothing is written meanwhile.
  void LoadScreenPageSettings(const IFreeNode& Screen);
  void ShowBrightnessPage(rz::TRzTabSheet* Page);
  rz::TRzGroupBox *GroupBox1, *GroupBox6;
  rz::TRzRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
  rz::TRzPageControl* PageControl2;
  rz::TRzTabSheet *tbDefault, *tbAutoCalc, *tbCustoms;
  rz::TRzTrackBar *RzTrackBar1, *RzTrackBar2, *RzTrackBar3, *RzTrackBar4, *RzTrackBar5;
  QLabel *lbTrackBar, *Label1, *Label2, *Label3, *Label7, *Label45, *Label8, *Label10;
  rz::TRzCheckBox *RzCheckBox1, *RzCheckBox2, *RzCheckBox3, *RzCheckBox7, *RzCheckBox4;
  rz::TRzDateTimePicker *RzDateTimePicker1, *RzDateTimePicker2, *RzDateTimePicker3, *RzDateTimePicker6,
      *RzDateTimePicker4, *RzDateTimePicker5;
  rz::TRzButton *RzButton3, *RzButton4, *RzButton5, *RzButton6;
  rz::TRzBitBtn *RzBitBtn1, *RzBitBtn2, *RzBitBtn3;

  bool IsLoading = false;
  bool IsShow = false;
  bool ConnectOK = false;
  bool IsComBusy = false;
  bool FDevicesFinding = false;
  std::function<QString()> FDeviceStatus;
  bool FDeviceStatusIsVersion = false;
  // Set while a dialog serving several cards, or another port, is open.
  bool FServingOtherCards = false;
  // The last version shown and the card it came from (connection kind and port or address).
  QString FVersionShown, FVersionShownCard;
  bool FbIs485Net = false;
  uint32_t Fautoupdatehandl = 0;
  // [Setting] keys read at creation and written back at close. The last three are the states of the clock
  // page's single-line radio button (enabled), the time areas' single-line check box (enabled) and the
  // horizontal-to-vertical box (visible) as the ini gave them; the close writes the controls' states.
  // FSaveByRVE is one of them too; the renderers ask SubtitleByReport, which reads the same key.
  bool FbGifThumbnail = true;
  bool FLineClock = true, FLineTimeArea = true, FHorizontalToVertical = true;
  // The toolbar's context menu item that opens its customise dialog.
  QAction* miCustomizeToolbar = nullptr;

  // Replaceable for tests: the updater launch and the connection check of the data module.
  std::function<void(int CallType, uint32_t ParentHandle, int Language, const QString& Folder)> StartUpdater;
  std::function<bool(const QString& ACOM)> ConnectCard;

  // Menus.
  QMenu *F1, *S1, *O1, *L1, *A1, *N19, *miSelectDevice;
  QAction *N1, *O2, *S2, *N2, *U1, *E1;
  QAction *N3, *mniN32, *mniWifi, *miEditDevice, *mi485Net;
  QAction *N6, *N8, *N9, *C1, *N11, *N12, *N22, *N24, *N27, *N28, *N29, *miSendAllCommand, *miN32;
  QAction *N4, *miN31, *N31, *N5;
  // The tree's popup menu.
  rz::TPopupMenu* PopupMenu1;
  QAction *N26, *N25, *N13, *N14, *N15, *N16, *N17;

  // Toolbar.
  rz::TRzToolbar* RzToolbar1;
  rz::TRzToolButton *btnFindCard, *rztbProgram, *rztbSubtitle, *rztbClock, *rztbVirtualClock, *rztbDownCount,
      *rztbCount, *rztbTempAndHumid, *rztbGraphic, *rztbGif, *rztbText, *rztbAudio, *rztbCoolWord, *btnDelete,
      *rztbPreview, *btnSendProgram, *rztbLight, *rztbUSB, *rztbTiming, *rztbClear;
  rz::TCustomImageList* imgResources;

  // Tree, design area, pages.
  rz::TRzSizePanel* RzSizePanel1;
  rz::TRzPageControl* RzPageControl1;
  rz::TRzTabSheet* tbTVPrograms;
  rz::TRzCustomTreeView* TreeView1;
  QMdiArea* sbShow;
  rz::TRzPanel* Panel1;
  rz::TRzPageControl* PageControl1;
  rz::TRzTabSheet *tbScreen, *tbProgram;

  // Screen page.
  rz::TRzGroupBox* GroupBox2;
  QLabel *Label4, *Label5, *Label6, *Label9, *Label14, *Label11, *Label13, *Label46;
  QLabel *lbDeviceNO, *lbDeviceName, *lbScreenWidth, *lbScreenHeight, *lbScreenColor, *lbDataKind, *lbOEKind, *lbMemo;

  // Program page.
  rz::TRzGroupBox *GroupBox7, *GroupBox8, *GroupBox10;
  rz::TRzRadioButton *RzRadioButton1, *RzRadioButton2;
  rz::TRzSpinEdit *RzSpinEdit1, *RzSpinEdit2;
  rz::TRzCheckBox* RzCheckBox5;
  QLabel *Label15, *Label43, *Label18, *Label19, *Label20, *Label21;
  rz::TRzComboBox *edtDirect, *lstCustomBorder, *edtBorderColor;
  rz::TRzToolbarButton* SpeedButton4;
  rz::TRzCheckBox* rzcbEnableTime;
  rz::TRzPanel* pnl1;
  rz::TRzDateTimePicker *dtBegin, *dtEnd;
  rz::TRzCheckBox* rzcbWeek[7];
  rz::TRzListBox* rzlistbox1;
  rz::TRzButton *rzbtAddPeriod, *RzButton1;

  // Zoom and page toolbar.
  skin::TbsSkinToolBar* rzplScreenControl;
  skin::TbsSkinSpeedButton *sbPrevious, *sbNext, *sbOriginal, *sbEnlarge, *sbNarrow;
  QLabel *stPage, *lbZoomSize;

  rz::TRzStatusBar* RzStatusBar1;
  rz::TRzStatusPane *RzStatusPane1, *rzspMaxSize;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Stores the size a text size list shows into the area and its element; one drawn taller than the area is
  // refused with a word and the list's second size stands in. Whether it was refused.
  bool StoreFittingFontSize(rz::TRzComboBox* Sizes, const IFreeNode& Area, TLEDText& Element);
  void BuildMenus();
  void BuildToolbar();
  void BuildTree();
  void BuildPages();
  void BuildProgramPage();
  void BuildAreaPages();
  void LoadAreaPagesCaptions();
  void BuildSubtitlePage();
  void BuildKindPages();
  void LoadKindPagesCaptions();
  void LayoutVoiceGroup();
  void FillKindPageCombos();
  // The kind page's part of loading an area.
  void LoadSubtitlePage(const IFreeNode& Area, TLEDElement* Element);
  void LoadKindPage(const IFreeNode& Area, TLEDElement* Element);
  void LoadCoolWordPage(const IFreeNode& Area, TLEDElement* Element);
  // The add command's cool word: the editor embedded and holding the welcome text, which the new area stores.
  void SetUpNewCoolWord(TNewAreaContext& Context);
  // The editor holds the lines as centred paragraphs at Size points, as a new cool word does.
  void LoadNewCoolWord(const QStringList& Lines, int Size);
  // Text in as few lines as fit Width dots at Size points, broken only where a line may break (between
  // words, between Chinese characters); a word wider than Width keeps a line of its own.
  QStringList WrapNewCoolWord(const QString& Text, int Size, int Width);
  // The size a new cool word's text has and the smaller ones of the editor's size list, largest first.
  std::vector<int> NewCoolWordSizes();
  // The editor's word drawn for a room Width dots wide: its lines, and the room it takes (its widest line by
  // all its lines).
  TTxtInfo CoolWordLayout(int Width);
  static QSize CoolWordExtent(const TTxtInfo& Layout);
  // The insert length in dots shown for a subtitle, from its stored percentage.
  void ShowInsertLength(TLEDElement* Element);
  // Tells the selected area's design window, once the event loop runs again, that its element changed.
  void NotifyDesignWindow();
  // The clock, countdown and temperature fonts: stored, and refused when taller than the area.
  void ApplyClockFont(TFontPanel* Panel);
  void StoreTarget(rz::TRzDateTimeEdit* DateEdit, rz::TRzDateTimeEdit* TimeEdit);
  // The subtitle a pending render belongs to (its identity), and the render itself.
  QString FRenderGUID;
  void RenderSubtitleFor(rz::TTreeNode* Node);
  rz::TTreeNode* FindAreaNode(const QString& GUID) const;
  // The selected area's element on its design screen and its node in the document.
  TLEDElement* SelectedAreaElement() const;
  IFreeNode SelectedArea() const;
  void BuildImagePages();
  void DeleteBorderEntry(rz::TRzComboBox* Edited, rz::TRzComboBox* Other);
  void LoadImagePagesCaptions();
  void LoadImagePage(const IFreeNode& Area, TLEDElement* Element);
  void ApplyPictureThresholdsFor(rz::TTreeNode* Node);
  // An image or cool-word area found again by its GUID when long work comes back; Area and Element are empty when it
  // has gone meanwhile, Element alone while another program of its screen or the screen is shown: the area
  // still takes the work's result, and its element is built from it when its program is shown again.
  struct TImageArea {
    rz::TTreeNode* Node = nullptr;
    IFreeNode Area;
    TfmScreenDesign* Design = nullptr;
    TLEDElement* Element = nullptr;
  };
  TImageArea ImageAreaOf(const QString& GUID) const;
  // The reduced GIF (as GIF file bytes) into a GIF area's "ShowGif", its element and the result preview.
  // Without an element (its program not shown) only "ShowGif" is written.
  void StoreGifResult(const TImageArea& Target, TLEDGIFAnimate* Element, const QByteArray& Shown);
  // Reduce a picture or GIF area's source with the element's thresholds into its result, off the main thread;
  // an area whose program is not shown, with its stored thresholds into the room given (none: not at all).
  void ReducePictureArea(const QString& GUID, QSize Room = QSize());
  void ReduceGifArea(const QString& GUID, QSize Room = QSize());
  // Every picture and GIF area of a screen reduced again, after its colour type changed.
  void ReduceImageAreasOf(const IFreeNode& Root);
  // The source preview of a picture or GIF area in its page's preview: at once when its picture is known,
  // else once decoded.
  void ShowPictureSource(const QString& GUID, const IFreeNode& Area, QLabel* Image, rz::TRzPanel* Panel);
  // The known picture of an area whose stored text has this length and hash; null when not known.
  TSourcePicture* SourcePictureOf(const QString& GUID, qsizetype Length, size_t Hash);
  void RememberSourcePicture(const QString& GUID, qsizetype Length, size_t Hash, const QImage& Picture);
  QStringList FSourceOrder;  // the areas of FSourcePictures, the one used last at the end
  void ShowPictureResult(const QImage& Result);
  void ShowGifResult(gif::TGIFImage& Result);
  void ApplyGifThresholdsFor(rz::TTreeNode* Node);
  void ShowImageWorkProgress(int Percent);
  QString FPicRGBGUID, FGifRGBGUID;  // the areas the pending threshold changes belong to
  QString FStatusText;               // what the status pane says when no long work shows its progress there
  bool FWorkShown = false;
  void BuildScreenControl();
  void BuildStatusBar();
  void InitConnection();
  void InitScreenFiles();
  void InitDialogs();
  void InitLanguages();
  void InitDeviceCommands();
  void InitUDiskCommands();
  void InitScreenParams();
  void ApplyScreenParams(const std::vector<std::pair<QString, QString>>& Params);
  void InitSending();
  void BuildScreenPageDevice();
  void LoadScreenPageCaptions();
  void InitCardCommands();
  void InitAreaEditing();
  void InitProgramPage();
  IFreeNode SelectedProgram() const;
  QString PeriodListText() const;
  // The area's element on the design screen, built from the area's attributes.
  TLEDElement* AddAreaElement(TLEDScreen* Screen, const IFreeNode& Area, bool& Sized);
  // The single-line states a new countdown or temperature area may be fitted with: both, or only the one
  // its box shows where the settings disable the box.
  std::vector<bool> TimeAreaLineStates() const;
  // What a new area shows, made to show whole: each of States (what it shows, set through its page as
  // a user would) in turn until the area, grown into free dots, holds Needed (inside its border); where
  // no room beside it holds any, the area takes the screen's top-left quarter.
  void FitNewArea(TLEDElement& AArea, const std::function<QSize()>& Needed,
                  const std::vector<std::function<void()>>& States);
  // FitNewArea of a clock, countdown or temperature area, drawn once, in the state it keeps.
  void FitNewTimeArea(TLEDClock& AArea, const std::vector<std::function<void()>>& States);
  void ReadSettings();
  void WriteSettings();
  // Saves every open screen; the files that could not be written, each with its reason.
  QStringList SaveAllForClose();
  // Reads and checks a large screen file on a thread of its own while the event loop runs; nullptr
  // when the user cancelled.
  IFreeNode ReadLargeScreenFile(const QString& FileName, std::vector<TDamagedArea>& Damaged);
  // Renders and thresholds still waiting for their quiet time, into their areas now.
  void FlushPendingEdits();
  // New identities for what an open screen, or the file itself, already uses.
  void GiveOwnIdentities(const IFreeNode& Root) const;
  TBackgroundWork* FOpenWork = nullptr;
  TBackgroundWork* FSaveWork = nullptr;
  QPointer<TfmOpenProgress> fmOpenProgress;
  // Adds the screen's node and design window; the document must carry its identity.
  rz::TTreeNode* AttachScreen(std::unique_ptr<TScreenData> Data);
  void CreateDefaultScreenNode();
  void SaveScreen(TScreenData& Data);
  // Writes the screen's file and marks it as holding the document of this digest, taken before the write.
  void WriteScreen(TScreenData& Data, const QByteArray& Digest);
  // Every write of a screen document into a file goes through here (see LargeScreenSaveBytes).
  void WriteScreenFile(const IFreeNode& Root, const QString& FileName);
  // SaveScreen for the saves the user did not ask for: a screen opened with errors is written over
  // its file only when Ask is set and the user agrees. False when it was not saved.
  bool SaveScreenUnlessDamaged(TScreenData& Data, bool Ask);
  // Writes the screen to a new file first and only then removes its old one; on failure the screen
  // keeps its old file. A file another open screen writes is refused before anything changes.
  void MoveScreenFile(TScreenData& Data, const QString& NewFileName);
  // The file a screen renamed to DeviceName moves to: the Devices folder's file of that name, or, where a
  // file of that name holds a screen not open now, the first free "<name> (n).led" (FreeScreenFileName).
  QString RenamedScreenFile(const TScreenData& Data, const QString& DeviceName) const;
  // The node of the open screen, other than Except, whose file is FileName; nullptr when none.
  rz::TTreeNode* ScreenNodeOfFile(const QString& FileName, const TScreenData* Except) const;
  // Raises the language's refusal when FileName is the file of an open screen other than Data's.
  void CheckScreenFileFree(const TScreenData& Data, const QString& FileName) const;
  void MoveProgram(bool Up);
  void FillProgramPage(const IFreeNode& Program);
  void SetPreviewLook(bool Previewing);
  void ShowMaxSize(const IFreeNode& Node);
  void SetTbButtonsEnabled(bool Enabled);

  std::shared_ptr<TMMTimerMgr> FTimerMgr;
  TEventNotify* FEventNotify;
  QTimer* tmr1 = nullptr;
  TShutdownWatchdog* FWatchdog;
  // Shared only so that this header and the window's creation need not see the search's definition.
  std::shared_ptr<TDeviceSearch> FDeviceSearch;
  bool FStarted = false;
  QPointer<TfmDevice> fmDevice;
  QPointer<TfmSetWifi> fmSetWifi;
  QPointer<TfmLightSet> fmLightSet;
  QPointer<TfmAutoPowerOff> fmAutoPowerOff;
  QPointer<TfmUpdateForm> fmUpdateForm;
  QPointer<TfmSaveToUDisk> fmSaveToUDisk;
  QPointer<TfmSendCommand> fmSendCommand;
  std::unique_ptr<TProgramSender> FSender;
  std::unique_ptr<TfmProgressShow> fmProgressShow;
  QPointer<TfmSendProgram> fmSendProgram;
  QPointer<TfrmEditDevice> frmEditDevice;
  QPointer<TfrmSwitchPage> frmSwitchPage;
  QPointer<TfrmUpdateContent> frmUpdateContent;
  QString FCardModel;
  QWidget* FFrame = nullptr;
};

// Icons of the tree's nodes in imgResources.
inline constexpr int kImageScreen = 0, kImageProgram = 59, kImagePreview = 11, kImageCancelPreview = 32;
// The tree image of an area node by its element name; -1 for a name of no area.
int AreaNodeImage(const QString& NodeName);

// "文件(F)" becomes "文件(&F)": the letter in the closing parentheses is the item's hot key.
QString MenuCaptionText(const QString& Text);
void SetMenuCaption(QAction* Item, const QString& Text);
void SetMenuCaption(QMenu* Item, const QString& Text);
// Refills the boxes with the entries of the language list "配置参数/" + Name: the text is an entry's
// "名称", the stored value its "值".
void FillCombosFromConfig(std::initializer_list<rz::TRzComboBox*> Combos, const QString& Name);
// Refills the boxes with the entries of a section of "SysParams.db": the text is an entry's value, the
// stored value its key; a border list ("CustomBorder") starts with "no border" stored as -1.
void FillCombosFromSysParams(std::initializer_list<rz::TRzComboBox*> Combos, const QString& Section);
// Orders language items by their sort keys as numbers: -1, 0 or 1.
int CompareLanguageSortKey(const QString& Key1, const QString& Key2);

}  // namespace tavrino
