// Formatting only the appended tail lays a document out as formatting it whole: over generated documents of
// paragraphs with space before and after, hidden paragraphs and hidden items, line breaks, floating boxes,
// pictures and tables, cut anywhere into what is laid out first and what is appended after.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <functional>

#include "../layout/rvlayouthost.h"
#include "richtext/layout/rvdrawlines.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "rvtablehost.h"

using namespace tavrino::rv;

namespace {

// Text styles: 0 and 1 shown, 2 hidden. Paragraph styles: 0 plain; 1 space 4 before and 10 after; 2 space 30
// after; 3 justified with 5 after; 4 centred with 7 before and 3 after.
struct TTailViewer : test::TTableViewer {
  explicit TTailViewer(int width = 200) : TTableViewer(width, 300) {
    TRVStyle& s = *StyleSheet;
    while (s.TextStyles().Count() < 3) s.TextStyles().Add();
    s.TextStyles().Items(2)->Options = TRVTextOptions{rvteoHidden};
    while (s.ParaStyles().Count() < 5) s.ParaStyles().Add();
    s.ParaStyles().Items(1)->SetSpaceBefore(4);
    s.ParaStyles().Items(1)->SetSpaceAfter(10);
    s.ParaStyles().Items(2)->SetSpaceAfter(30);
    s.ParaStyles().Items(3)->Alignment = rvaJustify;
    s.ParaStyles().Items(3)->SetSpaceAfter(5);
    s.ParaStyles().Items(4)->Alignment = rvaCenter;
    s.ParaStyles().Items(4)->SetSpaceBefore(7);
    s.ParaStyles().Items(4)->SetSpaceAfter(3);
    LeftMargin = RightMargin = TopMargin = BottomMargin = 5;
  }
  // The layout as text: every draw item's piece and box (a floating box's own box too), the document's sizes.
  QString LaidOut() {
    QString out = QStringLiteral("document %1 text %2 height %3\n")
                      .arg(RVData->DocumentWidth)
                      .arg(RVData->TextWidth)
                      .arg(RVData->DocumentHeight);
    for (int i = 0; i < RVData->DrawItems->Count(); ++i) {
      const TRVDrawLineInfo* d = (*RVData->DrawItems)[i];
      out += QStringLiteral("%1/%2+%3 at %4,%5 size %6x%7")
                 .arg(d->ItemNo)
                 .arg(d->Offs)
                 .arg(d->Length)
                 .arg(d->Left)
                 .arg(d->Top)
                 .arg(d->Width)
                 .arg(d->Height);
      if (const auto* f = dynamic_cast<const TRVFloatingDrawLineInfo*>(d))
        out += QStringLiteral(" float %1,%2 %3x%4").arg(f->FloatLeft).arg(f->FloatTop).arg(f->FloatWidth).arg(f->FloatHeight);
      out += u'\n';
    }
    return out;
  }
};

using TAdd = std::function<void(TTailViewer&)>;

TAdd Para(const QString& text, int style, int para) {
  return [=](TTailViewer& v) { v.RVData->AddNL(text, style, para); };
}
// Text going on in the paragraph before it, on a line of its own with lineBreak.
TAdd Continued(const QString& text, int style, bool lineBreak) {
  return [=](TTailViewer& v) {
    v.RVData->AddNL(text, style, -1);
    if (lineBreak) v.RVData->GetItem(v.RVData->ItemCount() - 1)->SetBR(true);
  };
}
// A box of a fixed size: inline, or floating at the left or right (vAlign); starting a paragraph or not.
TAdd Box(int width, int height, TRVVAlign vAlign, int para) {
  return [=](TTailViewer& v) {
    auto item = std::make_unique<test::TFixedSizeItem>(v.RVData.get(), width, height, vAlign);
    item->ParaNo = para < 0 ? 0 : para;
    if (para < 0) item->SetSameAsPrev(true);
    v.RVData->AddItemR({}, std::move(item));
  };
}
TAdd Tab(int para) {
  return [=](TTailViewer& v) { v.RVData->AddTab(0, para); };
}
TAdd Table(int rows, int cols, int para) {
  return [=](TTailViewer& v) {
    TRVTableItemInfo* table = v.AddTable(rows, cols);
    table->ParaNo = para;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) test::SetCellText(table->Cells(r, c), QStringLiteral("r%1c%2").arg(r).arg(c));
  };
}

