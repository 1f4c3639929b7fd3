/*
 * Builds the small modal dialogs around tables and links, and turns one spreadsheet sheet into a
 * table in an editor. The dialogs create their controls in code and leave the answers in public
 * fields, which the caller reads after the dialog closes. The import runs in a fixed order: the
 * dialog obtains a spreadsheet application from the shared factory, opens the file, lists its
 * sheets and offers the chosen sheet's size. After OK the cells are copied into a new table, and
 * the editor's content is replaced last. The dialog owns the application and quits it on
 * destruction, whichever way the import ends.
 */
#include "app/dialogs/tabledialogs.h"

#include "app/base/colornames.h"
#include "controls/base/beep.h"
#include "controls/widgets/button.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/label.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/spinedit.h"
#include "platform/system/dmservices.h"
#include "platform/system/messagebox.h"
#include "platform/system/trace.h"
#include "richtext/edit/rvedit.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablegrid.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino {

namespace {

// Parent takes ownership through Qt, as with the controls made by the two helpers below, so the
// dialogs delete none of them.
rz::TRzLabel* Caption(QWidget* Parent, const char* Name, const QString& Text, int X, int Y) {
  auto* l = new rz::TRzLabel(Parent);
  l->setObjectName(QLatin1String(Name));
  l->SetCaption(Text);
  l->move(X, Y);
  return l;
}

rz::TRzSpinEdit* Spin(QWidget* Parent, const char* Name, int Value, QRect Bounds) {
  auto* s = new rz::TRzSpinEdit(Parent);
  s->setObjectName(QLatin1String(Name));
  // The range is in place before the value is set. The upper bound of 100 is the same limit
  // rzcbWorkListChange applies to a sheet's size.
  s->SetMin(1);
  s->SetMax(100);
  s->SetCheckRange(true);
  s->SetIntValue(Value);
  s->setGeometry(Bounds);
  return s;
}

rz::TRzButton* Button(QWidget* Parent, const char* Name, const QString& Text, QRect Bounds) {
  auto* b = new rz::TRzButton(Parent);
  b->setObjectName(QLatin1String(Name));
  b->SetCaption(Text);
  b->setGeometry(Bounds);
  return b;
}

TSpreadsheetFactory& SpreadsheetFactory() {
  // A local static is built on first use, so a factory can be set at any point, even during the
  // start of the program.
  static TSpreadsheetFactory factory = [] { return std::unique_ptr<TSpreadsheetApp>(); };
  return factory;
}

// Finds the first "name=text" line whose name matches exactly, case included. The text is
// everything after the first equals sign, so "OK=a=b" gives "a=b". An absent name gives an empty
// string.
QString Value(const QStringList& Lines, const QString& Name) {
  for (const QString& line : Lines)
    if (line.section(QLatin1Char('='), 0, 0) == Name) return line.section(QLatin1Char('='), 1);
  return QString();
}

}  // namespace

// ---- TF_SetTable ----

TF_SetTable::TF_SetTable(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName(QStringLiteral("F_SetTable"));
  setWindowTitle(QStringLiteral("插入表格"));
  // 16 pixels wider than the classic form: its colour list shows whole colour names in either language.
  setFixedSize(274, 134);
  Panel1 = new rz::TRzPanel(this);
  Panel1->setGeometry(0, 0, 274, 134);
  Label1 = Caption(Panel1, "Label1", QStringLiteral("行:"), 12, 14);
  edtRow = Spin(Panel1, "edtRow", 3, QRect(52, 10, 65, 21));
  Label2 = Caption(Panel1, "Label2", QStringLiteral("列:"), 132, 14);
  edtCol = Spin(Panel1, "edtCol", 3, QRect(172, 10, 65, 21));
  Label4 = Caption(Panel1, "Label4", QStringLiteral("边框:"), 12, 46);
  edtBorderWidth = Spin(Panel1, "edtBorderWidth", 1, QRect(52, 42, 65, 21));
  Label3 = Caption(Panel1, "Label3", QStringLiteral("颜色:"), 132, 46);
  edtBoderColor = new rz::TColorBox(Panel1);
  edtBoderColor->setObjectName(QStringLiteral("edtBoderColor"));
  edtBoderColor->setGeometry(172, 42, 92, 21);
  Button1 = Button(Panel1, "Button1", QStringLiteral("确定"), QRect(52, 90, 75, 25));
  Button1->SetDefault(true);
  Button2 = Button(Panel1, "Button2", QStringLiteral("取消"), QRect(140, 90, 75, 25));
  Button2->SetCancel(true);
  // Closing is left to these handlers, so that OK can refuse and keep the dialog open.
  Button1->OnClick = [this](QObject*) { Button1Click(); };
  Button2->OnClick = [this](QObject*) { Button2Click(); };
}

