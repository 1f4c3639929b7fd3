// Documents read inside an RVF read (table cells, note texts) are read as part of it: their styles are
// mapped onto the target's style sheet as the main text's are, and reading them leaves the main document's
// own data alone.
#include <gtest/gtest.h>

#include <QBuffer>

#include "../document/rvtestdata.h"
#include "richtext/edit/rvnoteundo.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/layout/rvnote.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"

namespace tavrino::rv::test {
namespace {

QByteArray SaveNestedRVF(TCustomRVData& d) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  EXPECT_TRUE(SaveRVFToStreamEx(d, out, rvfss_Full, clNone, nullptr, nullptr, true));
  return out.data();
}

// Text styles 0 plain, 1 bold, 2 italic.
std::unique_ptr<TRVStyle> NestedSourceStyle() {
  auto style = MakeStyle(3, 1);
  style->TextStyles().Items(1)->Style = fsBold;
  style->TextStyles().Items(2)->Style = fsItalic;
  return style;
}

// The main text, a cell and a note text, each holding one run of the given source style.
enum TPlace { plMain, plCell, plNote };

QByteArray NestedSourceRVF(TRVFOptions options, int styleNo, TPlace place) {
  auto style = NestedSourceStyle();
  TTestRVData source(style.get());
  source.RVFOptions = options;
  if (place == plMain) source.AddNL(QStringLiteral("run"), styleNo, 0);
  if (place == plCell) {
    auto table = std::make_unique<TRVTableItemInfo>(1, 1, &source);
    table->Cells(0, 0)->Clear();
    table->Cells(0, 0)->AddNL(QStringLiteral("run"), styleNo, 0);
    source.AddItem(QString(), std::move(table));
  }
  if (place == plNote) {
    auto note = std::make_unique<TRVFootnoteItemInfo>(&source, 0, 1, false);
    note->Document()->AddNL(QStringLiteral("run"), styleNo, 0);
    source.AddItem(QString(), std::move(note));
  }
  return SaveNestedRVF(source);
}

// The document that holds the run "run" read back, and its item.
TCustomRVItemInfo* FindNestedRun(TCustomRVData& data, TCustomRVData*& holder) {
  for (int i = 0; i < data.ItemCount(); ++i) {
    if (data.GetItem(i)->StyleNo >= 0 && data.GetItemTextW(i) == u"run") {
      holder = &data;
      return data.GetItem(i);
    }
    if (auto* note = dynamic_cast<TRVSeqItemInfo*>(data.GetItem(i)); note && note->GetNoteDocument())
      if (TCustomRVItemInfo* found = FindNestedRun(*note->GetNoteDocument(), holder)) return found;
    std::unique_ptr<TRVStoreSubRVData> store;
    for (TCustomRVData* sub = data.GetItem(i)->GetSubRVData(store, rvdFirst); sub;
         sub = data.GetItem(i)->GetSubRVData(store, rvdNext))
      if (TCustomRVItemInfo* found = FindNestedRun(*sub->GetRVData(), holder)) return found;
  }
  return nullptr;
}

TEST(RVFNestedRead, StylesOfCellsAndNotesAreMappedLikeTheMainText) {
  RVTableInitialize();
  RVNoteInitialize();
  struct Case {
    const char* name;
    TPlace place;
    bool atEnd;
  } cases[] = {
      {"main text, inserted mid-document", plMain, false}, {"main text, at the end", plMain, true},
      {"table cell, inserted mid-document", plCell, false}, {"table cell, at the end", plCell, true},
      {"note text, inserted mid-document", plNote, false},  {"note text, at the end", plNote, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The target's style sheet has its own second style (red), so the stream's bold and italic become
    // new styles 2 and 3 there: a number taken over unmapped names the wrong one.
    auto style = MakeStyle(2, 1);
    style->TextStyles().Items(1)->Color = clRed;
    TTestRVData target(style.get());
    target.AddNL(QStringLiteral("before"), 0, 0);
    target.AddNL(QStringLiteral("after"), 1, 0);
    QByteArray bytes = NestedSourceRVF(rvfoSaveTextStyles | rvfoSaveParaStyles, 2, c.place);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TColor color = clNone;
    ASSERT_TRUE(InsertRVFFromStream(target, in, c.atEnd ? target.ItemCount() : 1, color, nullptr, nullptr, false));
    TCustomRVData* holder = nullptr;
    TCustomRVItemInfo* run = FindNestedRun(target, holder);
    ASSERT_NE(run, nullptr);
    ASSERT_LT(run->StyleNo, style->TextStyles().Count());
    EXPECT_EQ(style->TextStyles().Items(run->StyleNo)->Style, fsItalic) << "style " << run->StyleNo;
    EXPECT_NE(style->TextStyles().Items(run->StyleNo)->Color, clRed);
    EXPECT_EQ(target.GetItemTextW(c.atEnd ? 1 : 2), u"after") << "the target's own text is where it was";
    EXPECT_EQ(target.GlobalReadData(), nullptr) << "the mappings are gone with the read";
  }
}

// The repairs a load made before a cell or a note are still reported when it ends: the nested document's
// read adds its warnings to the load's, it does not start them again.
TEST(RVFNestedRead, WarningsGatheredBeforeANestedDocumentSurviveItsRead) {
  RVTableInitialize();
  RVNoteInitialize();
  for (int place = 0; place < 3; ++place) {
    SCOPED_TRACE(place);
    auto sourceStyle = NestedSourceStyle();
    TTestRVData source(sourceStyle.get());
    source.AddNL(QStringLiteral("unknown style"), 2, 0);
    if (place == 0) {
      auto table = std::make_unique<TRVTableItemInfo>(1, 1, &source);
      table->Cells(0, 0)->Clear();
      table->Cells(0, 0)->AddNL(QStringLiteral("cell"), 0, 0);
      source.AddItem(QString(), std::move(table));
    } else {
      std::unique_ptr<TCustomRVNoteItemInfo> note;
      if (place == 1)
        note = std::make_unique<TRVFootnoteItemInfo>(&source, 0, 1, false);
      else
        note = std::make_unique<TRVEndnoteItemInfo>(&source, 0, 1, false);
      note->Document()->AddNL(QStringLiteral("note"), 0, 0);
      source.AddItem(QString(), std::move(note));
    }
    QByteArray bytes = SaveNestedRVF(source);

    auto style = MakeStyle(1, 1);
    TTestRVData target(style.get());
    target.RVFOptions = rvfoConvUnknownStylesToZero;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TColor color = clNone;
    ASSERT_TRUE(LoadRVFFromStream(target, in, color, nullptr, nullptr));
    ASSERT_EQ(target.ItemCount(), 2);
    EXPECT_EQ(target.GetItem(0)->StyleNo, 0);
    EXPECT_TRUE(target.RVFWarnings & rvfwConvUnknownStyles) << target.RVFWarnings;

    // A second load starts with no warnings of the first.
    QByteArray clean = SaveNestedRVF(target);
    QBuffer again(&clean);
    again.open(QIODevice::ReadOnly);
    ASSERT_TRUE(LoadRVFFromStream(target, again, color, nullptr, nullptr));
    EXPECT_EQ(target.RVFWarnings, 0u);
  }
}

// A document with properties and a table whose cell holds text keeps its properties when it is read: the
// cell's read is not a load of the main document.
TEST(RVFNestedRead, DocumentPropertiesOutliveTheCellsReadAfterThem) {
  RVTableInitialize();
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const TRVFOptions options = rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSaveDocProperties |
                                rvfoLoadDocProperties | (binary ? TRVFOptions(rvfoSaveBinary) : 0u);
    auto style = NestedSourceStyle();
    TTestRVData source(style.get());
    source.RVFOptions = options;
    source.DocProperties << QStringLiteral("Author=someone") << QStringLiteral("line\r\nbreak");
    source.AddNL(QStringLiteral("text"), 0, 0);
    auto table = std::make_unique<TRVTableItemInfo>(1, 2, &source);
    table->Cells(0, 1)->Clear();
    table->Cells(0, 1)->AddNL(QStringLiteral("cell"), 1, 0);
    source.AddItem(QString(), std::move(table));
    const QByteArray saved = SaveNestedRVF(source);

    auto style2 = NestedSourceStyle();
    TTestRVData read(style2.get());
    read.RVFOptions = options;
    QByteArray copy = saved;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    TColor color = clNone;
    ASSERT_TRUE(LoadRVFFromStream(read, in, color, nullptr, nullptr));
    EXPECT_EQ(read.DocProperties, source.DocProperties);
    ASSERT_EQ(read.ItemCount(), 2);
    EXPECT_EQ(SaveNestedRVF(read), saved);
  }
}

}  // namespace
}  // namespace tavrino::rv::test

