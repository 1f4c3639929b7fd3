/*
 * Writes tables to in-memory streams, reads them back and checks what survives, then does the same
 * with cut or altered bytes. Whole documents go through SaveDoc and LoadDoc, while SaveTable
 * writes one table's record with no document round it. The bytes are read into a second viewer or
 * table, whose fields, or whose own saved bytes, are compared with the first. Tables built
 * directly take a viewer's RVData, so the viewer is declared before them and outlives them.
 */
#include "richtext/table/rvtablestream.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QtEndian>

#include "richtext/base/rvbitmap.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "rvtablehost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
namespace tv = tavrino;

namespace {

// Callers pass the get() of the returned temporary, which is destroyed at the end of that
// statement, so the pointer is good only during the setter's call. The width of 4 is checked after
// a load.
std::unique_ptr<TBitmap> Picture(QRgb colour) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(colour);
  return std::make_unique<TBitmap>(image);
}

// Formats first, then saves the whole document; passing true instead of false saves the selection.
// A failed save is recorded with EXPECT_TRUE, because ASSERT_TRUE cannot be used in a function
// that returns a value, so the bytes written so far still come back.
QByteArray SaveDoc(TTableViewer& v) {
  v.Format();
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(v.SaveRVFToStream(buffer, false));
  return buffer.data();
}

// Takes the bytes by value because QBuffer needs a pointer to a non-const array; the caller's
// array stays as it was and can be loaded again.
bool LoadDoc(TTableViewer& v, QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return v.LoadRVFFromStream(buffer);
}

// Looks only at the document's top-level items and returns the first table, or null, so a table
// nested in a cell is not found.
TRVTableItemInfo* TableOf(TTableViewer& v) {
  for (int i = 0; i < v.RVData->ItemCount(); ++i)
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(v.RVData->GetItem(i))) return t;
  return nullptr;
}

QByteArray SaveTable(TRVTableItemInfo& t) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  t.SaveToStream(buffer);
  return buffer.data();
}

// A document with a 3 x 3 table of merges, colours, pictures, row settings and text.
void BuildDocument(TTableViewer& v) {
  v.RVData->AddNL(QStringLiteral("before"), 0, 0);
  TRVTableItemInfo* t = v.AddTable(3, 3);
  t->ItemText = "grid";
  // The spans are given columns first: 2, 1 joins (0,0) with (0,1), and 1, 2 below joins (1,2)
  // with (2,2). The cells filled in further down avoid the two covered places.
  ASSERT_TRUE(t->Rows().MergeCells(0, 0, 2, 1, true));
  ASSERT_TRUE(t->Rows().MergeCells(1, 2, 1, 2, true));
  t->SetColor(tv::clYellow);
  t->SetBorderWidth(2);
  t->SetCellPadding(3);
  t->SetBorderStyle(rvtbColor);
  t->SetBackgroundImageRaw(Picture(qRgb(10, 20, 30)).get());
  t->SetBackgroundStyle(rvbsTiled);
  t->FBackgroundImageFileName = QStringLiteral("back.bmp");
  t->Cells(0, 0)->SetColor(tv::clRed);
  // A negative width, so that the round trip also shows the sign being kept.
  t->Cells(0, 0)->SetBestWidth(-40);
  t->Cells(1, 0)->FVisibleBorders.Top = false;
  t->Cells(1, 0)->SetBackgroundImage(Picture(qRgb(200, 0, 0)).get());
  t->Cells(1, 0)->SetBackgroundStyle(rvbsStretched);
  t->Cells(2, 1)->FHint = QStringLiteral("hint");
  SetCellText(t->Cells(0, 0), QStringLiteral("merged"));
  SetCellText(t->Cells(2, 0), QString::fromUtf16(u"中文"), 1);
  t->Rows()[1]->FVAlign = rvcBottom;
  t->Rows()[2]->FKeepTogether = true;
  v.RVData->AddNL(QStringLiteral("after"), 0, 0);
}

