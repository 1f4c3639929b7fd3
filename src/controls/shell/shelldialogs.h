#pragma once
// Components that ask the user for a shell folder in a modal dialog and keep the dialog form's
// position, size and window state from one run to the next (also in the settings store or a stream).
#include <QObject>
#include <QString>

#include "controls/base/controltypes.h"
#include "controls/base/regini.h"
#include "controls/shell/selectfolderform.h"
#include "controls/shell/shelllocator.h"
#include "platform/base/colors.h"

class QIODevice;

namespace tavrino::rz {

enum TPosition : uint8_t {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };

class TRzShellDialog : public QObject {
  Q_OBJECT
 public:
  explicit TRzShellDialog(QObject* parent = nullptr) : QObject(parent) {}

  // True when the user closed the dialog with OK. A second call while one runs fails.
  bool Execute();
  bool Executing() const { return FExecuting; }

  // The form state: 18 bytes (left, top, width, height as 32-bit little-endian, then window state
  // and position). A short stream fails with "Stream read error"; bad values keep the current ones.
  virtual void ReadStateFromStream(QIODevice& stream);
  virtual void WriteStateToStream(QIODevice& stream);
  // The same bytes as one binary value of the settings store; false (nothing changed) when the value
  // is missing or bad. Before the first save there is no value, which is an answer, not an error.
  bool ReadStateFromRegistry(TRzRegKey baseKey, const QString& subKeyName, const QString& valueName);
  void WriteStateToRegistry(TRzRegKey baseKey, const QString& subKeyName, const QString& valueName);

  QString Title() const { return FTitle; }
  void SetTitle(const QString& value) { FTitle = value; }
  TPosition FormPosition() const { return FFormPosition; }
  void SetFormPosition(TPosition value) { FFormPosition = value; }
  int FormLeft() const { return FFormLeft; }
  void SetFormLeft(int value) { FFormLeft = value; }
  int FormTop() const { return FFormTop; }
  void SetFormTop(int value) { FFormTop = value; }
  int FormWidth() const { return FFormWidth; }
  void SetFormWidth(int value) { FFormWidth = value; }
  int FormHeight() const { return FFormHeight; }
  void SetFormHeight(int value) { FFormHeight = value; }
  TWindowState FormWindowState() const { return FWindowState; }
  void SetFormWindowState(TWindowState value) { FWindowState = value; }

  TColor FrameColor = clBtnShadow;
  TFrameStyle FrameStyle = fsFlat;
  bool FrameVisible = false;
  TFramingPreference FramingPreference = fpXPThemes;
  TColor ButtonColor = clBtnFace;
  bool ShowButtonGlyphs = false;
  TColor HighlightColor = clHighlight;
  bool HotTrack = false;
  TColor HotTrackColor = 0x00149BF0;
  TRzHotTrackColorType HotTrackColorType = htctActual;
  TRzGradientColorStyle ToolBtnGradientColorStyle = gcsSystem;
  TColor ToolBtnSelectionColorStart = clBtnFace;
  TColor ToolBtnSelectionColorStop = clBtnShadow;
  TColor ToolBtnSelectionFrameColor = cl3DDkShadow;
  TRzVisualStyle ToolBtnVisualStyle = vsWinXP;

  TNotifyEvent OnInitialized, OnFormShow, OnFormClose;

 protected:
  virtual void FireInitialized() {
    if (OnInitialized) OnInitialized(this);
  }
  virtual bool RunDialog() = 0;
  virtual QString ClassName() const { return QStringLiteral("TRzShellDialog"); }

  TPosition FFormPosition = poScreenCenter;
  int FFormLeft = -1, FFormTop = -1, FFormWidth = -1, FFormHeight = -1;
  TWindowState FWindowState = wsNormal;
  QString FTitle;
  bool FExecuting = false;
};

class TRzCustomSelectFolderDialog : public TRzShellDialog {
  Q_OBJECT
 public:
  explicit TRzCustomSelectFolderDialog(QObject* parent = nullptr);
  ~TRzCustomSelectFolderDialog() override;

  QWidget* Form() const { return FForm; }
  TRzShellLocator& SelectedFolder() { return FSelectedFolder; }
  void SetSelectedFolder(TRzShellLocator* value) { FSelectedFolder.Assign(value); }
  TRzShellLocator& BaseFolder() { return FBaseFolder; }
  void SetBaseFolder(TRzShellLocator* value) { FBaseFolder.Assign(value); }
  QString SelectedPathName() { return FSelectedFolder.PathName(); }
  void SetSelectedPathName(const QString& value) { FSelectedFolder.SetPathName(value); }
  QString Status() const { return FStatus; }
  void SetStatus(const QString& value);
  // The OK button's state; only while the form exists.
  bool OkEnabled() const;
  void SetOkEnabled(bool value);
  TRzSelectFolderDialogOptions Options() const { return FOptions; }
  void SetOptions(TRzSelectFolderDialogOptions value) { FOptions = value; }

  TRzShAddItemEvent OnAddItem;
  TRzFolderBrowseSelChangeEvent OnSelChange;

 protected:
  bool RunDialog() override;
  QString ClassName() const override { return QStringLiteral("TRzSelectFolderDialog"); }
  virtual TRzSelectFolderForm* MakeForm();
  virtual void PrepareForm(TRzSelectFolderForm* form);
  virtual void StoreFormState(TRzSelectFolderForm* form);

 private:
  TRzSelectFolderForm* FForm = nullptr;
  TRzShellLocator FBaseFolder, FSelectedFolder;
  TRzSelectFolderDialogOptions FOptions = kDefaultSelectFolderOptions;
  QString FStatus;
};

using TRzSelectFolderDialog = TRzCustomSelectFolderDialog;

}  // namespace tavrino::rz