namespace tavrino::rv::test {
namespace {

// Copies of a document's items (AppendFrom) hold its tables whole: every cell's text, in the source's styles.
TEST(RVFNestedRead, AppendedCopiesOfATableKeepItsCells) {
  RVTableInitialize();
  auto style = NestedSourceStyle();
  TTestRVData source(style.get());
  auto table = std::make_unique<TRVTableItemInfo>(2, 2, &source);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      table->Cells(r, c)->Clear();
      table->Cells(r, c)->AddNL(QStringLiteral("%1%2").arg(QChar(u'A' + r)).arg(c + 1), r + c, 0);
    }
  source.AddItem(QString(), std::move(table));
  TTestRVData target(style.get());
  target.AddNL(QStringLiteral("before"), 0, 0);
  target.AppendFrom(source);
  ASSERT_EQ(target.ItemCount(), 2);
  auto* copy = dynamic_cast<TRVTableItemInfo*>(target.GetItem(1));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->RowCount(), 2);
  ASSERT_EQ(copy->ColCount(), 2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      TRVTableCellData* cell = copy->Cells(r, c);
      ASSERT_EQ(cell->ItemCount(), 1);
      EXPECT_EQ(cell->GetItemTextW(0), QStringLiteral("%1%2").arg(QChar(u'A' + r)).arg(c + 1));
      EXPECT_EQ(cell->GetItem(0)->StyleNo, r + c);
    }
}

}  // namespace
}  // namespace tavrino::rv::test
