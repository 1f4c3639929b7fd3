// A short document shown at the top, in the middle or at the bottom of the viewer: every road from a client
// point into the document (items, words, clicks, hot items) finds what is painted at that point, and the
// roads back (item rectangles, the selection's rectangle) give the painted place.
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvrvdata.h"
#include "../viewer/rvviewerhost.h"
#include "rvtablehost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// A 200 x 100 viewer holding "abc" and, on the line below, the link "link".
struct TAlignedViewer : TViewer {
  ulong Now = 100000;
  explicit TAlignedViewer(TRVVerticalAlign align) {
    StyleSheet->TextStyles().GetItem(1)->Jump = true;
    Options |= rvoAllowSelection;
    VAlign = align;
    AddNL(QStringLiteral("abc"), 0, 0);
    AddNL(QStringLiteral("link"), 1, 0);
    Format();
  }
  void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), QPointF(viewport()->mapToGlobal(p)), button, buttons, Qt::NoModifier);
    e.setTimestamp(Now += 1000);
    QCoreApplication::sendEvent(viewport(), &e);
  }
  void ClickAt(QPoint p) {
    Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  }
};

struct TAlignCase {
  TRVVerticalAlign align;
  const char* name;
};
const TAlignCase kAligns[] = {{rvveraTop, "top"}, {rvveraMiddle, "middle"}, {rvveraBottom, "bottom"}};

// The first and last rows of the picture holding a pixel that is not the background's, -1 when none.
std::pair<int, int> InkRows(const QImage& image) {
  const QRgb back = image.pixel(image.width() - 1, 0);
  int first = -1, last = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width() - 1; ++x)
      if (image.pixel(x, y) != back) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