// The label numbers do not follow the argument order: ABold goes to Label4, beside the border
// width, and AColor to Label3.
void TF_SetTable::LoadLanguage(const QString& ARow, const QString& ACol, const QString& ABold, const QString& AColor,
                               const QString& AOK, const QString& ACancel, const QString& ATitle) {
  Label1->SetCaption(ARow);
  Label2->SetCaption(ACol);
  Label4->SetCaption(ABold);
  Label3->SetCaption(AColor);
  Button1->SetCaption(AOK);
  Button2->SetCaption(ACancel);
  setWindowTitle(ATitle);
}

// Repeats the constructor's starting values, so a change to one belongs in the other. The colour
// choice is left as it is.
void TF_SetTable::ShowDefaults() {
  edtRow->SetIntValue(3);
  edtCol->SetIntValue(3);
  edtBorderWidth->SetIntValue(1);
}

void TF_SetTable::Button1Click() {
  // The index is -1 while no colour is chosen. Nothing in this class adds colours or picks one, so
  // that is up to the code using the dialog.
  if (edtBoderColor->ItemIndex() < 0) {
    rz::Beep();
    return;
  }
  done(Accepted);
}

// ---- TfmInsertLink ----

TfmInsertLink::TfmInsertLink(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmInsertLink"));
  setWindowTitle(QStringLiteral("插入链接"));
  setFixedSize(361, 112);
  Label2 = Caption(this, "Label2", QStringLiteral("文本:"), 12, 16);
  edtText = new rz::TRzEdit(this);
  edtText->setObjectName(QStringLiteral("edtText"));
  edtText->setGeometry(60, 12, 289, 21);
  Label1 = Caption(this, "Label1", QStringLiteral("链接:"), 12, 46);
  edtLink = new rz::TRzEdit(this);
  edtLink->setObjectName(QStringLiteral("edtLink"));
  edtLink->setGeometry(60, 42, 289, 21);
  Button1 = Button(this, "Button1", QStringLiteral("OK"), QRect(190, 76, 75, 25));
  Button1->SetDefault(true);
  // No handler looks at the two fields, so an empty text or link reaches the caller, who has to
  // check for it.
  Button1->SetModalResult(Accepted);
  Button2 = Button(this, "Button2", QStringLiteral("Cancel"), QRect(274, 76, 75, 25));
  Button2->SetCancel(true);
  Button2->SetModalResult(Rejected);
  Button2->OnClick = [this](QObject*) { reject(); };
}

TInputQueryForm::TInputQueryForm(const QString& ACaption, const QString& APrompt, const QString& AValue,
                                 QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("InputQuery"));
  setWindowTitle(ACaption);
  setFixedSize(280, 100);
  lbPrompt = Caption(this, "lbPrompt", APrompt, 12, 12);
  edtValue = new rz::TRzEdit(this);
  edtValue->setObjectName(QStringLiteral("edtValue"));
  edtValue->setGeometry(12, 32, 256, 21);
  // The answer is read back from this same field, so an untouched dialog accepted with OK returns
  // AValue.
  edtValue->setText(AValue);
  btOK = Button(this, "btOK", QStringLiteral("OK"), QRect(110, 66, 75, 25));
  btOK->SetDefault(true);
  btOK->SetModalResult(Accepted);
  btCancel = Button(this, "btCancel", QStringLiteral("Cancel"), QRect(193, 66, 75, 25));
  btCancel->SetCancel(true);
  btCancel->SetModalResult(Rejected);
  btCancel->OnClick = [this](QObject*) { reject(); };
}

