// What a cell's document hands to the root control: animated pictures put into an open cell play on the root
// control's animation, keep playing after the cell closes, and get no animator where the root control does not
// animate; hyperlinks drawn in a cell, closed or open, are announced by the root control; copying from an open
// cell calls the application's copy callback; a cell, and a note's text, run in the root control's reading
// direction.
#include <gtest/gtest.h>

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include "richtext/base/rvbitmap.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/layout/rvnote.h"
#include "richtext/table/rvtinplace.h"
#include "richtext/viewer/rvrvdata.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVOpenCellAnimation : public RVTableEdit {
 protected:
  // A picture of three 20x20 frames stacked top to bottom, animated every 50 ms.
  static std::unique_ptr<TRVGraphicItemInfo> Frames(TCustomRVData* data) {
    auto bmp = std::make_unique<TBitmap>(20, 60);
    {
      QPainter p(&bmp->Image);
      p.fillRect(0, 0, 20, 20, Qt::red);
      p.fillRect(0, 20, 20, 20, Qt::green);
      p.fillRect(0, 40, 20, 20, Qt::blue);
    }
    auto item = std::make_unique<TRVGraphicItemInfo>(data, std::move(bmp), rvvaBaseline);
    item->ImageWidth = 20;
    item->ImageHeight = 20;
    item->Interval = 5;
    return item;
  }
  TDaruZadeRVData& Root() { return static_cast<TDaruZadeRVData&>(*ed.RVData); }
  // The picture put into the open cell through the outer editor, which passes the insertion on.
  TRVGraphicItemInfo* PutIntoOpenCell(TRVTableItemInfo*& t, TRVTableInplaceEdit*& cell) {
    t = Insert(2, 2);
    cell = OpenCell(t, 1, 1);
    if (!cell) return nullptr;
    auto picture = Frames(cell->RVData.get());
    TRVGraphicItemInfo* item = picture.get();
    if (!ed.InsertItem(QString(), std::move(picture))) return nullptr;
    return item;
  }
};

TEST_F(RVOpenCellAnimation, APictureInsertedIntoAnOpenCellPlaysOnTheRootAndAfterTheCellCloses) {
  ed.StartAnimation();
  TRVTableItemInfo* t = nullptr;
  TRVTableInplaceEdit* cell = nullptr;
  TRVGraphicItemInfo* item = PutIntoOpenCell(t, cell);
  ASSERT_NE(item, nullptr);
  const int itemNo = cell->RVData->GetItemNo(item);
  ASSERT_GE(itemNo, 0) << "in the editor's document";
  ASSERT_NE(item->Animator(), nullptr);
  TRVAnimatorList* list = Root().AnimatorList();
  ASSERT_NE(list, nullptr) << "the animator joins the root's list";
  EXPECT_EQ(list->Count(), 1);
  auto* cellData = static_cast<TDaruZadeRVData*>(cell->RVData.get());
  EXPECT_TRUE(!cellData->AnimatorList() || cellData->AnimatorList()->Count() == 0);
  EXPECT_TRUE(ed.AnimationTimerActive()) << "the root is playing: the new animator starts its timer";

  // A tick of the root's timer advances the frame, and repaints the picture where the open cell shows it.
  ed.LastInvalidRect = QRect();
  ed.AnimationTimerEvent();
  EXPECT_EQ(item->Animator()->FrameIndex, 1);
  const TCustomRVFormattedData& cd = *static_cast<TCustomRVFormattedData*>(cell->RVData.get());
  const TRVDrawLineInfo* d = (*cd.DrawItems)[item->DrawItemNo];
  const QPoint at = cell->viewport()->mapTo(ed.viewport(), QPoint(d->ObjectLeft(), d->ObjectTop()));
  EXPECT_EQ(ed.LastInvalidRect, QRect(at, QSize(d->ObjectWidth(), d->ObjectHeight())));

  // Closed, the cell keeps the picture and its animator, and the root's ticks go on playing it.
  data.DestroyInplaceEditor();
  Settle();
  ASSERT_EQ(Editor(t), nullptr);
  TRVTableCellData* home = t->GetCell(1, 1);
  ASSERT_EQ(home->GetItemNo(item), itemNo);
  ASSERT_NE(item->Animator(), nullptr) << "the animator survives the editor";
  EXPECT_EQ(item->Animator()->RVData, home);
  EXPECT_EQ(Root().AnimatorList()->Count(), 1);
  ed.LastInvalidRect = QRect();
  const int before = item->Animator()->FrameIndex;
  ed.AnimationTimerEvent();
  EXPECT_EQ(item->Animator()->FrameIndex, (before + 1) % 3);
  QRect expected;
  ASSERT_TRUE(ed.GetItemCoordsEx(home, itemNo, 0, false, expected));
  EXPECT_EQ(ed.LastInvalidRect, expected.translated(-ed.RVData->GetHOffs(), -ed.RVData->GetVOffs()));
}

TEST_F(RVOpenCellAnimation, NoAnimatorInAnOpenCellWhenTheRootControlDoesNotAnimate) {
  ed.SetAnimationMode(rvaniDisabled);
  TRVTableItemInfo* t = nullptr;
  TRVTableInplaceEdit* cell = nullptr;
  TRVGraphicItemInfo* item = PutIntoOpenCell(t, cell);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Animator(), nullptr);
  auto* cellData = static_cast<TDaruZadeRVData*>(cell->RVData.get());
  EXPECT_TRUE(!cellData->AnimatorList() || cellData->AnimatorList()->Count() == 0);
}

