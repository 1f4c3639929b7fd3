#pragma once
// The rich-text editing panel: a toolbar of our own controls above an editor on the host's document
// side, its own text and paragraph styles, RVF storage (packed or not) and the table and link dialogs.
#include <QImage>
#include <QStringList>
#include <functional>
#include <memory>

#include "controls/widgets/panel.h"
#include "platform/base/colors.h"
#include "platform/graphics/font.h"

class QAction;
class QDialog;
class QIODevice;
class QMenu;

namespace tavrino {

class TRichEditHost;
class TF_SetTable;
struct TStyleControls;
class TSpreadsheetApp;

namespace rv {
class TGraphic;
class TDaruZadeEdit;
class TRVStyle;
class TFontInfo;
}  // namespace rv

namespace rz {
class TColorBox;
class TPopupMenu;
class TCustomImageList;
class TRzCheckBox;
class TRzComboBox;
class TRzLabel;
class TRzSpinEdit;
class TRzToolButton;
}  // namespace rz

// A font with a background colour; clNone: none.
struct TMyFont {
  QString Name = QStringLiteral("Arial");
  int Size = 10;
  TColor Color = clBlack;
  bool Bold = false, Italic = false, Underline = false;
  TColor BackColor = clNone;
};

using TOnColorList = std::function<void(rz::TColorBox* ColorList)>;
using TOnLinkClick = std::function<void(const QString& Text, const QString& Link)>;

class TMyRichEdit : public rz::TRzPanel {
  Q_OBJECT
 public:
  static constexpr int PanelWidth = 533, PanelHeight = 160;

  explicit TMyRichEdit(QWidget* parent = nullptr);
  ~TMyRichEdit() override;

  TRichEditHost& Host() const { return *FHost; }

  // ---- storage (the packed form: little-endian length of the RVF, then the RVF deflated at level 1)
  // A missing or empty stream empties the document and leaves the right-to-left box as it was.
  void LoadFromStream(QIODevice* AStream, bool Compressed);
  void SaveToStream(QIODevice& AStream, bool Compressed);
  // A file that cannot be opened raises its error.
  void LoadFromFile(const QString& AFileName, bool Compressed);
  void SaveToFile(const QString& AFileName, bool Compressed);

  // ---- content for hosts
  void Add(const QString& AText, const TMyFont* AFont, int AL);
  void AddCRLF();
  // A picture as a new paragraph of style AL, baseline aligned; a file that does not load raises its error.
  void AddPictrue(std::unique_ptr<rv::TGraphic> APictrue, int AL);
  void AddPictrue(const QString& AFileName, int AL);
  void Clear();
  bool IsEmpty() const;
  // Every text style Unicode.
  void KeepRVSUnicode();
  void updatePos();

  // ---- rendering to LED bitmaps
  QStringList SaveToBitmap(QImage& ABitmap, int PageWidth, int PageHeight, bool bSaveByRve);
  void SaveToBitmapLine(QImage& ABitmap, bool ASaveByRve);
  void SaveToBmp_Continue(QImage& ABitmap, int AParam, bool ASaveByRve, bool AbVertical, int ARotate, int AAlign);

  // ---- languages: the name=value list of the panel's texts
  void LoadLanguage(const QStringList& sl);
  // The same captions from their texts, without hints and without laying the toolbar out again.
  void LoadLanguageEX(const QString& AWordSpace, const QString& ALineSpace, const QString& ARotate, const QString& ARow,
                      const QString& ACol, const QString& ABold, const QString& AColor, const QString& AOK,
                      const QString& ACancel, const QString& ATitle, const QString& AText, const QString& ALocal,
                      const QString& ARightToLeft, const QString& ATopTobottom, const QString& AmpdTable1,
                      const QString& Ainsert1, const QString& AmitRowsAbove, const QString& AmitRowsBelow,
                      const QString& AmitColsLeft, const QString& AmitColsRight, const QString& Adelete1,
                      const QString& AmitDelRows, const QString& AmitDelColumns, const QString& AmitMergeCells,
                      const QString& ASplit1, const QString& AmitSplitHorizontally,
                      const QString& AmitSplitVertically, const QString& AUnMerge1, const QString& AmitUmRows,
                      const QString& AmitUmCols, const QString& AmitUmRowsAndCols);

  // ---- properties
  bool ShowHeader() const;
  void SetShowHeader(bool Value);
  bool ReadOnly() const;
  void SetReadOnly(bool Value);
  bool WordWap() const;
  void SetWordWap(bool Value);
  QString Text() const;
  TColor BackGroundColor() const;
  void SetBackGroundColor(TColor Value);
  void SetOnInitForeColorList(TOnColorList Value);
  void SetOnInitBackColorList(TOnColorList Value);
  TOnLinkClick OnLinkClick;
  const TMyFont& Font() const { return FFont; }
  void SetFont(const TMyFont& Value);
  TColor HeaderBackColor() const;
  void SetHeaderBackColor(TColor Value);
  std::function<void()> OnChange;
  rz::TColorBox* ForeColorList() const { return cboForeColor; }
  rz::TColorBox* BackColorList() const { return cboBackColor; }
  int Rotate() const;
  void SetRotate(int Value);
  int ColorType = 1;

