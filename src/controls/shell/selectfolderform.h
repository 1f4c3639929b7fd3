#pragma once
// The modal window of the folder-selection dialog: a shell tree of folders, Create Folder and Delete
// tool buttons, OK and Cancel, and a status bar with the selected folder's path shortened to fit.
#include <QDialog>
#include <functional>
#include <memory>

#include "controls/base/controltypes.h"
#include "controls/shell/shelltree.h"
#include "platform/base/colors.h"

class QFontMetrics;

namespace tavrino::rz {

class TCustomImageList;
class TRzBitBtn;
class TRzStatusBar;
class TRzToolButton;

enum TRzSelectFolderDialogOption {
  sfdoCreateDeleteButtons,
  sfdoContextMenus,
  sfdoReadOnly,
  sfdoIncludeNonFolders,
  sfdoOleDrag,
  sfdoOleDrop,
  sfdoCreateFolderIcon,
  sfdoDeleteFolderIcon,
  sfdoVirtualFolders,
  sfdoShowHidden
};
using TRzSelectFolderDialogOptions = uint32_t;  // bit per option
constexpr TRzSelectFolderDialogOptions Sfdo(TRzSelectFolderDialogOption o) { return 1u << o; }
inline constexpr TRzSelectFolderDialogOptions kDefaultSelectFolderOptions =
    Sfdo(sfdoContextMenus) | Sfdo(sfdoCreateFolderIcon) | Sfdo(sfdoDeleteFolderIcon) | Sfdo(sfdoShowHidden);

using TRzFolderBrowseSelChangeEvent = std::function<void(QObject* sender, const PItemIDList& newSel)>;

// Fits a path into MaxWidth pixels by replacing leading folders with "...".
QString ShortenPathToWidth(const QString& path, const QFontMetrics& metrics, int maxWidth);
// Drops the first folder of a directory part ("/a/b/" becomes "/.../b/").
void DropLeadingFolder(QString& dir);
// The form's caption when the dialog gives it no title, in the language of the form's other texts.
QString BrowseForFolderText();

class TRzSelectFolderForm : public QDialog {
  Q_OBJECT
 public:
  explicit TRzSelectFolderForm(QWidget* parent = nullptr);
  ~TRzSelectFolderForm() override;

  QString SelectedPathname() { return ShellTree->SelectedPathName(); }
  void SetSelectedPathname(const QString& value) { ShellTree->SetSelectedPathName(value); }
  QString Status() const;
  void SetStatus(const QString& value);
  bool OkEnabled() const;
  void SetOkEnabled(bool value);
  bool Executing() const { return false; }
  TRzSelectFolderDialogOptions Options() const { return FOptions; }
  virtual void SetOptions(TRzSelectFolderDialogOptions value);

  void InitFraming(TColor frameColor, TFrameStyle frameStyle, bool frameVisible, TFramingPreference framingPreference);
  void InitHotTracking(TColor buttonColor, bool hotTrack, TColor highlightColor, TColor hotTrackColor,
                       TRzHotTrackColorType hotTrackColorType);
  void InitShowButtonGlyphs(bool showButtonGlyphs);
  void InitToolButtons(TRzGradientColorStyle gradientColorStyle, TColor selectionColorStart,
                       TColor selectionColorStop, TColor selectionFrameColor, TRzVisualStyle visualStyle);

  TNotifyEvent OnFormShow, OnFormClose;
  TRzFolderBrowseSelChangeEvent OnSelChange;
  TRzShAddItemEvent OnAddItem;

  TRzToolButton* btnNewFolder;
  TRzToolButton* btnDeleteFolder;
  TRzShellTree* ShellTree;
  QWidget* ButtonPanel;
  TRzBitBtn* btnOk;
  TRzBitBtn* btnCancel;
  TRzStatusBar* RzStatusBar1;
  std::unique_ptr<TCustomImageList> ImageList1;

  // The four tool-button images, drawn here.
  static QImage ToolImage(int index);

 protected:
  virtual void LoadCaptions();
  void FormCreate();
  void FormResize();
  void ShellTreeChange(TTreeNode* node);
  void CreateBtnClick();
  void DeleteBtnClick();

  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int StatusWidth() const;
  TRzSelectFolderDialogOptions FOptions = 0;
};

}  // namespace tavrino::rz
