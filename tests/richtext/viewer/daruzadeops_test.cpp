// The viewer's document-wide operations and callbacks, and the controls it shows inside its document.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QPainter>

#include "flatodt.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvlayout.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvprint.h"
#include "richtext/viewer/rvrvdata.h"
#include "rvviewerhost.h"
#include "testsupport.h"

using namespace tavrino::rv;

namespace {

using test::TViewer;

// Where the document puts control item itemNo's control in the viewport: its draw item inside the border.
QPoint ControlPlace(TViewer& v, int itemNo) {
  TDaruZadeRVData& d = v.Data();
  const TCustomRVItemInfo* item = d.GetItem(itemNo);
  const TRVDrawLineInfo* dli = (*d.DrawItems)[item->DrawItemNo];
  return QPoint(dli->ObjectLeft() - d.GetHOffs() + v.Style()->GetAsPixels(item->GetBorderWidth()),
                dli->ObjectTop() - d.GetVOffs() + v.Style()->GetAsPixels(item->GetBorderHeight()));
}

// Controls added to a shown viewer are placed, shown and scrolled by the document: after Format each stands
// at its item, and a scroll moves it by as much as the text.
TEST(ViewerControls, AnAddedControlIsShownAtItsItemAndScrollsWithTheText) {
  TViewer v;
  v.resize(300, 200);
  v.AddNL(QStringLiteral("hello world"), 0, 0);
  auto* edit = new QLineEdit(QStringLiteral("in the text"));
  edit->resize(90, 22);
  v.AddControl(edit, false);
  for (int i = 0; i < 30; ++i) v.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  auto* late = new QLineEdit(QStringLiteral("far below"));
  v.AddControl(late, false);
  v.Format();
  ASSERT_EQ(edit->parentWidget(), v.viewport()) << "controls live in the client area";
  EXPECT_TRUE(edit->isVisible());
  const QPoint first = ControlPlace(v, 1);
  EXPECT_EQ(edit->pos(), first);
  EXPECT_GT(first.y(), 5) << "below the first line, not at the corner";
  EXPECT_EQ(late->pos(), ControlPlace(v, v.ItemCount() - 1));
  const QImage before = v.viewport()->grab().toImage();
  v.RVData->ScrollTo(10, true);
  ASSERT_EQ(v.RVData->GetVOffs(), 10);
  EXPECT_EQ(edit->pos(), first - QPoint(0, 10));
  EXPECT_EQ(edit->pos(), ControlPlace(v, 1));
  EXPECT_EQ(late->pos(), ControlPlace(v, v.ItemCount() - 1)) << "a control below the view follows too";
  const QImage after = v.viewport()->grab().toImage();
  QImage both(before.width() * 2 + 8, before.height(), QImage::Format_RGB32);
  both.fill(Qt::gray);
  QPainter painter(&both);
  painter.drawImage(0, 0, before);
  painter.drawImage(before.width() + 8, 0, after);
  painter.end();
  ASSERT_TRUE(both.save(tavrino::test::OutputPath(QStringLiteral("viewer-control-scrolled.png"))));
  // The pictures show the control's frame where it stands (a hidden control leaves the white page there).
  const auto framed = [](const QImage& picture, QPoint at) {
    return QColor(picture.pixel(at + QPoint(20, 0))).lightness() < 250 &&
           QColor(picture.pixel(at + QPoint(20, -1))).lightness() >= 250;
  };
  EXPECT_TRUE(framed(before, first));
  EXPECT_TRUE(framed(after, edit->pos()));
}

// Only controls of the document move with it: a widget laid over the viewer stays where it was put while a
// document without controls is formatted and scrolled, and still stays once one control moves.
TEST(ViewerControls, AViewerWithoutControlsMovesNothing) {
  TViewer v;
  for (int i = 0; i < 30; ++i) v.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  auto* over = new QLineEdit(QStringLiteral("over"), &v);  // a child of the viewer, not of its client area
  over->setGeometry(3, 3, 50, 20);
  v.Format();
  EXPECT_FALSE(v.RVData->HasChildControls());
  v.RVData->ScrollTo(40, true);
  ASSERT_EQ(v.RVData->GetVOffs(), 40);
  v.Reformat();
  v.RVData->ScrollTo(10, true);
  EXPECT_EQ(over->pos(), QPoint(3, 3));
  EXPECT_TRUE(v.viewport()->findChildren<QWidget*>().isEmpty()) << "nothing was made to move";

  auto* edit = new QLineEdit;
  v.AddControl(edit, false);
  v.Format();
  EXPECT_TRUE(v.RVData->HasChildControls());
  const QPoint at = edit->pos();
  const int vOffs = v.RVData->GetVOffs();
  v.RVData->ScrollTo(vOffs + 20, true);
  ASSERT_EQ(v.RVData->GetVOffs(), vOffs + 20);
  EXPECT_EQ(edit->pos(), at - QPoint(0, 20)) << "the document's control follows the text";
  EXPECT_EQ(over->pos(), QPoint(3, 3));
}

// ---- operations on the whole document

TEST(ViewerOperations, UnitsGoToTwipsAndBackGivingTheSameLayout) {
  TViewer v;
  v.resize(300, 200);
  TParaInfo& para = *v.StyleSheet->ParaStyles().Add();
  para.LeftIndent = 17;
  para.FirstIndent = 9;
  para.SetSpaceBefore(7);
  para.SetSpaceAfter(3);
  v.StyleSheet->TextStyles().GetItem(0)->CharSpacing = 1;
  v.AddNL(QStringLiteral("indented words that wrap over more than one line of the viewer"), 0, 1);
  v.AddPictureEx("", std::make_unique<TBitmap>(37, 23), 1, rvvaBaseline);
  v.AddNL(QStringLiteral("plain"), 0, 0);
  v.Format();
  const auto layout = [&v] {
    std::vector<QRect> boxes;
    for (int i = 0; i < v.RVData->DrawItems->Count(); ++i) {
      const TRVDrawLineInfo* d = (*v.RVData->DrawItems)[i];
      boxes.emplace_back(d->Left, d->Top, d->Width, d->Height);
    }
    return boxes;
  };
  const std::vector<QRect> first = layout();
  const auto near = [&first](const std::vector<QRect>& now) {
    if (now.size() != first.size()) return ::testing::AssertionFailure() << now.size() << " draw items";
    for (size_t i = 0; i < now.size(); ++i) {
      const QRect a = first[i], b = now[i];
      if (std::abs(a.left() - b.left()) > 1 || std::abs(a.top() - b.top()) > 1 ||
          std::abs(a.width() - b.width()) > 1 || std::abs(a.height() - b.height()) > 1)
        return ::testing::AssertionFailure() << "draw item " << i;
    }
    return ::testing::AssertionSuccess();
  };
  v.ConvertDocToTwips();
  EXPECT_EQ(v.StyleSheet->Units, rvstuTwips);
  EXPECT_EQ(para.LeftIndent, 255);
  v.Format();
  EXPECT_TRUE(near(layout())) << "in twips";
  v.ConvertDocToTwips();  // already there: nothing changes
  EXPECT_EQ(para.LeftIndent, 255);
  v.ConvertDocToPixels();
  EXPECT_EQ(v.StyleSheet->Units, rvstuPixels);
  EXPECT_EQ(para.LeftIndent, 17);
  v.Format();
  EXPECT_TRUE(near(layout())) << "back in pixels";
  TViewer bare(false);
  bare.AddNL(QStringLiteral("x"), 0, 0);
  bare.ConvertDocToTwips();  // no style sheet: nothing to convert against
}

// A header on the viewer's style sheet measures its items in the sheet's units: its 3 px line becomes 45 twips
// with the sheet, and back; a header on a sheet of its own keeps its line as it is.
TEST(ViewerOperations, UnitsReachAHeaderOnTheSameStyleSheet) {
  for (const bool sameSheet : {true, false}) {
    SCOPED_TRACE(sameSheet ? "the viewer's sheet" : "a sheet of its own");
    TViewer v, header;
    if (sameSheet) header.SetStyle(v.StyleSheet.get());
    header.AddBreakEx(3, rvbsLine, tavrino::clNone);
    v.AddNL(QStringLiteral("main"), 0, 0);
    v.Data().GetExtraDocumentsList()->push_back({QStringLiteral("header"), &header.Data()});
    const auto lineWidth = [&header] {
      TRVStyleLength width = 0;
      TRVBreakStyle style;
      tavrino::TColor color{};
      TRVTag tag;
      header.Data().GetBreakInfo(0, width, style, color, tag);
      return width;
    };
    v.ConvertDocToTwips();
    EXPECT_EQ(lineWidth(), sameSheet ? 45 : 3);
    v.ConvertDocToPixels();
    EXPECT_EQ(lineWidth(), 3);
    v.Data().GetExtraDocumentsList()->clear();
    header.SetStyle(header.StyleSheet.get());
  }
}

// FormatAll and ReformatAll lay out the extra documents in their list order, then the viewer's own.
TEST(ViewerOperations, AllFormsReachTheExtraDocumentsFirst) {
  TViewer main, header, footer;
  std::vector<QString> order;
  const auto log = [&order](const QString& name) {
    return [&order, name] {
      if (order.empty() || order.back() != name) order.push_back(name);  // one entry per layout
    };
  };
  main.OnResize = log(QStringLiteral("main"));
  header.OnResize = log(QStringLiteral("header"));
  footer.OnResize = log(QStringLiteral("footer"));
  main.AddNL(QStringLiteral("main"), 0, 0);
  header.AddNL(QStringLiteral("header"), 0, 0);
  footer.AddNL(QStringLiteral("footer"), 0, 0);
  main.RVData->GetExtraDocumentsList()->push_back({QStringLiteral("header"), header.RVData.get()});
  main.RVData->GetExtraDocumentsList()->push_back({QStringLiteral("footer"), footer.RVData.get()});
  const std::vector<QString> expected = {QStringLiteral("header"), QStringLiteral("footer"), QStringLiteral("main")};
  main.FormatAll();
  EXPECT_EQ(order, expected);
  EXPECT_EQ(main.RVData->DrawItems->Count(), 1);
  EXPECT_EQ(header.RVData->DrawItems->Count(), 1);
  EXPECT_EQ(footer.RVData->DrawItems->Count(), 1);
  header.AddNL(QStringLiteral("more"), 0, 0);
  order.clear();
  main.ReformatAll();
  EXPECT_EQ(order, expected);
  EXPECT_EQ(header.RVData->DrawItems->Count(), 2);
  main.ClearTemporalData();
  EXPECT_EQ(main.RVData->DrawItems->Count(), 0) << "the layout is dropped";
  EXPECT_EQ(main.ItemCount(), 1) << "the items stay";
  main.ClearAll();
  EXPECT_EQ(main.ItemCount(), 0);
  EXPECT_EQ(header.ItemCount(), 0);
  EXPECT_EQ(footer.ItemCount(), 0);
}

TEST(ViewerOperations, TheRTFReaderSettingsAreMadeOnFirstUse) {
  TViewer v;
  EXPECT_FALSE(v.RTFReaderAssigned());
  v.GetRTFReadProperties();
  EXPECT_TRUE(v.RTFReaderAssigned());
}

// The RTF reader settings and the document parameters are set as copies of another object, and taken away by
// setting none, as the smart popup's settings are.
TEST(ViewerOperations, ReaderSettingsAndDocumentParametersAreSetAsCopiesAndClearedWithNone) {
  TViewer v, other;
  other.RTFReadProperties().SetTextStyleMode(rvrsAddIfNeeded);
  other.RTFReadProperties().SetIgnorePictures(true);
  v.SetRTFReadProperties(other.GetRTFReadProperties());
  ASSERT_TRUE(v.RTFReaderAssigned());
  EXPECT_NE(v.GetRTFReadProperties(), other.GetRTFReadProperties()) << "a copy, not the other's object";
  EXPECT_EQ(v.RTFReadProperties().TextStyleMode(), rvrsAddIfNeeded);
  EXPECT_TRUE(v.RTFReadProperties().IgnorePictures());
  v.SetRTFReadProperties(nullptr);
  EXPECT_FALSE(v.RTFReaderAssigned());

  TRVDocParameters parameters;
  parameters.Title = QStringLiteral("标题");
  parameters.Orientation = poLandscape;
  v.SetDocParameters(&parameters);
  ASSERT_TRUE(v.DocParametersAssigned());
  EXPECT_NE(v.GetDocParameters(), &parameters);
  EXPECT_EQ(v.GetDocParameters()->Title, QStringLiteral("标题"));
  EXPECT_EQ(v.GetDocParameters()->Orientation, poLandscape);
  v.SetDocParameters(nullptr);
  EXPECT_FALSE(v.DocParametersAssigned());
}

TEST(ViewerOperations, DirectionChangeDropsTheSelection) {
  TViewer v;
  v.Options |= rvoAllowSelection;
  v.AddNL(QStringLiteral("some text"), 0, 0);
  v.Format();
  v.SetSelectionBounds(0, 1, 0, 5);
  ASSERT_TRUE(v.SelectionExists());
  int selects = 0;
  v.OnSelect = [&selects](TCustomDaruZade*) { ++selects; };
  v.SetBiDiMode(rvbdRightToLeft);
  EXPECT_FALSE(v.SelectionExists());
  EXPECT_EQ(selects, 1);
}

// A style sheet freed while viewers show it leaves them without one, as if it had never been set.
TEST(ViewerOperations, AFreedStyleSheetLeavesNoViewerPointingAtIt) {
  auto sheet = std::make_unique<TRVStyle>();
  TViewer a(false), b(false), c(false);
  a.SetStyle(sheet.get());
  b.SetStyle(sheet.get());
  c.SetStyle(sheet.get());
  c.SetStyle(nullptr);
  a.AddNL(QStringLiteral("text"), 0, 0);
  a.Format();
  {
    TViewer gone(false);
    gone.SetStyle(sheet.get());
  }
  sheet.reset();
  EXPECT_EQ(a.Style(), nullptr);
  EXPECT_EQ(b.Style(), nullptr);
  EXPECT_EQ(c.Style(), nullptr);
  a.Format();  // formats nothing without a sheet, and reads no freed memory
  const QImage picture = a.viewport()->grab().toImage();
  EXPECT_FALSE(picture.isNull());
}

// ---- callbacks

// A document bigger than a megabyte tells how its saving and reading go: a start, percentages that only grow
// up to 100, and an end.
TEST(ViewerCallbacks, ALongRVFSaveAndLoadReportTheirProgress) {
  TViewer source;
  const QString line(600, QLatin1Char('a'));
  for (int i = 0; i < 1800; ++i) source.AddNL(line, 0, 0);
  // Saving more than a thousand items reports too.
  std::vector<std::pair<TRVProgressStage, int>> saving;
  source.OnProgress = [&](TCustomDaruZade*, TRVLongOperation op, TRVProgressStage stage, uint8_t percent) {
    EXPECT_EQ(op, rvloRVFWrite);
    saving.emplace_back(stage, percent);
  };
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  ASSERT_TRUE(source.SaveRVFToStream(out, false));
  ASSERT_GT(bytes.size(), 1000000);
  ASSERT_GE(saving.size(), 3u);
  EXPECT_EQ(saving.front(), std::make_pair(rvpstgStarting, 0));
  EXPECT_EQ(saving[saving.size() - 2], std::make_pair(rvpstgRunning, 100));
  EXPECT_EQ(saving.back(), std::make_pair(rvpstgEnding, 0));
  TViewer target;
  std::vector<std::tuple<TRVLongOperation, TRVProgressStage, int>> reports;
  target.OnProgress = [&](TCustomDaruZade* sender, TRVLongOperation op, TRVProgressStage stage, uint8_t percent) {
    EXPECT_EQ(sender, &target);
    reports.emplace_back(op, stage, percent);
  };
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  ASSERT_TRUE(target.LoadRVFFromStream(in));
  EXPECT_EQ(target.ItemCount(), 1800);
  ASSERT_GE(reports.size(), 10u);
  EXPECT_EQ(reports.front(), std::make_tuple(rvloRVFRead, rvpstgStarting, 0));
  EXPECT_EQ(reports.back(), std::make_tuple(rvloRVFRead, rvpstgEnding, 0));
  int last = 0;
  for (size_t i = 1; i + 1 < reports.size(); ++i) {
    const auto [op, stage, percent] = reports[i];
    EXPECT_EQ(op, rvloRVFRead);
    EXPECT_EQ(stage, rvpstgRunning);
    EXPECT_GT(percent, last) << "reported only when it changes";
    last = percent;
  }
  EXPECT_EQ(last, 100);
  // A small document reports nothing.
  reports.clear();
  QByteArray small;
  QBuffer smallOut(&small);
  smallOut.open(QIODevice::WriteOnly);
  TViewer little;
  little.AddNL(QStringLiteral("short"), 0, 0);
  ASSERT_TRUE(little.SaveRVFToStream(smallOut, false));
  QBuffer smallIn(&small);
  smallIn.open(QIODevice::ReadOnly);
  ASSERT_TRUE(target.LoadRVFFromStream(smallIn));
  EXPECT_TRUE(reports.empty());
}

TEST(ViewerCallbacks, StylesAddedByAReadAreAnnounced) {
  TViewer source;
  TFontInfo& red = *source.StyleSheet->TextStyles().Add();
  red.Color = tavrino::clRed;
  source.AddNL(QStringLiteral("red"), int(source.StyleSheet->TextStyles().Count()) - 1, 0);
  source.RVFOptions |= rvfoSaveTextStyles;
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  ASSERT_TRUE(source.SaveRVFToStream(out, false));
  TViewer target;
  target.RVFTextStylesReadMode = rvf_sInsertMerge;
  std::vector<TCustomRVInfo*> added;
  target.OnAddStyle = [&](TCustomDaruZade* sender, TCustomRVInfo* style) {
    EXPECT_EQ(sender, &target);
    added.push_back(style);
  };
  const int before = target.StyleSheet->TextStyles().Count();
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  ASSERT_TRUE(target.InsertRVFFromStream(in, 0));
  ASSERT_EQ(target.StyleSheet->TextStyles().Count(), before + 1);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0], target.StyleSheet->TextStyles().Items(before));
}