TEST(TableStream, ADocumentWithATableSavesLoadsAndSavesTheSameBytes) {
  for (bool binary : {false, true}) {
    TTableViewer a;
    // With the picture bodies in the file, both backgrounds can be loaded without an
    // OnRVFPictureNeeded handler.
    a.RVFOptions |= rvfoSavePicturesBody;
    if (binary)
      a.RVFOptions |= rvfoSaveBinary;
    else
      a.RVFOptions &= ~TRVFOptions(rvfoSaveBinary);
    BuildDocument(a);
    const QByteArray first = SaveDoc(a);
    TTableViewer b;
    // The second save must use the same options as the first, or the byte comparison below would
    // compare two different forms.
    b.RVFOptions = a.RVFOptions;
    ASSERT_TRUE(LoadDoc(b, first)) << binary;
    TRVTableItemInfo* t = TableOf(b);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->RowCount(), 3);
    EXPECT_EQ(t->Cells(0, 0)->ColSpan(), 2);
    EXPECT_EQ(t->Cells(1, 2)->ColSpan(), 1);
    EXPECT_EQ(t->Cells(1, 2)->RowSpan(), 2);
    EXPECT_EQ(t->Cells(0, 0)->GetItemText(0), QStringLiteral("merged"));
    EXPECT_EQ(t->Cells(2, 0)->GetItemText(0), QString::fromUtf16(u"中文"));
    EXPECT_EQ(t->Cells(0, 0)->Color(), tv::clRed);
    EXPECT_EQ(t->Cells(0, 0)->BestWidth(), -40);
    EXPECT_FALSE(t->Cells(1, 0)->VisibleBorders().Top);
    ASSERT_NE(t->BackgroundImage(), nullptr);
    EXPECT_EQ(t->BackgroundStyle(), rvbsTiled);
    ASSERT_NE(t->Cells(1, 0)->BackgroundImage(), nullptr);
    EXPECT_EQ(t->Cells(1, 0)->BackgroundImage()->Width(), 4);
    EXPECT_EQ(t->Rows()[1]->FVAlign, rvcBottom);
    EXPECT_TRUE(t->Rows()[2]->FKeepTogether);
    EXPECT_EQ(t->CellPadding(), 3);
    EXPECT_EQ(t->FBackgroundImageFileName, QStringLiteral("back.bmp"));
    EXPECT_EQ(t->ItemText, QByteArray("grid"));
    // Equal bytes cover settings not checked one by one above. They cannot show a setting that the
    // save itself leaves out, which is why the separate checks are needed too.
    EXPECT_EQ(SaveDoc(b), first) << (binary ? "binary" : "text");
    // The table's record ends with its component: one line of hexadecimal text, or a sized block.
    const qsizetype at = first.indexOf(binary ? QByteArray("TPF0") : QByteArray("54504630"));
    // The text form is searched for the hexadecimal codes of the same four characters: T is 54, P
    // is 50, F is 46 and 0 is 30.
    EXPECT_GE(at, 0);
    if (!binary) {
      const qsizetype end = first.indexOf("\r\n", at);
      const QByteArray hex = first.mid(at, end - at);
      // Two digits stand for one byte, so an odd count would mean a broken line; the digits A to F
      // must be upper case.
      EXPECT_EQ(hex.size() % 2, 0);
      EXPECT_EQ(hex.toUpper(), hex);
    }
  }
}

TEST(TableStream, RowListsAreWrittenOnlyForRowsThatDifferFromTheDefault) {
  TTableViewer v;
  TRVTableItemInfo t(2, 2, v.RVData.get());
  EXPECT_FALSE(SaveTable(t).contains("RowVAlign"));
  EXPECT_FALSE(SaveTable(t).contains("RowKeepTogether"));
  // One changed row brings in the list for that property alone; the vertical alignment list stays
  // out.
  t.Rows()[1]->FPageBreakBefore = true;
  const QByteArray saved = SaveTable(t);
  EXPECT_TRUE(saved.contains("RowPageBreakBefore"));
  EXPECT_FALSE(saved.contains("RowVAlign"));
  TRVTableItemInfo u(v.RVData.get());
  QByteArray copy = saved;
  QBuffer in(&copy);
  in.open(QIODevice::ReadOnly);
  u.LoadFromStream(in);
  EXPECT_EQ(u.RowCount(), 2);
  EXPECT_TRUE(u.Rows()[1]->FPageBreakBefore);
  // The unchanged row must keep its default although the list is now present.
  EXPECT_FALSE(u.Rows()[0]->FPageBreakBefore);
}

