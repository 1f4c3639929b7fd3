// The subtitle page's rich-text panel in the main window: typing renders once after the pause, what was
// typed reaches "内容" even when another area is selected at once, and undo goes back byte for byte.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <QTransform>

#include "../base/modaldialog.h"
#include "app/dialogs/myrichedit.h"
#include "app/dialogs/tabledialogs.h"
#include "app/main/application.h"
#include "app/main/mainwindow.h"
#include "areapagesfixture.h"
#include "controls/base/beep.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/toolbutton.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/render/bitplanes.h"
#include "ledscreen/render/richedithost.h"
#include "ledscreen/render/richtextrender.h"
#include "platform/base/timer.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvback.h"
#include "richtext/edit/rvedit.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"

namespace tavrino::test {
namespace {

int ParaAlignment(rv::TRVStyle& Styles, int ParaNo) { return int(Styles.ParaStyles().Items(ParaNo)->Alignment); }

class RichEditPanel : public AreaPagesWindowFixture {
 protected:
  void SetUp() override {
    TTimer::UseManualClock(true);
    AreaPagesWindowFixture::SetUp();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Tree().SetSelected(Node(apSubtitle));
    Panel()->rve->setFocus();
    QTest::keyClick(Panel()->rve, Qt::Key_End, Qt::ControlModifier);
  }
  void TearDown() override {
    AreaPagesWindowFixture::TearDown();
    TTimer::UseManualClock(false);
  }
  TMyRichEdit* Panel() { return window->MyRichEdit1; }
  IFreeNode Area(TAreaPagesArea a) { return window->GetElementXML(Node(a)); }
  QString StoredText(TAreaPagesArea a) {
    TRichEditHost host;
    host.LoadRVF(ReadAreaRichText(Area(a)));
    QString text;
    for (int i = 0; i < host.rve().ItemCount(); ++i) text += host.rve().GetItemText(i);
    return text;
  }
  QByteArray Rvf() { return Panel()->Host().SaveRVF(); }
  // A new screen of the colour kind (0 single, 1 dual, 2 full colour) with one program holding a subtitle,
  // the subtitle selected.
  void NewScreenWithASubtitle(int colorIndex) {
    window->EditNewScreen = [colorIndex](TScreenProps& p) {
      p.DeviceName = QStringLiteral("色%1").arg(colorIndex);
      p.ScreenColorIndex = colorIndex;
      return true;
    };
    window->N1->trigger();
    window->rztbProgram->Click();
    window->rztbSubtitle->Click();
    ASSERT_EQ(Tree().Selected()->Level(), 2);
  }
  QString ShowStream() { return Area(apSubtitle)->SelectSingleNode(dockey::ShowStream)->Text(); }
  // Clicks a check box on its box, not its caption.
  static void ClickBox(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
  // Turns the selected subtitle right to left, then adds a subtitle in a new program and gives it;
  // null when the box did not turn the text.
  rz::TTreeNode* SubtitleAddedAfterARightToLeftOne() {
    ClickBox(Panel()->cbRightToLeft);
    if (Panel()->rve->BiDiMode() != rv::rvbdRightToLeft) return nullptr;
    TTimer::Advance(300);
    window->rztbProgramClick();
    QTest::mouseClick(window->rztbSubtitle, Qt::LeftButton);
    return Tree().Selected();
  }
};

TEST_F(RichEditPanel, TypingRendersOnceThreeHundredMillisecondsAfterTheLastKey) {
  ASSERT_FALSE(Panel()->btnLink->isVisible());
  ASSERT_FALSE(Panel()->btnTable->isVisible());
  const QString before = StoredText(apSubtitle);
  const QString shown = ShowStream();
  for (const char* key : {"A", "B", "C", "D", "E"}) {
    QTest::keyClicks(Panel()->rve, QLatin1String(key));
    TTimer::Advance(100);
  }
  EXPECT_EQ(ShowStream(), shown);
  TTimer::Advance(199);
  EXPECT_EQ(StoredText(apSubtitle), before);
  TTimer::Advance(1);
  EXPECT_EQ(StoredText(apSubtitle), before + QStringLiteral("ABCDE"));
  EXPECT_NE(ShowStream(), shown);
  window->grab().save(OutputPath(QStringLiteral("panel_typed_window.png")));

  // Typed and another area selected at once: the text still reaches its own area.
  QTest::keyClick(Panel()->rve, Qt::Key_Backspace);
  QTest::keyClicks(Panel()->rve, QStringLiteral("F"));
  Tree().SetSelected(Node(apText));
  EXPECT_EQ(StoredText(apSubtitle), before + QStringLiteral("ABCDF"));
}

// A file opened with the panel's Open button is the subtitle's text as if it had been typed: it reaches
// "内容" and the screen's dots, not only the editor.
TEST_F(RichEditPanel, AFileOpenedInThePanelBecomesTheSubtitlesText) {
  TRichEditHost source;
  source.rve().AddNL(QStringLiteral("QRS"), 0, 0);
  source.rve().Format();
  const QString file = TempRoot() + QStringLiteral("/opened.rvf");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(source.SaveRVF());
  }
  const QString shown = ShowStream();
  Panel()->OpenFile(file);
  ASSERT_EQ(Panel()->Text(), QStringLiteral("QRS"));
  TTimer::Advance(300);
  EXPECT_EQ(StoredText(apSubtitle), QStringLiteral("QRS"));
  EXPECT_NE(ShowStream(), shown);
  // Another area selected at once takes nothing of it away.
  Panel()->OpenFile(file);
  Tree().SetSelected(Node(apText));
  EXPECT_EQ(StoredText(apSubtitle), QStringLiteral("QRS"));
}

// A file saved on a light background, opened with the Open button, lights only its text: the area's dots
// around it stay dark as for a subtitle selected from the tree. Both ways a file may hold the light: its
// text style's own background, or only the editor's colour, which the text then takes when the caret enters.
TEST_F(RichEditPanel, AFileOpenedFromALightBackgroundLightsOnlyItsText) {
  const auto lit = [](const QImage& AImage) {
    int n = 0;
    for (int y = 0; y < AImage.height(); ++y)
      for (int x = 0; x < AImage.width(); ++x) n += (AImage.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
  };
  for (const bool styleBackground : {true, false}) {
    SCOPED_TRACE(styleBackground ? "text style on the light colour" : "editor on the light colour");
    TRichEditHost source;
    source.SetBackGroundColor(clWhite);
    if (!styleBackground) source.rvs().TextStyles().Items(0)->BackColor = clNone;
    source.rvs().TextStyles().Items(0)->Color = clRed;
    source.rve().AddNL(QStringLiteral("QRS"), 0, 0);
    source.rve().Format();
    const QString file = TempRoot() + QStringLiteral("/light.rvf");
    {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(source.SaveRVF());
    }
    Panel()->OpenFile(file);
    ASSERT_EQ(Panel()->Text(), QStringLiteral("QRS"));
    EXPECT_EQ(Panel()->BackGroundColor(), clBlack);
    TTimer::Advance(300);
    const QImage shown = ReadAreaPicture(Area(apSubtitle), dockey::ShowStream).Bitmap;
    ASSERT_FALSE(shown.isNull());
    EXPECT_GT(lit(shown), 0);
    EXPECT_LT(lit(shown), shown.width() * shown.height() / 2) << "the background lit";
    // The card renders the stored document alone.
    TRichEditHost stored;
    stored.LoadRVF(ReadAreaRichText(Area(apSubtitle)));
    QImage card;
    RenderRichTextArea(card, stored.rve(), 64, 16, rmPages, false, 0, 0, 1, false);
    ASSERT_FALSE(card.isNull());
    EXPECT_LT(lit(card), card.width() * card.height() / 2) << "the background lit on the card";
  }
}

TEST_F(RichEditPanel, TheTextColoursOfferedAreTheColoursTheScreenLights) {
  const struct {
    int ColorIndex;  // 0 single, 1 dual, 2 full colour
    std::vector<TColor> Colors;
  } screens[] = {
      {0, {255}},
      {1, {255, 65280, 65535}},
      {2, {255, 65280, 65535, 16711680, 16711935, 16776960, 16777215}},
      {0, {255}},  // and back
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(s.ColorIndex);
    ASSERT_NO_FATAL_FAILURE(NewScreenWithASubtitle(s.ColorIndex));
    std::vector<TColor> offered;
    for (int i = 0; i < Panel()->cboForeColor->Count(); ++i) offered.push_back(Panel()->cboForeColor->Colors(i));
    EXPECT_EQ(offered, s.Colors);
    EXPECT_EQ(Panel()->cboForeColor->Selected(), TColor(255));
    ASSERT_EQ(Panel()->cboBackColor->Count(), 1);
    EXPECT_EQ(Panel()->cboBackColor->Colors(0), clBlack);
  }
}

// A workbook of one sheet of 2 x 2 used cells, for the table import.
class TTwoByTwoBook : public TSpreadsheetApp {
 public:
  void Open(const QString&) override {}
  int SheetCount() override { return 1; }
  QString SheetName(int) override { return QStringLiteral("Sheet1"); }
  int UsedRows(int) override { return 2; }
  int UsedColumns(int) override { return 2; }
  void Activate(int) override {}
  QString CellValue(int, int) override { return QStringLiteral("1"); }
  double CellWidth(int, int) override { return 20; }
  void Quit() override {}
};

// The import's border colours are those of the screen whose subtitle is edited, not of the screen whose
// file was opened last.
TEST_F(RichEditPanel, ATableImportOffersTheColoursOfTheSubtitlesScreen) {
  SetSpreadsheetFactory([] { return std::make_unique<TTwoByTwoBook>(); });
  const auto factoryOff = qScopeGuard([] { SetSpreadsheetFactory({}); });
  const auto offered = [this] {
    int count = -1;
    WhenModal([&count](QDialog& d) {
      const auto* box = d.findChild<rz::TColorBox*>(QStringLiteral("edtBorderColor"));
      count = box ? box->Count() : -2;
      d.reject();
    });
    Panel()->OpenFile(QStringLiteral("sheet.xlsx"));
    return count;
  };
  ASSERT_EQ(offered(), 3);  // the opened screen lights red, green and both
  const struct {
    int ColorIndex, Colours;
  } screens[] = {{2, 7}, {1, 3}, {0, 1}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.ColorIndex);
    ASSERT_NO_FATAL_FAILURE(NewScreenWithASubtitle(s.ColorIndex));
    EXPECT_EQ(offered(), s.Colours);
  }
  // Back on the full-colour screen's subtitle.
  Tree().SetSelected(Tree().NodeOf(Tree().topLevelItem(2))->Item(0)->Item(0));
  EXPECT_EQ(offered(), 7);
}

TEST_F(RichEditPanel, UndoRedoAndClipboardKeysGiveTheDocumentBackByteForByte) {
  rv::TDaruZadeEdit* rve = Panel()->rve;
  const QByteArray start = Rvf();
  QTest::keyClicks(rve, QStringLiteral("ABCDE"));
  QTest::keyClick(rve, Qt::Key_Backspace);
  const QByteArray typed = Rvf();
  int steps = 0;
  while (rve->EMCanUndo() && steps < 50) {
    QTest::keyClick(rve, Qt::Key_Z, Qt::ControlModifier);
    ++steps;
  }
  EXPECT_TRUE(Rvf() == start) << "after " << steps << " Ctrl+Z";
  for (int i = 0; i < steps; ++i) QTest::keyClick(rve, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(Rvf() == typed);

  // "ABCD" copied and pasted at the end goes in its own style; one Ctrl+Z takes it out again.
  for (int i = 0; i < 4; ++i) QTest::keyClick(rve, Qt::Key_Left, Qt::ShiftModifier);
  const int copiedStyle = rve->GetItemStyle(rve->ItemCount() - 1);
  QTest::keyClick(rve, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(rve, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(rve, Qt::Key_V, Qt::ControlModifier);
  QCoreApplication::processEvents();  // the editor pastes from the event loop
  EXPECT_TRUE(Panel()->Text().endsWith(QStringLiteral("ABCDABCD"))) << Panel()->Text().toStdString();
  EXPECT_EQ(rve->GetItemStyle(rve->ItemCount() - 1), copiedStyle);
  QTest::keyClick(rve, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(Rvf() == typed);
}

TEST_F(RichEditPanel, CtrlASelectsAllAndATypedSizeIsTheSizeTheTextTakes) {
  rv::TDaruZadeEdit* rve = Panel()->rve;
  QTest::keyClicks(rve, QStringLiteral("XYZ"));
  const QString text = Panel()->Text();
  QTest::keyClick(rve, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(rve->GetSelText(), text);

  // "12" and Enter typed into the size box: the box shows 12, every letter is 12, nothing went into the text.
  Panel()->cboFontSizes->setFocus();
  QTest::keyClicks(Panel()->cboFontSizes, QStringLiteral("12"));
  QTest::keyClick(Panel()->cboFontSizes, Qt::Key_Return);
  EXPECT_EQ(Panel()->cboFontSizes->Text(), QStringLiteral("12"));
  EXPECT_EQ(Panel()->Text(), text);
  for (int i = 0; i < rve->ItemCount(); ++i)
    EXPECT_EQ(Panel()->rvs->TextStyles().Items(rve->GetItemStyle(i))->Size, 12) << "item " << i;
  // Enter hands the keys back to the text.
  EXPECT_TRUE(rve->hasFocus());
  TTimer::Advance(300);
  Panel()->grab().save(OutputPath(QStringLiteral("panel_size12.png")));
}

// The cells of every table of the editor: "text/bold" per cell, row by row, tables apart by "|".
QString TableCells(rv::TCustomDaruZade& rve) {
  QStringList tables;
  for (int i = 0; i < rve.ItemCount(); ++i) {
    auto* table = dynamic_cast<rv::TRVTableItemInfo*>(rve.RVData->GetItem(i));
    if (!table) continue;
    QStringList cells;
    for (int r = 0; r < table->RowCount(); ++r)
      for (int c = 0; c < table->ColCount(); ++c) {
        rv::TRVTableCellData* cell = table->Cells(r, c);
        if (!cell) continue;
        QString text;
        bool bold = false;
        for (int k = 0; k < cell->ItemCount(); ++k) {
          text += cell->GetItemTextW(k);
          const int style = cell->GetItemStyle(k);
          if (style >= 0 && !cell->GetItemTextW(k).isEmpty())
            bold = bold || (rve.Style()->TextStyles().Items(style)->Style & fsBold);
        }
        cells << text + (bold ? QStringLiteral("/bold") : QString());
      }
    tables << cells.join(u' ');
  }
  return tables.join(QStringLiteral(" | "));
}

// The start-up points the editor's refusals at the controls' beep: a picture pasted over two selected cells of a
// subtitle's table is refused, and the user hears it.
TEST_F(RichEditPanel, APictureRefusedOverSelectedCellsBeeps) {
  ConnectRichTextBeep();
  int beeps = 0;
  rz::SetBeepHook([&beeps] { ++beeps; });
  const auto restore = qScopeGuard([] {
    rz::SetBeepHook({});
    rv::RVBeepHook = nullptr;
  });
  rv::TDaruZadeEdit* rve = Panel()->rve;
  auto* rtf = new QMimeData;
  rtf->setData(QStringLiteral("text/rtf"),
               "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
               "\\trowd\\cellx1000\\cellx2000\\pard\\intbl A1\\cell\\pard\\intbl A2\\cell\\row\\pard\\par}");
  QGuiApplication::clipboard()->setMimeData(rtf);
  QTest::keyClick(rve, Qt::Key_V, Qt::ControlModifier);
  QCoreApplication::processEvents();
  rv::TRVTableItemInfo* table = nullptr;
  for (int i = 0; i < rve->ItemCount() && !table; ++i) table = dynamic_cast<rv::TRVTableItemInfo*>(rve->GetItem(i));
  ASSERT_NE(table, nullptr);
  table->Select(0, 0, 0, 1);
  ASSERT_EQ(beeps, 0);
  const QByteArray before = Rvf();
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(picture);
  QTest::keyClick(rve, Qt::Key_V, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(Rvf(), before);
}

// A 2x2 table pasted from RTF (its text in the panel's one style), then all of it copied and pasted again,
// in the same panel and into another panel's editor (a style sheet of its own): every copy has every cell's
// text and style.
TEST_F(RichEditPanel, ATableCopiedAndPastedKeepsEveryCellsTextAndStyle) {
  rv::TDaruZadeEdit* rve = Panel()->rve;
  const QString table = QStringLiteral("A1 A2 B1 B2");
  auto* rtf = new QMimeData;
  rtf->setData(QStringLiteral("text/rtf"),
               "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
               "\\trowd\\cellx1000\\cellx2000\\pard\\intbl{\\b A1}\\cell\\pard\\intbl A2\\cell\\row"
               "\\trowd\\cellx1000\\cellx2000\\pard\\intbl B1\\cell\\pard\\intbl B2\\cell\\row\\pard\\par}");
  QGuiApplication::clipboard()->setMimeData(rtf);
  QTest::keyClick(rve, Qt::Key_V, Qt::ControlModifier);
  QCoreApplication::processEvents();
  ASSERT_EQ(TableCells(*rve), table);

  QTest::keyClick(rve, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(rve, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(rve, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(rve, Qt::Key_V, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(TableCells(*rve), table + QStringLiteral(" | ") + table);
  TTimer::Advance(300);
  Panel()->grab().save(OutputPath(QStringLiteral("panel_table_pasted_twice.png")));

  TRichEditHost other(std::make_unique<rv::TDaruZadeEdit>());
  auto& otherEditor = static_cast<rv::TDaruZadeEdit&>(other.rve());
  otherEditor.Format();
  otherEditor.setFocus();
  QTest::keyClick(&otherEditor, Qt::Key_V, Qt::ControlModifier);
  QCoreApplication::processEvents();
  // The clipboard holds what was copied: the one table.
  EXPECT_EQ(TableCells(otherEditor), table);
}

// The stored subtitle is in "宋体", a name no installed face carries.
TEST_F(RichEditPanel, TheFontBoxShowsTheStoredFontOfTheText) {
  EXPECT_EQ(Panel()->cboFonts->Text(), QStringLiteral("宋体"));
  Panel()->grab().save(OutputPath(QStringLiteral("panel_font_arial.png")));
}

TEST_F(RichEditPanel, TextSavedWithCtrlSIsInThePanelWhenTheFileIsOpenedAgain) {
  // The screen's colour type reaches the panel for tables imported into it.
  EXPECT_EQ(Panel()->ColorType, 2);
  const QString before = StoredText(apSubtitle);
  QTest::keyClicks(Panel()->rve, QStringLiteral("XYZ"));
  TTimer::Advance(300);
  const QString file = window->ScreenDataOf(screen)->FileName();
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  window->CloseScreen(Design(screen), screen);
  ASSERT_EQ(Tree().topLevelItemCount(), 1);
  OpenThroughMenu(file);
  ASSERT_EQ(Tree().topLevelItemCount(), 2);
  rz::TTreeNode* reopened = TopNode(1);
  Tree().SetSelected(reopened->Item(0)->Item(apSubtitle));
  EXPECT_EQ(Panel()->Text().remove(QStringLiteral("\r\n")), before + QStringLiteral("XYZ"));
  Panel()->grab().save(OutputPath(QStringLiteral("panel_typed.png")));
}

TEST_F(RichEditPanel, TheVerticalBoxShowsASingleLineSubtitleAsItsStripTurnedAQuarter) {
  ClickBox(window->chkSingleLine);
  TTimer::Advance(300);
  const IFreeNode area = Area(apSubtitle);
  ASSERT_EQ(area->GetAttribute(dockey::SingleLine), QStringLiteral("True"));
  ClickBox(Panel()->cbHorizontalToVertical);
  EXPECT_EQ(area->GetAttribute(dockey::Vertical), QStringLiteral("True"));
  EXPECT_EQ(Panel()->Rotate(), 270);
  // At once, without waiting for the timer: the vertical strip of the 16 x 64 area, turned into the 64 x 16 one.
  TRichEditHost host;
  host.LoadRVF(ReadAreaRichText(area));
  host.Rotate = 270;
  QImage expected;
  RenderRichTextArea(expected, host.rve(), 16, 64, rmVerticalStrip, false, 0, 270, 1, false);
  ASSERT_FALSE(expected.isNull());
  expected = expected.transformed(QTransform().rotate(90));
  // As the two-colour card shows it.
  ReduceToPlanes(expected, 2);
  EXPECT_EQ(ReadAreaPicture(area, dockey::ShowStream).Bitmap.convertToFormat(QImage::Format_RGB32),
            expected.convertToFormat(QImage::Format_RGB32));
}

// Deleting the whole text is an edit like any other: the subtitle keeps no text, and selecting it again
// does not bring the deleted text back.
TEST_F(RichEditPanel, DeletingTheWholeTextLeavesTheSubtitleWithoutText) {
  ASSERT_FALSE(StoredText(apSubtitle).isEmpty());
  QTest::keyClick(Panel()->rve, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Panel()->rve, Qt::Key_Delete);
  ASSERT_EQ(Panel()->Text(), QString());
  TTimer::Advance(300);
  EXPECT_EQ(StoredText(apSubtitle), QString());
  Tree().SetSelected(Node(apText));
  Tree().SetSelected(Node(apSubtitle));
  EXPECT_EQ(Panel()->Text(), QString());
}

// A background picture comes with the document that holds it and goes with it: another subtitle selected
// afterwards neither shows nor stores it, and clearing the panel removes it.
TEST_F(RichEditPanel, ABackgroundPictureStaysWithTheDocumentThatBroughtIt) {
  TRichEditHost source;
  QImage dots(8, 8, QImage::Format_RGB32);
  dots.fill(qRgb(0, 255, 0));
  const rv::TBitmap picture(dots);
  source.rve().SetBackgroundBitmap(&picture);
  source.rve().SetBackgroundStyle(rv::bsTiled);
  source.rve().AddNL(QStringLiteral("BG"), 0, 0);
  source.rve().Format();
  const QString file = TempRoot() + QStringLiteral("/background.rvf");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(source.SaveRVF());
  }
  Panel()->OpenFile(file);
  ASSERT_NE(Panel()->rve->BackgroundBitmap(), nullptr);
  TTimer::Advance(300);
  window->rztbProgramClick();
  QTest::mouseClick(window->rztbSubtitle, Qt::LeftButton);
  rz::TTreeNode* other = Tree().Selected();
  EXPECT_EQ(Panel()->rve->BackgroundBitmap(), nullptr) << "shown with a subtitle that has none";
  Panel()->rve->setFocus();
  QTest::keyClicks(Panel()->rve, QStringLiteral("XY"));
  TTimer::Advance(300);
  TRichEditHost stored;
  stored.LoadRVF(ReadAreaRichText(window->GetElementXML(other)));
  EXPECT_EQ(stored.rve().BackgroundBitmap(), nullptr) << "stored with a subtitle that had none";
  Tree().SetSelected(Node(apSubtitle));
  EXPECT_NE(Panel()->rve->BackgroundBitmap(), nullptr) << "the subtitle that has one keeps it";
  Panel()->Clear();
  EXPECT_EQ(Panel()->rve->BackgroundBitmap(), nullptr);
}

// The right-to-left box shows the direction of the subtitle the panel holds, whichever was selected last:
// clicking it must turn the shown text the way the box says.
TEST_F(RichEditPanel, TheRightToLeftBoxShowsTheDirectionOfTheSubtitleSelected) {
  rz::TTreeNode* first = Node(apSubtitle);
  rz::TTreeNode* second = SubtitleAddedAfterARightToLeftOne();
  ASSERT_NE(second, nullptr) << "the box did not turn the text";
  ASSERT_NE(second, first);
  Panel()->rve->setFocus();
  if (Panel()->cbRightToLeft->Checked()) ClickBox(Panel()->cbRightToLeft);
  QTest::keyClicks(Panel()->rve, QStringLiteral("LTR"));
  TTimer::Advance(300);
  ASSERT_EQ(Panel()->rve->BiDiMode(), rv::rvbdUnspecified);
  for (auto [node, rtl] : {std::pair{first, true}, {second, false}, {first, true}}) {
    Tree().SetSelected(node);
    EXPECT_EQ(Panel()->rve->BiDiMode() == rv::rvbdRightToLeft, rtl);
    EXPECT_EQ(Panel()->cbRightToLeft->Checked(), rtl) << "the box shows the other direction";
  }
}

// A subtitle with no text yet has no paragraph settings of its own either: what is typed into it starts
// on the left, without indent, at single line spacing, whatever the subtitle shown before it used.
TEST_F(RichEditPanel, ANewSubtitleStartsWithPlainParagraphsWhateverWasSelectedBefore) {
  rv::TDaruZadeEdit* rve = Panel()->rve;
  QTest::keyClick(rve, Qt::Key_Home, Qt::ControlModifier);
  ASSERT_EQ(ParaAlignment(*Panel()->rvs, rve->GetItemPara(0)), int(rv::rvaCenter));
  QTest::keyClick(rve, Qt::Key_A, Qt::ControlModifier);
  QTest::mouseClick(Panel()->btnIndentInc, Qt::LeftButton);
  Panel()->cboLineSpace->SetItemIndex(Panel()->cboLineSpace->findText(QStringLiteral("200")));
  Panel()->cboLineSpace->Change();
  TTimer::Advance(300);
  window->rztbProgramClick();
  QTest::mouseClick(window->rztbSubtitle, Qt::LeftButton);
  rz::TTreeNode* fresh = Tree().Selected();
  EXPECT_TRUE(Panel()->btnLeft->Down());
  EXPECT_EQ(Panel()->cboLineSpace->Text(), QStringLiteral("100"));
  rve->setFocus();
  QTest::keyClicks(rve, QStringLiteral("ABC"));
  TTimer::Advance(300);
  TRichEditHost stored;
  stored.LoadRVF(ReadAreaRichText(window->GetElementXML(fresh)));
  ASSERT_GT(stored.rve().ItemCount(), 0);
  const rv::TParaInfo& para = *stored.rvs().ParaStyles().Items(stored.rve().GetItemPara(0));
  EXPECT_EQ(int(para.Alignment), int(rv::rvaLeft));
  EXPECT_EQ(para.LeftIndent, 0);
  EXPECT_EQ(para.LineSpacing, 100);
  // The subtitle shown before keeps its own.
  Tree().SetSelected(Node(apSubtitle));
  QTest::keyClick(rve, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(ParaAlignment(*Panel()->rvs, rve->GetItemPara(0)), int(rv::rvaCenter));
  EXPECT_EQ(Panel()->rvs->ParaStyles().Items(rve->GetItemPara(0))->LeftIndent, 20);
}

// A subtitle with no text yet has no direction of its own: it starts left to right, not in the direction
// of the subtitle selected before it, and what is typed into it is stored that way.
TEST_F(RichEditPanel, ANewSubtitleStartsLeftToRightWhateverWasSelectedBefore) {
  rz::TTreeNode* first = Node(apSubtitle);
  rz::TTreeNode* fresh = SubtitleAddedAfterARightToLeftOne();
  ASSERT_NE(fresh, nullptr) << "the box did not turn the text";
  ASSERT_NE(fresh, first);
  EXPECT_FALSE(Panel()->cbRightToLeft->Checked());
  EXPECT_NE(Panel()->rve->BiDiMode(), rv::rvbdRightToLeft);
  Panel()->rve->setFocus();
  QTest::keyClicks(Panel()->rve, QStringLiteral("LTR"));
  TTimer::Advance(300);
  TRichEditHost stored;
  stored.LoadRVF(ReadAreaRichText(window->GetElementXML(fresh)));
  EXPECT_NE(stored.rve().BiDiMode(), rv::rvbdRightToLeft) << "stored right to left";
  Tree().SetSelected(first);
  EXPECT_TRUE(Panel()->cbRightToLeft->Checked()) << "the subtitle that has a direction keeps it";
}


// The panel's file dialogs name RVF files in the interface's language, and follow a switch.
TEST_F(RichEditPanel, TheFileDialogsNameRvfFilesInTheChosenLanguage) {
  const auto filterOfOpen = [this] {
    FileRequests().clear();
    NextFiles().clear();
    QTest::mouseClick(Panel()->btnOpen, Qt::LeftButton);
    return FileRequests().empty() ? QString() : FileRequests().back().Filter;
  };
  EXPECT_EQ(filterOfOpen(), QStringLiteral("RVF格式文件 (*.rvf;*.xls;*.xlsx)|*.rvf;*.xls;*.xlsx"));
  ASSERT_NO_FATAL_FAILURE(ChooseEnglish());
  EXPECT_EQ(filterOfOpen(), QStringLiteral("RVF Format Files (*.rvf;*.xls;*.xlsx)|*.rvf;*.xls;*.xlsx"));
}

}  // namespace
}  // namespace tavrino::test
