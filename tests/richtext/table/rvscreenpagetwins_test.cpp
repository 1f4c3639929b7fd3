// Generated documents shown on the screen and drawn on pages agree: the numbers of list paragraphs, sequence
// items and notes (in the main text and in table cells, footnotes numbered through the document) come in the
// same order with the same texts, and the top margin shows the same background (colour, see-through
// picture). A few seeds run here; TAVRINO_TWIN_SEEDS asks for more.
#include <gtest/gtest.h>

#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/edit/rvnoteundo.h"
#include "richtext/layout/rvnote.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"
#include "../viewer/rvreporthost.h"
#include "../viewer/rvviewerhost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// Words without the letters of roman numbers, so that every drawn number is told from the text.
const char* const kWords[] = {"ab", "gh", "jk", "no", "pq", "rs", "tu", "wy", "ze"};

// What a seed makes of a document: the same twice, once for the screen and once for the pages.
struct TTwinRecipe {
  quint32 Seed;
  TColor Color = clNone;
  TBackgroundStyle BackStyle = bsNoBitmap;

  // Two lists of two numbered levels.
  static void AddLists(TRVStyle& style) {
    for (int l = 0; l < 2; ++l) {
      TRVListInfo* list = style.ListStyles().Add();
      for (int level = 0; level < 2; ++level) {
        TRVListLevel* lv = list->Levels.Add();
        lv->ListType = l == 0 ? rvlstDecimal : rvlstUpperAlpha;
        lv->FormatString = level == 0 ? QStringLiteral("%0:s.") : QStringLiteral("%0:s.%1:s");
      }
    }
    style.FootnotePageReset = false;
  }

  void AddParagraphs(TCustomRVData& data, QRandomGenerator& rnd, int count, bool notes) const {
    for (int p = 0; p < count; ++p) {
      const int kind = rnd.bounded(6);
      if (kind < 3) data.SetListMarkerInfo(-1, rnd.bounded(2), rnd.bounded(2), 1, 0, false);
      data.AddNL(QString::fromLatin1(kWords[rnd.bounded(9)]), 0, kind < 3 ? -1 : 0);
      const int extra = rnd.bounded(5);
      if (extra == 0) {
        data.AddItem(QString(), std::make_unique<TRVSeqItemInfo>(&data, QStringLiteral("Fig"), rvseqDecimal, 0, 0,
                                                                 false));
      } else if (notes && extra <= 2) {
        std::unique_ptr<TCustomRVNoteItemInfo> note;
        if (extra == 1)
          note = std::make_unique<TRVFootnoteItemInfo>(&data, 0, 1, false);
        else
          note = std::make_unique<TRVEndnoteItemInfo>(&data, 0, 1, false);
        note->Document()->AddNL(QString::fromLatin1(kWords[rnd.bounded(9)]), 0, 0);
        data.AddItem(QString(), std::move(note));
      }
      if (rnd.bounded(3) == 0) data.AddNL(QString::fromLatin1(kWords[rnd.bounded(9)]), 0, -1);
    }
  }

  void Build(TCustomRVData& data) const {
    QRandomGenerator rnd(Seed);
    AddParagraphs(data, rnd, 2 + rnd.bounded(5), true);
    if (rnd.bounded(2)) {
      auto table = std::make_unique<TRVTableItemInfo>(2, 2, &data);
      for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
          TRVTableCellData* cell = table->Cells(r, c);
          cell->Clear();
          AddParagraphs(*cell, rnd, 1 + rnd.bounded(2), true);
        }
      data.AddItem(QString(), std::move(table));
    }
    AddParagraphs(data, rnd, 1 + rnd.bounded(5), true);
  }

  static std::unique_ptr<TGraphic> Picture() {
    // A 6 x 6 tile: a red square in a clear frame.
    QImage tile(6, 6, QImage::Format_ARGB32);
    tile.fill(qRgba(0, 0, 0, 0));
    for (int y = 1; y < 5; ++y)
      for (int x = 1; x < 5; ++x) tile.setPixel(x, y, qRgba(255, 0, 0, 255));
    auto png = std::make_unique<TPngImage>();
    png->Assign(TBitmap(tile));
    return png;
  }
};

struct TDrawn {
  int Y, X;
  QString Text;
};