TEST(TableStream, ARectangleStartingInsideAMergedCellWritesItThereWithClippedSpans) {
  TTableViewer v;
  TRVTableItemInfo t(4, 4, v.RVData.get());
  // The merge covers rows 0 and 1 of columns 0 and 1, so place (1,1), where the saved rectangle
  // starts, belongs to the cell at (0,0).
  ASSERT_TRUE(t.Rows().MergeCells(0, 0, 2, 2, true));
  SetCellText(t.Cells(0, 0), QStringLiteral("M"));
  SetCellText(t.Cells(2, 2), QStringLiteral("Z"));
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  t.SaveRectangleToStream(out, 1, 1, 2, 2, false);
  TRVTableItemInfo u(v.RVData.get());
  QByteArray bytes = out.data();
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  u.LoadFromStream(in);
  ASSERT_EQ(u.RowCount(), 2);
  ASSERT_EQ(u.ColCount(), 2);
  ASSERT_NE(u.Cells(0, 0), nullptr);
  // Of the 2 x 2 merge only place (1,1) lies in the rectangle, so both spans shrink from 2 to 1,
  // while the text M still comes along. Cell (2,2) of the source becomes (1,1) here.
  EXPECT_EQ(u.Cells(0, 0)->ColSpan(), 1);
  EXPECT_EQ(u.Cells(0, 0)->RowSpan(), 1);
  EXPECT_EQ(u.Cells(0, 0)->GetItemText(0), QStringLiteral("M"));
  EXPECT_EQ(u.Cells(1, 1)->GetItemText(0), QStringLiteral("Z"));
}

TEST(TableStream, ASelectionSaveWritesCellsOutsideTheSelectionWithoutContent) {
  TTableViewer v;
  TRVTableItemInfo* t = v.AddTable(3, 2);
  ASSERT_TRUE(t->Rows().MergeCells(1, 0, 1, 2, true));
  // The merge joins (1,0) with (2,0), and Cells gives null for the covered place, hence the test
  // before the text is set.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c)
      if (TRVTableCellData* cell = t->Cells(r, c)) SetCellText(cell, QStringLiteral("r%1c%2").arg(r).arg(c));
  v.Format();
  // Selects rows 0 and 1, but the merged cell in column 0 reaches into row 2. The saved rectangle
  // therefore has three rows, and (2,1) is in it without being selected.
  t->Select(0, 0, 1, 1);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  ASSERT_TRUE(v.SaveRVFToStream(out, true));
  TTableViewer w;
  ASSERT_TRUE(LoadDoc(w, out.data()));
  TRVTableItemInfo* u = TableOf(w);
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(u->RowCount(), 3) << "the merged cell on the edge widens the saved rectangle";
  EXPECT_EQ(u->Cells(0, 1)->GetItemText(0), QStringLiteral("r0c1"));
  EXPECT_EQ(u->Cells(1, 0)->GetItemText(0), QStringLiteral("r1c0"));
  EXPECT_EQ(u->Cells(2, 1)->GetItemText(0), QString()) << "not selected: saved without content";
}

TEST(TableStream, ASaveOrLoadInsideAnotherOneIsRefused) {
  TRVTableItemInfo t(1, 1, nullptr);
  // Stands in for a save already under way: while FStreamSaveInfo is set, both saving and loading
  // throw.
  TRVTableStreamSaveInfo running(t);
  t.FStreamSaveInfo = &running;
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  try {
    t.SaveToStream(buffer);
    FAIL() << "no error";
  } catch (const EDaruZadeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("DaruZade Error"));
  }
  EXPECT_THROW(t.LoadFromStream(buffer), EDaruZadeError);
  // Cleared here because running, declared after t, is destroyed first and would leave t with a
  // dangling pointer.
  t.FStreamSaveInfo = nullptr;
}

TEST(TableStream, PicturesKeptOutsideTheFileAreAskedForByTheItemsName) {
  TTableViewer a;
  a.RVFOptions &= ~TRVFOptions(rvfoSavePicturesBody);
  TRVTableItemInfo* t = a.AddTable(1, 2);
  t->ItemText = "prices";
  t->SetBackgroundImageRaw(Picture(qRgb(1, 2, 3)).get());
  t->Cells(0, 1)->SetBackgroundImage(Picture(qRgb(4, 5, 6)).get());
  const QByteArray saved = SaveDoc(a);
  EXPECT_FALSE(saved.contains("BackgroundImg")) << "no picture inside the file";
  TTableViewer b;
  struct Ask {
    QString name;
    int index1, index2;
  };
  // Requests are recorded in order: the table's own background comes first with index -1, and the
  // third is for column 1, row 0. Two pictures were set, yet at least three requests are expected.
  std::vector<Ask> asked;
  b.OnRVFPictureNeeded = [&](TCustomDaruZade*, const QString& name, TCustomRVItemInfo*, int i1, int i2) {
    asked.push_back({name, i1, i2});
    return std::unique_ptr<TGraphic>(Picture(qRgb(9, 9, 9)));
  };
  ASSERT_TRUE(LoadDoc(b, saved));
  ASSERT_GE(asked.size(), 3u);
  EXPECT_EQ(asked[0].name, QStringLiteral("prices"));
  EXPECT_EQ(asked[0].index1, -1);
  EXPECT_EQ(asked[2].index1, 1) << "cells by column, then row";
  EXPECT_EQ(asked[2].index2, 0);
  ASSERT_NE(TableOf(b)->BackgroundImage(), nullptr);
  TTableViewer c;  // without a handler the table loads without pictures
  ASSERT_TRUE(LoadDoc(c, saved));
  EXPECT_EQ(TableOf(c)->BackgroundImage(), nullptr);
}