TEST_F(RVOpenCellAnimation, AHyperlinkDrawnInACellIsAnnouncedByTheRootControlClosedOrOpen) {
  ed.Text(1)->Jump = true;
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) { SetCellText(table.GetCell(1, 1), "go", 1); });
  std::vector<std::pair<TCustomDaruZade*, TCustomRVData*>> calls;
  ed.OnDrawHyperlink = [&](TCustomDaruZade* sender, TCustomRVData* rvData, int itemNo, const QRect&) {
    if (itemNo == 0) calls.emplace_back(sender, rvData);
  };
  const auto drawn = [&](TCustomRVData* data) {
    return std::count(calls.begin(), calls.end(), std::make_pair(static_cast<TCustomDaruZade*>(&ed), data));
  };
  ed.Format();
  (void)Picture();
  EXPECT_GE(drawn(t->GetCell(1, 1)), 1) << "closed cell";
  TRVTableInplaceEdit* cell = OpenCell(t, 1, 1);
  ASSERT_NE(cell, nullptr);
  calls.clear();
  (void)Picture();
  EXPECT_GE(drawn(cell->RVData.get()), 1) << "open cell";
  ed.OnDrawHyperlink = nullptr;
}

// The callback the cell editor took from the main editor adds the application's format to every copy made in
// the open cell: the keys, the main editor's commands passed on to the cell, and a cut.
TEST_F(RVOpenCellAnimation, CopyingFromAnOpenCellCallsTheApplicationsCopyCallback) {
  TRVTableItemInfo* t = Insert(1, 2);
  SetCellText(t->GetCell(0, 1), "alpha beta");
  ed.Options |= rvoAutoCopyUnicodeText;
  int calls = 0;
  ed.OnCopy = [&](TCustomDaruZade*, QMimeData& data) {
    ++calls;
    data.setData("application/x-app", "app");
  };
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 1);
  ASSERT_NE(cell, nullptr);
  const std::vector<std::pair<const char*, std::function<void()>>> routes = {
      {"Ctrl+C", [&] { QTest::keyClick(cell, Qt::Key_C, Qt::ControlModifier); }},
      {"Ctrl+Insert", [&] { QTest::keyClick(cell, Qt::Key_Insert, Qt::ControlModifier); }},
      {"Copy", [&] { ed.Copy(); }},
      {"CopyDef", [&] { EXPECT_TRUE(ed.CopyDef()); }},
      {"Ctrl+X", [&] { QTest::keyClick(cell, Qt::Key_X, Qt::ControlModifier); }},
  };
  for (const auto& [name, copy] : routes) {
    SCOPED_TRACE(name);
    cell->SetSelectionBounds(0, 1, 0, 6);
    ASSERT_EQ(cell->GetSelTextW(), "alpha");
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    calls = 0;
    copy();
    Settle();
    EXPECT_EQ(calls, 1);
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->data("application/x-app"), "app");
    EXPECT_EQ(clip->text(), "alpha");
  }
  EXPECT_EQ(CellText(*t, 0, 1), " beta") << "the cut took the selection";
  // Without options of its own to copy, the callback alone makes the copy apply.
  ed.Options &= ~TRVOptions(rvoAutoCopyText | rvoAutoCopyUnicodeText | rvoAutoCopyRVF | rvoAutoCopyRTF |
                            rvoAutoCopyImage);
  cell->Options = ed.Options;
  cell->SetSelectionBounds(0, 1, 0, 3);
  calls = 0;
  EXPECT_TRUE(cell->CopyDef());
  EXPECT_EQ(calls, 1);
  ed.OnCopy = nullptr;
}

// A cell of a right-to-left control runs right to left as the control's own paragraphs do, closed or open: a
// justified line that fits stands at the cell's right edge.
TEST_F(RVOpenCellAnimation, ACellOfARightToLeftControlRunsRightToLeftClosedOrOpen) {
  ed.StyleSheet->ParaStyles().Items(0)->Alignment = rvaJustify;
  ed.SetBiDiMode(rvbdRightToLeft);
  TRVTableItemInfo* t = Insert(1, 1, false, [](TRVTableItemInfo& table) {
    table.SetBestWidth(200);
    SetCellText(table.GetCell(0, 0), "ab");
  });
  ed.Format();
  TRVTableCellData* home = t->GetCell(0, 0);
  EXPECT_EQ(home->GetParaBiDiMode(0), rvbdRightToLeft);
  EXPECT_EQ(home->GetItemBiDiMode(0), rvbdRightToLeft);
  // "ab" is 16 pixels wide: its line ends in the right half of the cell.
  const auto lineEnd = [](TCustomRVData* doc) {
    const TRVDrawLineInfo* d = (*static_cast<TCustomRVFormattedData*>(doc)->DrawItems)[0];
    return d->Left + d->Width;
  };
  EXPECT_GT(lineEnd(home), home->Width() / 2 + 16) << "closed";
  TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
  ASSERT_NE(cell, nullptr);
  EXPECT_GT(lineEnd(cell->RVData.get()), cell->width() / 2 + 16) << "open";
  // A note's text too.
  TRVFootnoteItemInfo note(&data, 0, 1, false);
  note.Document()->AddNL("n", 0, 0);
  EXPECT_EQ(note.Document()->GetParaBiDiMode(0), rvbdRightToLeft);
}

}  // namespace
}  // namespace tavrino::rv::test
