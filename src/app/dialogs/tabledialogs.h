#pragma once
// The rich-text panel's small dialogs: a new table's size, border and colour; a link's text and
// target; and one sheet of a spreadsheet imported as a table through a spreadsheet application.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/base/colors.h"

namespace tavrino {

namespace rv {
class TCustomDaruZadeEdit;
}
namespace rz {
class TColorBox;
class TRzButton;
class TRzComboBox;
class TRzEdit;
class TRzLabel;
class TRzPanel;
class TRzSpinEdit;
}  // namespace rz

class TF_SetTable : public QDialog {
  Q_OBJECT
 public:
  explicit TF_SetTable(QWidget* parent = nullptr);
  void LoadLanguage(const QString& ARow, const QString& ACol, const QString& ABold, const QString& AColor,
                    const QString& AOK, const QString& ACancel, const QString& ATitle);
  // The size and border a dialog made afresh offers: every insertion starts from them, whatever the last
  // one typed or cancelled.
  void ShowDefaults();
  // OK without a chosen colour beeps and stays open.
  void Button1Click();
  void Button2Click() { done(Rejected); }

  rz::TRzPanel* Panel1;
  rz::TRzLabel *Label1, *Label2, *Label3, *Label4;
  rz::TRzSpinEdit *edtRow, *edtCol, *edtBorderWidth;
  rz::TColorBox* edtBoderColor;
  rz::TRzButton *Button1, *Button2;
};

class TfmInsertLink : public QDialog {
  Q_OBJECT
 public:
  explicit TfmInsertLink(QWidget* parent = nullptr);
  void LoadLanguage(const QString& AText, const QString& ALocal);

  rz::TRzLabel *Label1, *Label2;
  rz::TRzEdit *edtText, *edtLink;
  rz::TRzButton *Button1, *Button2;
};

// A caption, a prompt and one line of text to answer, as the split count is asked.
class TInputQueryForm : public QDialog {
  Q_OBJECT
 public:
  TInputQueryForm(const QString& ACaption, const QString& APrompt, const QString& AValue, QWidget* parent = nullptr);

  rz::TRzLabel* lbPrompt;
  rz::TRzEdit* edtValue;
  rz::TRzButton *btOK, *btCancel;
};

// What the import asks of a spreadsheet application. None is present on this platform; tests answer
// with a workbook held in memory. Sheets and cells count from 1.
class TSpreadsheetApp {
 public:
  virtual ~TSpreadsheetApp() = default;
  virtual void Open(const QString& AFileName) = 0;
  virtual int SheetCount() = 0;
  virtual QString SheetName(int i) = 0;
  virtual int UsedRows(int i) = 0;
  virtual int UsedColumns(int i) = 0;
  virtual void Activate(int i) = 0;
  virtual QString CellValue(int r, int c) = 0;
  virtual double CellWidth(int r, int c) = 0;
  // Closes the workbooks without asking to save and quits.
  virtual void Quit() = 0;
};

// Starts the spreadsheet application; the default answers none.
using TSpreadsheetFactory = std::function<std::unique_ptr<TSpreadsheetApp>()>;
void SetSpreadsheetFactory(TSpreadsheetFactory AFactory);

class TfrmSetTable : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSetTable(QWidget* parent = nullptr);
  ~TfrmSetTable() override;
  void FormCreate();
  void loadLanguage(const QStringList& AslLanguge);
  void OpenFile(const QString& AFileName);
  void SetColorType(int AcType);
  void freeExcelApp();
  // Takes the given application instead of opening a workbook.
  void SetExcelApp(std::unique_ptr<TSpreadsheetApp> Value);
  TSpreadsheetApp* ExcelApp() const { return FExcelApp.get(); }
  void rzcbWorkListChange();
  void btOKClick();
  void btCancelClick() { done(Rejected); }

  rz::TRzLabel *lbWorkList, *lbRow, *lbCol, *lbBorder, *lbColor;
  rz::TRzComboBox* rzcbWorkList;
  rz::TRzSpinEdit *edtRow, *edtCol, *edtBorderWidth;
  rz::TColorBox* edtBorderColor;
  rz::TRzButton *btOK, *btCancel;

 private:
  void FillSheets();
  std::unique_ptr<TSpreadsheetApp> FExcelApp;
};

// Replaces AEdit's document by a table of one sheet of the file. Without a spreadsheet application it
// says that the import is unavailable and changes nothing; other failures change nothing either.
// AShow runs the dialog modally (tests answer it); by default it is exec'd.
void ImportSpreadsheetTable(rv::TCustomDaruZadeEdit& AEdit, const QString& AFileName, int AcType,
                            const QStringList& AslLanguge,
                            const std::function<int(TfrmSetTable&)>& AShow = nullptr);

}  // namespace tavrino