TEST(TableStream, PictureBlocksAreCheckedAgainstTheBytesLeft) {
  // A block is a 4-byte little-endian name length, the class name, a 4-byte data length and the
  // data. Offset 4 is thus the first letter of the name.
  const QByteArray good = WriteBackgroundImage(*Picture(qRgb(1, 1, 1)));
  ASSERT_NE(ReadBackgroundImage(good), nullptr);
  QByteArray unknown = good;
  unknown[4] = 'X';  // "XBitmap"
  EXPECT_EQ(ReadBackgroundImage(unknown), nullptr) << "an unknown class gives no picture";
  // The lengths are little-endian: ffffff7f is 2147483647, feffffff is -2, and 00010000 announces
  // 256 bytes where only the two of BM follow. The last case has one of the four length bytes.
  const struct {
    const char* name;
    QByteArray bytes;
  } bad[] = {
      {"name longer than the data", QByteArray::fromHex("ffffff7f") + "TBitmap"},
      {"negative name length", QByteArray::fromHex("feffffff")},
      {"block longer than the data", QByteArray::fromHex("07000000") + "TBitmap" + QByteArray::fromHex("00010000") + "BM"},
      {"cut before the block length", QByteArray::fromHex("07000000") + "TBitmap" + "\x01"},
  };
  for (const auto& c : bad) EXPECT_THROW(ReadBackgroundImage(c.bytes), EReadError) << c.name;
}

TEST(TableStream, RowsLoadedFromARowOnwardMustExistAndSurplusRowValuesAreSkipped) {
  TTableViewer v;
  TRVTableItemInfo source(3, 2, v.RVData.get());
  source.Rows()[0]->FVAlign = rvcBottom;
  source.Rows()[2]->FVAlign = rvcMiddle;
  SetCellText(source.Cells(2, 1), QStringLiteral("last"));
  const QByteArray three = SaveTable(source);
  TRVTableItemInfo target(2, 2, v.RVData.get());
  QByteArray copy = three;
  QBuffer in(&copy);
  in.open(QIODevice::ReadOnly);
  try {
    // Three stored rows placed from row 1 need rows 1 to 3, and this table ends at row 1.
    target.LoadFromStreamEx(in, 1);
    FAIL() << "rows 1 .. 3 do not all exist";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Wrong end of cells list"));
  }
  TRVTableItemInfo big(4, 2, v.RVData.get());
  // The failed load has moved the shared buffer, so it is rewound before the next one.
  in.seek(0);
  big.LoadFromStreamEx(in, 1);
  // Stored row r lands in row r + 1: row 0's bottom alignment is now in row 1, and row 2's
  // alignment and text are in row 3.
  EXPECT_EQ(big.Rows()[1]->FVAlign, rvcBottom);
  EXPECT_EQ(big.Rows()[3]->FVAlign, rvcMiddle);
  EXPECT_EQ(big.Cells(3, 1)->GetItemText(0), QStringLiteral("last"));
  TRVTableItemInfo two(2, 2, v.RVData.get());
  in.seek(0);
  two.LoadFromStreamEx(in, 0);  // from row 0 the grid is rebuilt
  EXPECT_EQ(two.RowCount(), 3);
}