TEST(ViewerAlignedHits, EveryPointRoadFindsWhatIsPaintedThereAtEachAlignment) {
  QImage sheet(3 * 208, 100, QImage::Format_RGB32);
  sheet.fill(Qt::gray);
  QPainter sheetPainter(&sheet);
  int column = 0;
  for (const TAlignCase& c : kAligns) {
    SCOPED_TRACE(c.name);
    TAlignedViewer v(c.align);
    TDaruZadeRVData& d = v.Data();
    ASSERT_EQ(d.DrawItems->Count(), 2);
    const int h = v.viewport()->height();
    const int shift = c.align == rvveraTop ? 0 : c.align == rvveraMiddle ? (h - d.DocumentHeight) / 2 : h - d.DocumentHeight;
    ASSERT_GT(h - d.DocumentHeight, 40) << "a short document";
    // Where the lines are painted: the document's rows moved down by the alignment's shift.
    const QImage shot = v.viewport()->grab().toImage();
    sheetPainter.drawImage(column, 0, shot);
    column += 208;
    const TRVDrawLineInfo* first = (*d.DrawItems)[0];
    const TRVDrawLineInfo* second = (*d.DrawItems)[1];
    const auto [inkTop, inkBottom] = InkRows(shot);
    ASSERT_EQ(inkTop, first->Top + shift) << "the first line's glyphs start there";
    ASSERT_GE(inkBottom, second->Top + shift) << "the second line's glyphs are below";
    auto painted = [&](const TRVDrawLineInfo* dli, int ch) {
      return QPoint(dli->Left + ch * 8 + 4, dli->Top + shift + dli->Height / 2);
    };

    // Items and words under a client point.
    for (int line = 0; line < 2; ++line) {
      const QPoint p = painted(line ? second : first, 1);
      TCustomRVFormattedData* rvData = nullptr;
      int itemNo = -1, offs = -1;
      EXPECT_TRUE(v.GetItemAt(p.x(), p.y(), rvData, itemNo, offs, true)) << "line " << line;
      EXPECT_EQ(itemNo, line);
      EXPECT_EQ(offs, 2) << "after the character the point is on";
      EXPECT_EQ(v.GetWordAtW(p.x(), p.y()), line ? QStringLiteral("link") : QStringLiteral("abc"));
    }
    TCustomRVFormattedData* rvData = nullptr;
    int itemNo = -1, offs = -1;
    EXPECT_FALSE(v.GetItemAt(first->Left + 4, first->Top + shift - 3, rvData, itemNo, offs, true))
        << "above the first line lies empty space";

    // The pointer over the painted link lights it; over the painted plain text nothing.
    v.Send(QEvent::MouseMove, painted(second, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(d.LastJumpDIMovedAboveFirst, 1);
    v.Send(QEvent::MouseMove, painted(first, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(d.LastJumpDIMovedAboveFirst, -1);

    // A press on the painted second line puts the caret there.
    v.ClickAt(painted(second, 2));
    int s = -1, so = -1, e = -1, eo = -1;
    v.GetSelectionBounds(s, so, e, eo, true);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(so, 3);

    // Back from the document: an item's rectangle and the selection's land where they are painted.
    QRect r;
    ASSERT_TRUE(v.GetItemCoordsEx(&d, 0, 0, false, r));
    EXPECT_EQ(r.translated(-d.GetHOffs(), -d.GetVOffs()), QRect(first->Left, first->Top + shift, first->Width, first->Height));
    int left = -1, top = -1;
    ASSERT_TRUE(v.GetItemClientCoords(1, left, top));
    EXPECT_EQ(QPoint(left, top), QPoint(second->Left, second->Top + shift));
    v.SetSelectionBounds(0, 1, 0, 4);
    EXPECT_EQ(d.GetSelectionClientRect(), QRect(first->Left, first->Top + shift, first->Width, first->Height));
  }
  sheetPainter.end();
  sheet.save(tavrino::test::OutputPath(QStringLiteral("viewer_aligned_hits.png")));
}

TEST(ViewerAlignedHits, AWordInACellIsFoundWhereItIsPaintedAtEachAlignment) {
  struct TCellViewer : TTableViewer {
    TRVTableItemInfo* Table;
    explicit TCellViewer(TRVVerticalAlign align) : TTableViewer(200, 120) {
      VAlign = align;
      Table = AddTable(1, 2);
      SetCellText(Table->GetCell(0, 0), QStringLiteral("left"));
      SetCellText(Table->GetCell(0, 1), QStringLiteral("right"));
      Format();
    }
  };
  // Shown at the top, the word's client place is its place in the document.
  QRect atTop;
  {
    TCellViewer v(rvveraTop);
    ASSERT_TRUE(v.GetItemCoordsEx(v.Table->GetCell(0, 1), 0, 0, false, atTop));
  }
  for (const TAlignCase& c : kAligns) {
    SCOPED_TRACE(c.name);
    TCellViewer v(c.align);
    TDaruZadeRVData& d = v.Data();
    const int h = v.viewport()->height();
    const int shift = c.align == rvveraTop ? 0 : c.align == rvveraMiddle ? (h - d.DocumentHeight) / 2 : h - d.DocumentHeight;
    const QPoint p(atTop.left() + 12, atTop.top() + shift + 3);
    const QImage shot = v.viewport()->grab().toImage();
    ASSERT_NE(shot.pixel(p), shot.pixel(shot.width() - 1, 0)) << "a glyph of the word is painted there";
    TCustomRVFormattedData* rvData = nullptr;
    int itemNo = -1, offs = -1;
    EXPECT_TRUE(v.GetItemAt(p.x(), p.y(), rvData, itemNo, offs, true));
    EXPECT_EQ(rvData, v.Table->GetCell(0, 1));
    EXPECT_EQ(itemNo, 0);
    EXPECT_EQ(v.GetWordAtW(p.x(), p.y()), QStringLiteral("right"));
    QRect r;
    ASSERT_TRUE(v.GetItemCoordsEx(v.Table->GetCell(0, 1), 0, 0, false, r));
    EXPECT_EQ(r.translated(-d.GetHOffs(), -d.GetVOffs()), atTop.translated(0, shift));
  }
}

}  // namespace
}  // namespace tavrino::rv::test