// The program's own RTF and DOCX code lands where it asked for it: LibreOffice reads the RTF paragraph as
// bold, and the DOCX paragraph properties hold the code.
TEST(ViewerCallbacks, ExtraRTFAndDocXCodeIsWrittenWhereAsked) {
  TViewer v;
  v.AddNL(QStringLiteral("made bold by the program"), 0, 0);
  std::vector<TRVRTFSaveArea> rtfAreas;
  v.OnSaveRTFExtra = [&](TCustomDaruZade* sender, TRVRTFSaveArea area, const void*, int index1, int,
                         bool inStyleSheet, TRVAnsiString& code) {
    EXPECT_EQ(sender, &v);
    rtfAreas.push_back(area);
    if (area == rv_rtfs_TextStyle && index1 == 0 && !inStyleSheet) code = "\\b";
  };
  v.OnSaveDocXExtra = [&](TCustomDaruZade*, TRVDocXSaveArea area, const void*, int index1, int,
                          TRVAnsiString& code) {
    if (area == rv_docxs_ParaStyle && index1 == 0) code = "<w:jc w:val=\"center\"/>";
  };
  const QString dir = tavrino::test::OutputPath(QStringLiteral("viewer-extra-code"));
  QDir().mkpath(dir);
  const QString rtf = dir + QStringLiteral("/extra.rtf"), docx = dir + QStringLiteral("/extra.docx");
  ASSERT_TRUE(v.SaveRTF(rtf, false));
  ASSERT_TRUE(v.SaveDocX(docx, false));
  EXPECT_NE(std::find(rtfAreas.begin(), rtfAreas.end(), rv_rtfs_TextStyle), rtfAreas.end());
  QFile docxFile(docx);
  ASSERT_TRUE(docxFile.open(QIODevice::ReadOnly));
  std::vector<tavrino::test::ZipMember> members;
  QString error;
  ASSERT_TRUE(tavrino::test::ReadZip(docxFile.readAll(), members, error)) << error.toStdString();
  const auto document = std::find_if(members.begin(), members.end(),
                                     [](const auto& m) { return m.Name == "word/document.xml"; });
  ASSERT_NE(document, members.end());
  EXPECT_TRUE(document->Data.contains("<w:pPr><w:jc w:val=\"center\"/></w:pPr>")) << document->Data.toStdString();
  ASSERT_TRUE(tavrino::test::ConvertToFlatODF({rtf}, dir, error)) << error.toStdString();
  tavrino::test::FlatOdt odt;
  ASSERT_TRUE(odt.Load(dir + QStringLiteral("/extra.fodt")));
  ASSERT_FALSE(odt.Paragraphs.empty());
  const auto& para = odt.Paragraphs.front();
  ASSERT_FALSE(para.Runs.empty());
  EXPECT_EQ(para.Text(), QStringLiteral("made bold by the program"));
  EXPECT_EQ(odt.TextProp(para, para.Runs.front(), "fo:font-weight"), QStringLiteral("bold"));
}