void TfmInsertLink::LoadLanguage(const QString& AText, const QString& ALocal) {
  // Label2 stands beside the text field and Label1 beside the link field. The title and the
  // buttons keep their captions.
  Label2->SetCaption(AText);
  Label1->SetCaption(ALocal);
}

// ---- the spreadsheet import ----

void SetSpreadsheetFactory(TSpreadsheetFactory AFactory) {
  // An empty function restores the default instead of being stored, because FormCreate calls the
  // factory without testing it. Dialogs that already exist keep the application they have.
  SpreadsheetFactory() = AFactory ? std::move(AFactory) : [] { return std::unique_ptr<TSpreadsheetApp>(); };
}

TfrmSetTable::TfrmSetTable(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName(QStringLiteral("frmSetTable"));
  setWindowTitle(QStringLiteral("导入表格"));
  // As wide as the insert-table dialog, for the same colour list.
  setFixedSize(274, 134);
  lbWorkList = Caption(this, "lbWorkList", QStringLiteral("工作表:"), 12, 12);
  rzcbWorkList = new rz::TRzComboBox(this);
  rzcbWorkList->setObjectName(QStringLiteral("rzcbWorkList"));
  rzcbWorkList->SetStyle(rz::csDropDownList);
  rzcbWorkList->setGeometry(64, 8, 183, 21);
  rzcbWorkList->OnChange = [this](QObject*) { rzcbWorkListChange(); };
  lbRow = Caption(this, "lbRow", QStringLiteral("行:"), 12, 40);
  edtRow = Spin(this, "edtRow", 3, QRect(52, 36, 65, 21));
  lbCol = Caption(this, "lbCol", QStringLiteral("列:"), 132, 40);
  edtCol = Spin(this, "edtCol", 3, QRect(172, 36, 65, 21));
  lbBorder = Caption(this, "lbBorder", QStringLiteral("边框:"), 12, 68);
  edtBorderWidth = Spin(this, "edtBorderWidth", 1, QRect(52, 64, 65, 21));
  lbColor = Caption(this, "lbColor", QStringLiteral("颜色:"), 132, 68);
  edtBorderColor = new rz::TColorBox(this);
  edtBorderColor->setObjectName(QStringLiteral("edtBorderColor"));
  edtBorderColor->setGeometry(172, 64, 92, 21);
  btOK = Button(this, "btOK", QStringLiteral("确定"), QRect(52, 100, 75, 25));
  btOK->SetDefault(true);
  btCancel = Button(this, "btCancel", QStringLiteral("取消"), QRect(140, 100, 75, 25));
  btCancel->SetCancel(true);
  btOK->OnClick = [this](QObject*) { btOKClick(); };
  btCancel->OnClick = [this](QObject*) { btCancelClick(); };
  // Runs once the controls exist. It only obtains the application; the sheet list stays empty
  // until OpenFile or SetExcelApp fills it.
  FormCreate();
}

TfrmSetTable::~TfrmSetTable() { freeExcelApp(); }

// The result may be null, which ImportSpreadsheetTable takes as the import being unavailable.
void TfrmSetTable::FormCreate() { FExcelApp = SpreadsheetFactory()(); }