// A cell that cannot be read ends the read there: the caller gets false, not an exception, and the grid keeps
// the cells read before it.
TEST(TableStream, ACellThatCannotBeReadEndsTheReadWithFalse) {
  TTableViewer v;
  TRVTableItemInfo source(1, 3, v.RVData.get());
  for (int c = 0; c < 3; ++c) SetCellText(source.Cells(0, c), QStringList{"first", "second", "third"}[c]);
  const QByteArray saved = SaveTable(source);
  // Cell text goes out as one or two bytes a character.
  qsizetype second = saved.indexOf("second");
  if (second < 0) {
    const QString text = QStringLiteral("second");
    second = saved.indexOf(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
  }
  ASSERT_GT(second, 0);
  // The second cell's content is a binary block of n bytes whose first four give the n - 4 bytes of its text.
  auto le32 = [](const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData() + at));
  };
  qsizetype block = -1;
  // Walks back from the word to the nearest pair of lengths that fit together, such as 24 followed
  // by 20. The text they announce must also reach past the start of the word, which rules out a
  // pair describing something earlier.
  for (qsizetype at = second - 8; at >= 0 && block < 0; --at)
    if (le32(saved, at + 4) + 4 == le32(saved, at) && at + 8 + le32(saved, at + 4) > quint32(second)) block = at;
  ASSERT_GE(block, 0);
  QByteArray damaged = saved;
  // Only the inner length changes, to far more than the block holds; the outer one stays. Writing
  // through data() detaches the copy, so saved remains whole.
  qToLittleEndian<quint32>(0x7FFFFFF0u, reinterpret_cast<uchar*>(damaged.data() + block + 4));
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {{"cut inside the second cell", saved.left(second + 3)},
               {"the second cell's text longer than its block", damaged}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    TRVTableItemInfo u(2, 2, v.RVData.get());
    QByteArray bytes = k.bytes;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    // Starts as true so that the check below passes only if the load really returned false.
    bool loaded = true;
    EXPECT_NO_THROW(loaded = u.LoadFromStream(in));
    EXPECT_FALSE(loaded);
    // The grid already has the stored 1 x 3 size instead of its former 2 x 2, although reading
    // stopped at the second cell.
    ASSERT_EQ(u.RowCount(), 1);
    ASSERT_EQ(u.ColCount(), 3);
    EXPECT_EQ(u.Cells(0, 0)->GetItemText(0), QStringLiteral("first"));
    EXPECT_NE(u.Cells(0, 2)->GetItemText(0), QStringLiteral("third")) << "nothing is read past the broken cell";
    // The table takes the next stream again.
    QByteArray whole = saved;
    QBuffer again(&whole);
    again.open(QIODevice::ReadOnly);
    // A stream state left behind by the failed load would make this call throw, as it does for a
    // load inside another one.
    EXPECT_TRUE(u.LoadFromStream(again));
    EXPECT_EQ(u.Cells(0, 2)->GetItemText(0), QStringLiteral("third"));
  }
}

TEST(TableStream, AStoredRowCountOfZeroGivesAnEmptyGrid) {
  TTableViewer v;
  TRVTableItemInfo empty(1, 1, v.RVData.get());
  empty.Rows().Reset(0, 0);
  const QByteArray saved = SaveTable(empty);
  // Starts with cells, so that the stored zero has to remove them.
  TRVTableItemInfo u(2, 2, v.RVData.get());
  QByteArray copy = saved;
  QBuffer in(&copy);
  in.open(QIODevice::ReadOnly);
  u.LoadFromStream(in);
  EXPECT_EQ(u.RowCount(), 0);
  EXPECT_TRUE(u.Rows().Empty());
}

TEST(TableStream, BrokenTableRecordsReadAsFalseNeverAsACrash) {
  TTableViewer a;
  a.RVFOptions |= rvfoSavePicturesBody;
  // The text form puts the component on one line of digits, which the cuts below rely on.
  a.RVFOptions &= ~TRVFOptions(rvfoSaveBinary);
  BuildDocument(a);
  const QByteArray saved = SaveDoc(a);
  const qsizetype at = saved.indexOf("54504630");
  ASSERT_GT(at, 0);
  // Cuts and flips inside the table's component.
  for (qsizetype cut = at + 8; cut < saved.indexOf("\r\n", at); cut += 37) {
    // Changes one digit into another valid one, beginning after the eight signature digits. The
    // step of 37 is odd, so successive positions alternate between the first and second digit of a
    // byte.
    QByteArray broken = saved;
    broken[cut] = broken[cut] == '0' ? 'F' : '0';
    // The result of this load is ignored, since a changed digit may still leave a readable record;
    // it only has to return.
    TTableViewer b;
    (void)LoadDoc(b, broken);
    // Drops the rest of the digits but keeps the line break and what follows, so only the
    // component is too short.
    QByteArray shortened = saved.left(cut) + saved.mid(saved.indexOf("\r\n", at));
    TTableViewer c;
    EXPECT_FALSE(LoadDoc(c, shortened)) << cut;
  }
}

}  // namespace