// The layouts of the document laid out up to `cut` items and then the rest as a tail, and laid out whole.
std::pair<QString, QString> TailAndWhole(const std::vector<TAdd>& items, size_t cut, int width = 200) {
  TTailViewer v(width);
  for (size_t i = 0; i < cut; ++i) items[i](v);
  v.Format();
  for (size_t i = cut; i < items.size(); ++i) items[i](v);
  v.FormatTail();
  const QString tail = v.LaidOut();
  v.Format();
  return {tail, v.LaidOut()};
}

TEST(TailFormatting, TheTailIsLaidOutAsAWholeFormattingLaysItOut) {
  const struct {
    const char* Name;
    std::vector<TAdd> Items;
    size_t Cut;
  } cases[] = {
      {"after a hidden last paragraph",
       {Para("first", 0, 0), Para("hidden", 2, 1), Para("third", 0, 0)},
       2},
      {"after a hidden last paragraph, the shown one spaced 30 below",
       {Para("first", 0, 2), Para("hidden", 2, 0), Para("third", 0, 0)},
       2},
      {"after hidden text ending the last paragraph",
       {Para("first", 0, 1), Continued("hidden", 2, false), Para("third", 0, 0)},
       2},
      {"after a floating box reaching below the last line",
       {Para("first", 0, 0), Box(30, 60, rvvaLeft, -1), Para("beside the box", 0, 0)},
       2},
      {"after a floating box at the right reaching down, then a table",
       {Para("first", 0, 1), Box(40, 50, rvvaRight, 1), Continued("x", 0, false), Table(2, 2, 0)},
       3},
      {"a table appended after spaced paragraphs",
       {Para("first", 0, 1), Para("second", 1, 2), Table(2, 2, 0), Para("after", 0, 4)},
       2},
      {"a line break after a justified paragraph",
       {Para("aaa bbb ccc ddd eee fff ggg hhh", 0, 3), Continued("iii", 0, true)},
       1},
      {"a picture wider than the window appended after a centred paragraph",
       {Para("aaa bbb ccc ddd eee fff ggg", 0, 4), Box(260, 10, rvvaBaseline, 0)},
       1},
      {"a hidden paragraph start appended after hidden text, then text going on in the shown line",
       {Para("first", 0, 0), Continued("hidden", 2, false), Para("hidden", 2, 0), Continued("x", 0, false)},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto [tail, whole] = TailAndWhole(c.Items, c.Cut);
    EXPECT_EQ(tail, whole);
  }
}

TEST(TailFormatting, GeneratedDocumentsLaidOutByTheirTailAreLaidOutAsWhole) {
  QRandomGenerator random(20261217);
  const QStringList words = {"a", "bb", "ccc dd", "eeee ffff gggg", "h", "iiiii jj kkk llll mmmmm nn"};
  int failures = 0;
  for (int round = 0; round < 300 && failures < 3; ++round) {
    std::vector<TAdd> items;
    const int count = random.bounded(2, 12);
    for (int i = 0; i < count; ++i) {
      const QString text = words[random.bounded(words.size())];
      const int para = random.bounded(5);
      switch (i == 0 ? 0 : random.bounded(10)) {
        case 0:
        case 1:
          items.push_back(Para(text, random.bounded(2), para));
          break;
        case 2:
          items.push_back(Para(text, 2, para));  // a hidden paragraph
          break;
        case 3:
          items.push_back(Continued(text, random.bounded(3), random.bounded(2) == 0));
          break;
        case 4:
          items.push_back(Box(random.bounded(10, 60), random.bounded(5, 90),
                              random.bounded(2) ? rvvaLeft : rvvaRight, random.bounded(2) ? para : -1));
          break;
        case 5:
          items.push_back(Box(random.bounded(5, 260), random.bounded(5, 30), rvvaBaseline, random.bounded(2) ? para : -1));
          break;
        case 7:
          items.push_back(Tab(random.bounded(2) ? para : -1));
          break;
        case 6:
          items.push_back(Table(random.bounded(1, 3), random.bounded(1, 3), para));
          break;
        default:
          items.push_back(Para(text, 0, para));
          break;
      }
    }
    const size_t cut = size_t(random.bounded(1, count));
    const auto [tail, whole] = TailAndWhole(items, cut, random.bounded(120, 300));
    if (tail != whole) {
      ++failures;
      ADD_FAILURE() << "round " << round << ", the tail from item " << cut << ":\n" << tail.toStdString()
                    << "----- whole:\n" << whole.toStdString();
    }
  }
}

}  // namespace