TEST(ViewerCallbacks, TheExportCallbacksAreCopiedWithTheOthers) {
  TViewer source, target;
  source.OnSaveRTFExtra = [](TCustomDaruZade*, TRVRTFSaveArea, const void*, int, int, bool, TRVAnsiString&) {};
  source.OnSaveDocXExtra = [](TCustomDaruZade*, TRVDocXSaveArea, const void*, int, int, TRVAnsiString&) {};
  source.OnProgress = [](TCustomDaruZade*, TRVLongOperation, TRVProgressStage, uint8_t) {};
  source.OnAddStyle = [](TCustomDaruZade*, TCustomRVInfo*) {};
  target.AssignEvents(source);
  EXPECT_TRUE(target.OnSaveRTFExtra);
  EXPECT_TRUE(target.OnSaveDocXExtra);
  EXPECT_FALSE(target.OnProgress) << "not among the copied callbacks";
  EXPECT_FALSE(target.OnAddStyle);
}

}  // namespace

namespace {

// The viewer's own document keeps the thumbnail of a scaled picture between paints; clearing the document
// empties the cache.
TEST(ViewerOperations, AScaledPictureIsPaintedFromTheViewersOwnThumbnailCache) {
  TViewer v;
  QImage blue(400, 300, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  v.AddPictureEx("p", std::make_unique<TBitmap>(blue), 0, rvvaBaseline);
  auto* item = static_cast<TRVGraphicItemInfo*>(v.GetItem(0));
  item->ImageWidth = 40;
  item->ImageHeight = 30;
  v.Format();
  TRVThumbnailCache* cache = v.RVData->GetThumbnailCache();
  ASSERT_NE(cache, nullptr);
  QImage target(200, 100, QImage::Format_RGB32);
  TCanvas canvas(&target);
  v.Paint(canvas, target.rect());
  ASSERT_TRUE(item->HasThumbnail());
  const TGraphic* thumbnail = item->ImageCopy();
  v.Paint(canvas, target.rect());
  EXPECT_EQ(item->ImageCopy(), thumbnail) << "made once";
  EXPECT_EQ(cache->Count(), 1);
  v.Clear();
  EXPECT_EQ(cache->Count(), 0);
  EXPECT_EQ(v.RVData->GetThumbnailCache(), cache) << "one cache for the document's life";
}

// Hyperlinks are found by number through the viewer, with the document top of their first line.
TEST(ViewerOperations, AHyperlinkIsFoundByItsNumberWithItsTop) {
  TViewer v;
  v.StyleSheet->TextStyles().GetItem(1)->Jump = true;
  v.AddNL("text", 0, 0);
  v.AddNL("first link", 1, 0);
  v.AddNL("second link", 1, 0);
  v.Format();
  struct Case {
    int id, itemNo;
  };
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, -1}}) {
    EXPECT_EQ(v.GetJumpPointItemNo(c.id), c.itemNo) << c.id;
    EXPECT_EQ(v.GetJumpPointY(c.id), c.itemNo < 0 ? -1 : (*v.RVData->DrawItems)[c.itemNo]->Top) << c.id;
  }
  // Numbered from FirstJumpNo.
  v.SetFirstJumpNo(10);
  EXPECT_EQ(v.FirstJumpNo(), 10);
  EXPECT_EQ(v.GetJumpPointItemNo(11), 2);
  EXPECT_EQ(v.GetJumpPointItemNo(1), -1);
}

}  // namespace