void TfrmSetTable::loadLanguage(const QStringList& AslLanguge) {
  // An empty list keeps the built-in captions. A list with entries has to name every key below,
  // since a missing one blanks its caption.
  if (AslLanguge.isEmpty()) return;
  setWindowTitle(Value(AslLanguge, QStringLiteral("Caption")));
  lbWorkList->SetCaption(Value(AslLanguge, QStringLiteral("WorkList")));
  lbRow->SetCaption(Value(AslLanguge, QStringLiteral("Row")));
  lbCol->SetCaption(Value(AslLanguge, QStringLiteral("Col")));
  lbBorder->SetCaption(Value(AslLanguge, QStringLiteral("Border")));
  lbColor->SetCaption(Value(AslLanguge, QStringLiteral("Color")));
  btOK->SetCaption(Value(AslLanguge, QStringLiteral("OK")));
  btCancel->SetCaption(Value(AslLanguge, QStringLiteral("Cancel")));
}

void TfrmSetTable::FillSheets() {
  rzcbWorkList->ClearItems();
  if (!FExcelApp) return;
  const int count = FExcelApp->SheetCount();
  // Sheets count from 1 and box entries from 0, so entry 0 is sheet 1.
  for (int i = 1; i <= count; ++i) rzcbWorkList->Add(FExcelApp->SheetName(i));
  if (count > 0) rzcbWorkList->SetItemIndex(0);
  // Called directly so that the sizes match the first sheet whether or not setting the index
  // raised OnChange. A second run just writes the same values again.
  rzcbWorkListChange();
}

void TfrmSetTable::OpenFile(const QString& AFileName) {
  if (!FExcelApp) return;
  FExcelApp->Open(AFileName);
  FillSheets();
}

void TfrmSetTable::SetExcelApp(std::unique_ptr<TSpreadsheetApp> Value) {
  // The old application is told to quit before its pointer is replaced; moving first would destroy
  // it without Quit. A null Value is accepted and leaves the list empty.
  freeExcelApp();
  FExcelApp = std::move(Value);
  FillSheets();
}

// The type decides how many colours are offered: 1 or less gives red alone, 2 gives red, green and
// yellow, 3 gives all seven. A type above 3 gets the same three as 2. The numbers hold blue in the
// high byte and red in the low one, so 0x0000FF is red.
void TfrmSetTable::SetColorType(int AcType) {
  edtBorderColor->ClearItems();
  edtBorderColor->AddColor(QStringLiteral("Red"), 0x0000FF);
  if (AcType > 1) {
    edtBorderColor->AddColor(QStringLiteral("Green"), 0x00FF00);
    edtBorderColor->AddColor(QStringLiteral("Yellow"), 0x00FFFF);
  }
  if (AcType == 3) {
    edtBorderColor->AddColor(QStringLiteral("Blue"), 0xFF0000);
    edtBorderColor->AddColor(QStringLiteral("Fuchsia"), 0xFF00FF);
    edtBorderColor->AddColor(QStringLiteral("Aqua"), 0xFFFF00);
    edtBorderColor->AddColor(QStringLiteral("White"), 0xFFFFFF);
  }
  // Comes after the last AddColor so that it works on the complete list.
  NameColors(edtBorderColor);
  // Red is preselected, so OK passes its colour check without the user touching the box.
  edtBorderColor->SetItemIndex(0);
}

void TfrmSetTable::rzcbWorkListChange() {
  const int i = rzcbWorkList->ItemIndex();
  // Guards against a missing application and against an index with no sheet behind it, such as -1
  // from an empty list.
  if (!FExcelApp || i < 0 || i >= FExcelApp->SheetCount()) return;
  // A sheet with 250 used rows offers 100, the largest number the field takes. Both values are
  // suggestions the user may change before OK.
  edtRow->SetIntValue(std::min(FExcelApp->UsedRows(i + 1), 100));
  edtCol->SetIntValue(std::min(FExcelApp->UsedColumns(i + 1), 100));
}

void TfrmSetTable::btOKClick() {
  if (edtBorderColor->ItemIndex() < 0) {
    rz::Beep();
    return;
  }
  done(Accepted);
}

// Can be called repeatedly, since a released application returns at once. The destructor calls it
// too, so a failing Quit is caught and logged here: an exception leaving a destructor would end
// the program. The pointer is released even when Quit failed.
void TfrmSetTable::freeExcelApp() {
  if (!FExcelApp) return;
  try {
    FExcelApp->Quit();
  } catch (const std::exception& e) {
    DebugPrint(QStringLiteral("表格程序无法关闭"), QString::fromUtf8(e.what()));
  }
  FExcelApp.reset();
}