  // ---- commands of the toolbar
  void btnNewClick();
  void btnOpenClick();
  void btnSaveClick();
  void btnTableClick();
  void btnLinkClick();
  void btnPictureClick();
  // Code: the text conversions 1 to 11 and paragraph conversions 1 to 5 of the toolbar. The whole font (5)
  // and the paragraph background (4) are asked first through the font and colour dialogs.
  void ApplyTextConversion(int Code);
  void ApplyParaConversion(int Code);
  // The toolbar follows the caret's text and paragraph styles and the editor's direction.
  void UpdateToolBarState();
  // Opens a file by its extension: ".rvf" loads (keeping the text when it does not load), ".xls" and
  // ".xlsx" import a sheet; anything else does nothing. Extensions compare case-sensitively.
  void OpenFile(const QString& AFileName);
  // Runs the table and link dialogs; tests answer them instead of the modal loop.
  std::function<int(QDialog&)> DialogRunner;

  // ---- the table menu: tags 1-4 insert a row above/below, a column left/right; 5, 6 delete the selected
  // rows/columns; 7 merges; 8, 9, 10 unmerge rows, columns, both; 11, 12 split into columns/rows.
  void TableMenuClick(int Tag);
  // Enables the items for the table at the caret; without one all are disabled.
  void RightMenuPopup();
  QAction* TableMenuItem(int Tag) const;

  rv::TDaruZadeEdit* rve;
  rv::TRVStyle* rvs;
  rz::TRzPanel* pnToolBar;
  rz::TRzToolButton *btnNew, *btnOpen, *btnSave, *btnTable, *btnLeft, *btnCenter, *btnRight, *btnJustify,
      *btnIndentDec, *btnIndentInc, *btnBold, *btnItalic, *btnUnderLine, *btnPicture, *btnLink;
  rz::TRzLabel *lbWordSpace, *lbLineSpace, *lbRotate;
  rz::TRzComboBox *cboWordSpace, *cboLineSpace, *cboFonts, *cboFontSizes;
  rz::TRzSpinEdit* seRotate;
  rz::TColorBox *cboForeColor, *cboBackColor;
  rz::TRzCheckBox *cbRightToLeft, *cbHorizontalToVertical;
  rz::TPopupMenu* RightMenu;
  QMenu* mpdTable1;
  bool FbLine = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateToolBar();
  void CreateRightMenu();
  // The Menu key's menu opens below the caret, as a menu from the keyboard does in a text editor.
  bool PopupAtCaret();
  // Asks the split count; 1 to 100, else 0 after a beep.
  int AskSplitCount(bool Vertically);
  void FillLists();
  // The colour lists as wide as their names need; the toolbar is laid out again.
  void FitColorLists();
  void ClearDocument();
  void DoChange();
  TStyleControls StyleControls() const;
  void StyleConversion(int StyleNo, int UserData, int& NewStyleNo);
  void ParaStyleConversion(int StyleNo, int UserData, int& NewStyleNo);
  void FollowTextStyle();
  void FollowParaStyle();
  void EndTypedLink();
  // The selection, or a caret inside a link, grows to whole link items.
  void WidenSelectionToLinks();
  void LinkClick(int id);
  // The captions of the name=value list sl, with their hints when Hints.
  void ApplyCaptions(const QStringList& sl, bool Hints);
  void ApplyPanelFont();
  TF_SetTable& SetTableDialog();
  int RunDialog(QDialog& ADialog);

  std::unique_ptr<TRichEditHost> FHost;
  rz::TCustomImageList* FGlyphs;
  TMyFont FFont;
  TOnColorList FOnForeColorList, FOnBackColorList;
  std::unique_ptr<TF_SetTable> F_SetTable;
  QString FwsText = QStringLiteral("文本"), FwsLocal = QStringLiteral("连接");
  // The link dialog's buttons and title; empty: its own.
  QString FwsOK, FwsCancel, FwsLinkTitle;
  QString FwsRvfFiles = QStringLiteral("RVF Format Files");  // the file dialogs' name of RVF files, by language
  TFont FChosenFont;
  TColor FChosenColor = clNone;
  QStringList FslTabelLoad;
  QMenu *insert1, *delete1, *Split1, *UnMerge1;
  QAction *mitRowsAbove, *mitRowsBelow, *mitColsLeft, *mitColsRight, *mitDelRows, *mitDelColumns, *mitMergeCells,
      *mitUmRows, *mitUmCols, *mitUmRowsAndCols, *mitSplitVertically, *mitSplitHorizontally;
  bool FUpdating = false;
  // The width the owner gave the panel; the panel is wider only when the toolbar's rows need it.
  int FAskedWidth = PanelWidth;
  bool FResizingSelf = false;
};

// The panel's texts in the loaded language, as LoadLanguage takes them: the groups "RVE" and
// "导入表格界面" as name=value lines.
QStringList RichEditLanguageLines();

}  // namespace tavrino