// The drawn texts that are numbers, in reading order: lines from the top (texts less than half a line apart
// in height share a line, as a raised note mark shares its line), each from the left. Cells side by side are
// read across, whatever order the table draws them in.
QStringList Numbers(std::vector<TDrawn> drawn) {
  static const QRegularExpression number(QStringLiteral("^[0-9A-Z.ivxlcdm]+$"));
  std::erase_if(drawn, [](const TDrawn& d) { return !number.match(d.Text).hasMatch(); });
  std::sort(drawn.begin(), drawn.end(), [](const TDrawn& a, const TDrawn& b) { return a.Y < b.Y; });
  for (size_t i = 1, line = 0; i < drawn.size(); ++i)
    if (drawn[i].Y - drawn[line].Y < 7)
      drawn[i].Y = drawn[line].Y;
    else
      line = i;
  std::stable_sort(drawn.begin(), drawn.end(),
                   [](const TDrawn& a, const TDrawn& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
  QStringList out;
  for (const TDrawn& d : drawn) out << d.Text;
  return out;
}

void Take(std::vector<TRVFakeGraphicInterface::TTextCall>& calls, int dy, std::vector<TDrawn>& into) {
  for (const auto& call : calls) into.push_back({call.Y + dy, call.X, call.Text});
  calls.clear();
}

int SeedBudget() {
  bool ok = false;
  const int n = qEnvironmentVariableIntValue("TAVRINO_TWIN_SEEDS", &ok);
  return ok && n > 0 ? n : 40;
}

TEST(ScreenPageTwins, NumbersAndBackgroundsAgreeOnScreenAndOnPages) {
  RVNoteInitialize();
  RVTableInitialize();
  const TColor colours[] = {clNone, 0x00804000, 0x00E0F0F0};
  const TBackgroundStyle styles[] = {bsNoBitmap, bsTiled, bsTiledAndScrolled, bsTopLeft};
  bool saved = false;  // the pictures of one seed with a tiled see-through picture over a colour
  for (int s = 0; s < SeedBudget(); ++s) {
    TTwinRecipe recipe{quint32(1000 + s)};
    QRandomGenerator pick(recipe.Seed ^ 0x5A5A5A5Au);
    recipe.Color = colours[pick.bounded(3)];
    recipe.BackStyle = styles[pick.bounded(4)];
    SCOPED_TRACE(QStringLiteral("seed %1").arg(recipe.Seed).toStdString());

    TViewer v;
    TTwinRecipe::AddLists(*v.StyleSheet);
    recipe.Build(v.Data());
    v.Color = recipe.Color;
    if (recipe.BackStyle != bsNoBitmap) {
      const std::unique_ptr<TGraphic> picture = TTwinRecipe::Picture();
      v.SetBackgroundBitmap(picture.get());
      v.SetBackgroundStyle(recipe.BackStyle);
    }
    // Tall enough to show the whole document at once.
    v.resize(200, 2000);
    v.Format();
    v.Fake->TextCalls.clear();
    const QImage screen = v.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<TDrawn> screenTexts, pageTexts;
    Take(v.Fake->TextCalls, 0, screenTexts);
    const QStringList onScreen = Numbers(screenTexts);

    TFakeReport r;
    TTwinRecipe::AddLists(*r.StyleSheet);
    recipe.Build(r.Data());
    r.Helper.DaruZade().Color = recipe.Color;
    if (recipe.BackStyle != bsNoBitmap) {
      r.Helper.DaruZade().Background->Image = TTwinRecipe::Picture();
      r.Helper.DaruZade().Background->Style = recipe.BackStyle;
    }
    const int pages = r.Paginate(200, 60);
    ASSERT_GE(pages, 1);
    r.Fake->TextCalls.clear();
    QImage first;
    for (int p = 1; p <= pages; ++p) {
      const QImage page = r.DrawPage(p, 200, 60);
      if (p == 1) first = page.convertToFormat(QImage::Format_RGB32);
      Take(r.Fake->TextCalls, p * 10000, pageTexts);
    }
    const QStringList onPages = Numbers(pageTexts);
    ASSERT_EQ(onPages.join(u' ').toStdString(), onScreen.join(u' ').toStdString());
    if (!saved && recipe.BackStyle == bsTiled && recipe.Color != clNone) {
      saved = true;
      ASSERT_TRUE(screen.copy(0, 0, 200, 120).save(tavrino::test::OutputPath(QStringLiteral("screenpage_twins_screen.png"))));
      ASSERT_TRUE(first.save(tavrino::test::OutputPath(QStringLiteral("screenpage_twins_page1.png"))));
    }
    // The top margin holds nothing but the background (the viewer's frame aside).
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 180; ++x)
        ASSERT_EQ(first.pixel(x, y), screen.pixel(x, y)) << x << "," << y << " colour " << recipe.Color << " style "
                                                         << int(recipe.BackStyle);
  }
}

}  // namespace
}  // namespace tavrino::rv::test