void ImportSpreadsheetTable(rv::TCustomDaruZadeEdit& AEdit, const QString& AFileName, int AcType,
                            const QStringList& AslLanguge, const std::function<int(TfrmSetTable&)>& AShow) {
  // Being a local, the dialog quits the spreadsheet application on every return below.
  TfrmSetTable dialog;
  if (!dialog.ExcelApp()) {
    ShowMessage(TMsgKind::mkAlert, QString(), LangText(QStringLiteral("提示框/表格导入不可用"), {AFileName}));
    return;
  }
  try {
    dialog.loadLanguage(AslLanguge);
    // Both this and the colours must be done before the dialog shows: they fill the lists from
    // which the user chooses.
    dialog.OpenFile(AFileName);
    dialog.SetColorType(AcType);
    // lifetime: the dialog is this function's own; the editor is the panel's, which outlives the modal dialog
    const int result = AShow ? AShow(dialog) : dialog.exec();
    // Still -1 when the workbook has no sheets. Accepting the dialog then ends without touching
    // the editor.
    const int sheet = dialog.rzcbWorkList->ItemIndex();
    if (result != QDialog::Accepted || sheet < 0) return;
    TSpreadsheetApp& app = *dialog.ExcelApp();
    // CellValue and CellWidth take no sheet number, so the chosen sheet has to be the active one
    // before any cell is read.
    app.Activate(sheet + 1);
    // The table takes the size from the fields, not the sheet's own, so the user can crop it or
    // ask for spare rows.
    const int rows = int(dialog.edtRow->GetIntValue()), cols = int(dialog.edtCol->GetIntValue());
    const TColor color = dialog.edtBorderColor->Selected();
    auto table = std::make_unique<rv::TRVTableItemInfo>(rows, cols, AEdit.RVData.get());
    table->SetColor(0);
    table->SetBorderColor(color);
    table->SetCellBorderColor(color);
    table->SetBorderWidth(1);
    table->SetBorderVSpacing(-1);
    table->SetBorderHSpacing(-1);
    table->SetCellBorderWidth(1);
    table->SetCellPadding(1);
    table->SetCellVSpacing(-1);
    table->SetCellHSpacing(-1);
    table->SetBorderStyle(rv::rvtbColor);
    table->SetCellBorderStyle(rv::rvtbColor);
    const int usedRows = app.UsedRows(sheet + 1), usedCols = app.UsedColumns(sheet + 1);
    // Copies the overlap of table and sheet. With 5 rows asked for and 3 used, rows 0 to 2 are
    // filled and the last two stay as the table created them.
    for (int r = 0; r < rows && r < usedRows; ++r)
      for (int c = 0; c < cols && c < usedCols; ++c) {
        rv::TRVTableCellData* cell = table->Cells(r, c);
        // Emptied first so that the sheet's text is the cell's whole content.
        cell->Clear();
        // The table counts cells from 0 and the application from 1, hence the added ones.
        cell->AddNL(app.CellValue(r + 1, c + 1), 0, 0);
        // Doubled before the fraction is cut off: a width of 8.6 gives 17, where cutting first
        // would give 16.
        cell->SetBestWidth(int(app.CellWidth(r + 1, c + 1) * 2));
      }
    // The old document goes only now, after the last question to the spreadsheet application, so a
    // failure while reading cells leaves it intact. The editor takes over the table, and Format
    // comes last so that the layout includes it.
    AEdit.Clear();
    AEdit.AddItem(QString(), std::move(table));
    AEdit.Format();
  } catch (const std::exception& e) {
    // The failure goes to the debug output alone; the caller gets no result to test and the user
    // sees no message.
    DebugPrint(QStringLiteral("表格导入失败"), QString::fromUtf8(e.what()));
  }
}

}  // namespace tavrino
