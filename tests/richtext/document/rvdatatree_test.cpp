#include <gtest/gtest.h>

#include <QBuffer>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvpictures.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvstartup.h"
#include "../base/rvpicturedata.h"
#include "rvtestdata.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeListStyle;
using tavrino::rv::test::ErrorOf;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TTestItem;
using tavrino::rv::test::TTestRVData;

namespace {

// Which cell of a table item a sub-document is; cells compare in order.
class TCellLocation : public TRVStoreSubRVData {
 public:
  explicit TCellLocation(int cell) : Cell(cell) {}
  int Cell;
  std::unique_ptr<TRVStoreSubRVData> Duplicate() const override { return std::make_unique<TCellLocation>(Cell); }
  // Negative, zero or positive as this cell lies before, at or after the other. The cast is
  // unchecked, so both locations must come from the same kind of item; GetSubRVData and
  // GetParentInfo here create nothing else.
  int Compare(const TRVStoreSubRVData& other) const override {
    return Cell - static_cast<const TCellLocation&>(other).Cell;
  }
};

// A document that may sit in a cell of a table item of a parent document.
class TTreeData : public TTestRVData {
 public:
  // Without a parent the document is the root of its own tree, which is how the tests make
  // top-level documents.
  explicit TTreeData(TRVStyle* style, TCustomRVData* parent = nullptr) : TTestRVData(style), Parent(parent) {}
  TCustomRVData* Parent;
  // Stays -1 until AddTable fills it in. It is a plain copy of the table's index, so inserting or
  // deleting items before the table in the parent would leave it stale.
  int ParentItemNo = -1;
  int Cell = 0;
  TRVDocRotation Rotation = rvrotNone;

  TCustomRVData* GetParentData() const override { return Parent; }
  TCustomRVData* GetAbsoluteParentData() const override { return Parent; }
  // Climbs parent by parent until a document has none, so a cell at any depth reaches the same
  // root object.
  TCustomRVData* GetRootData() override { return Parent ? Parent->GetRootData() : this; }
  TCustomRVData* GetAbsoluteRootData() override { return Parent ? Parent->GetAbsoluteRootData() : this; }
  TRVDocRotation GetRotation() override { return Rotation; }
  // Answers where this document sits: the table's item number in the parent, plus the cell within
  // that table. A root falls back on the base class, as it has no such place.
  void GetParentInfo(int& parentItemNo, std::unique_ptr<TRVStoreSubRVData>& location) override {
    if (!Parent) return TTestRVData::GetParentInfo(parentItemNo, location);
    parentItemNo = ParentItemNo;
    location = std::make_unique<TCellLocation>(Cell);
  }
};

// An item holding cells, as a table does.
class TTableItem : public TTestItem {
 public:
  explicit TTableItem(TCustomRVData* rvData) : TTestItem(rvData, -60) {}
  std::vector<std::unique_ptr<TTreeData>> Cells;

  // The store is a cursor passed in and out: it names the current cell and is replaced by the one
  // returned. With two cells, rvdFirst gives cell 0, rvdNext gives cell 1, and another rvdNext
  // computes 2, which is out of range, so the store is emptied and null ends the walk.
  TCustomRVData* GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& store, int position) override {
    // The -1 is a filler that is not used for stepping: rvdNext and rvdPrev check the store again,
    // and without one they end the walk instead of starting at an edge.
    const int cell = store ? static_cast<TCellLocation*>(store.get())->Cell : -1;
    int next = -1;
    switch (position) {
      case rvdFirst: next = 0; break;
      // For a table without cells this gives -1, which the range check below turns into null.
      case rvdLast: next = int(Cells.size()) - 1; break;
      case rvdNext: next = store ? cell + 1 : -1; break;
      case rvdPrev: next = store ? cell - 1 : -1; break;
      default: break;
    }
    // Catches stepping past either end as well as unknown positions, since next is still -1 for
    // those. Emptying the store keeps a caller from going on with an old location.
    if (next < 0 || next >= int(Cells.size())) {
      store.reset();
      return nullptr;
    }
    store = std::make_unique<TCellLocation>(next);
    return Cells[size_t(next)].get();
  }
};

// Adds a table of `cells` cells at the end of parent; the cells know where they are.
TTableItem* AddTable(TTreeData& parent, int cells) {
  // The table gets its cells only after it is in the document, because they record its item
  // number.
  auto table = std::make_unique<TTableItem>(&parent);
  table->ParaNo = 0;
  // The raw pointer must be taken before the move below empties the unique_ptr. The parent owns
  // the table from then on, so the pointer is good only while the item stays there.
  TTableItem* raw = table.get();
  parent.AddItemR({}, std::move(table));
  for (int c = 0; c < cells; ++c) {
    raw->Cells.push_back(std::make_unique<TTreeData>(parent.Style, &parent));
    // The table was added last, so its index is the item count less one. After five text items,
    // for instance, the table is item 5.
    raw->Cells.back()->ParentItemNo = parent.ItemCount() - 1;
    raw->Cells.back()->Cell = c;
  }
  return raw;
}

// Collects item texts in order, so one comparison checks the number of items, their order and
// their content.
QStringList Texts(const TCustomRVData& data) {
  QStringList texts;
  for (int i = 0; i < data.ItemCount(); ++i) texts << data.GetItemTextW(i);
  return texts;
}

// The cases fix which '#' splits. In "a#b.c#d" the last one does, giving "a#b.c" and "d", whereas
// "a#b" stays whole. A trailing '#' is cut off and leaves an empty anchor.
TEST(RVDataServices, SplitURLAnchor) {
  struct Case {
    const char *in, *target, *anchor;
  } cases[] = {
      {"page.htm#top", "page.htm", "top"}, {"#top", "", "top"},  {"a#b", "a#b", ""},
      {"a#b.c#d", "a#b.c", "d"},           {"page.htm", "page.htm", ""}, {"x.htm#", "x.htm", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // The anchor starts as "old" so that the cases without one prove it is cleared and not just
    // left alone.
    QString target = QString::fromUtf8(c.in), anchor = QStringLiteral("old");
    SplitURLAnchor(target, anchor);
    EXPECT_EQ(target, QString::fromUtf8(c.target));
    EXPECT_EQ(anchor, QString::fromUtf8(c.anchor));
  }
}

// The counter goes in and out: the search starts at the number after it and writes back the number
// used. That is why it is set again before each call that should start over.
TEST(RVDataServices, GetNextFileNameSkipsFilesThatExistUnlessTheyMayBeOverwritten) {
  QTemporaryDir dir;
  const QString path = dir.path() + u'/';
  TTestRVData data;
  int no = 0;
  EXPECT_EQ(data.GetNextFileName(QStringLiteral("img"), path, QStringLiteral(".jpg"), no, false), path + "img1.jpg");
  EXPECT_EQ(no, 1);

  // An empty file is enough to make the name img1.jpg count as taken.
  QFile existing(path + "img1.jpg");
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  no = 0;
  EXPECT_EQ(data.GetNextFileName(QStringLiteral("img"), path, QStringLiteral(".jpg"), no, false), path + "img2.jpg");
  no = 0;
  EXPECT_EQ(data.GetNextFileName(QStringLiteral("img"), path, QStringLiteral(".jpg"), no, true), path + "img1.jpg");
  // A read-only file is never overwritten.
  existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  // The call below allows overwriting and still has to move on to img2.jpg, since the permissions
  // set above leave img1.jpg without write access.
  no = 0;
  EXPECT_EQ(data.GetNextFileName(QStringLiteral("img"), path, QStringLiteral(".jpg"), no, true), path + "img2.jpg");
  // A prefix that is a full path does not go under the path.
  no = 4;
  // The counter is raised before the first name is tried, so 4 leads to full5.png.
  EXPECT_EQ(data.GetNextFileName(path + "full", QStringLiteral("/elsewhere/"), QStringLiteral(".png"), no, false),
            path + "full5.png");
}

// A picture half see-through (left) and half red (right).
std::unique_ptr<TPngImage> HalfTransparentPng() {
  // The format needs an alpha channel, or the transparent half would be lost before the picture is
  // encoded.
  QImage image(8, 4, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) image.setPixel(x, y, qRgb(255, 0, 0));
  auto png = std::make_unique<TPngImage>();
  // The picture is loaded from encoded bytes instead of being set from pixels, so that the HTML
  // case can compare the written file with the bytes the picture holds.
  QByteArray bytes = rv::test::Encoded(image, "PNG");
  // The buffer reads straight from the byte array, which therefore has to live at least as long;
  // declaring it first ensures that.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  png->LoadFromStream(buffer);
  return png;
}

TEST(RVDataServices, SavePictureWritesBitmapsOnThePageColourAndHtmlPicturesAsTheyAre) {
  RVInitialize();
  QTemporaryDir dir;
  const QString path = dir.path() + u'/';
  // The first prefix, "pics/img", contains a folder, which is created here before anything is
  // saved into it.
  QDir().mkpath(path + "pics");
  auto style = MakeStyle();
  TTestRVData data(style.get());
  std::unique_ptr<TPngImage> png = HalfTransparentPng();

  // One counter serves all four saves, so the numbers run on across formats and prefixes:
  // img1.bmp, img2.bmp, img3.png, img4.jpg.
  int no = 0;
  const QString rtf = data.SavePicture(rvsfRTF, QStringLiteral("pics/img"), path, no, false, clNone, *png);
  EXPECT_EQ(rtf, "pics/img1.bmp");
  QImage saved(path + rtf, "BMP");
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), QSize(8, 4));
  // The mask drops the alpha byte and leaves only the colour. Pixel (1, 1) lies in the transparent
  // half and shows the background, while (6, 1) lies in the red half.
  EXPECT_EQ(saved.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu) << "no colour counts as white";
  EXPECT_EQ(saved.pixel(6, 1) & 0xFFFFFF, 0xFF0000u);

  const QString onBlue = data.SavePicture(rvsfRTF, QStringLiteral("img"), path, no, false, clBlue, *png);
  EXPECT_EQ(onBlue, "img2.bmp");
  // The same transparent pixel now comes out blue, so the background really is the colour passed
  // in and not a fixed white.
  EXPECT_EQ(QImage(path + onBlue, "BMP").pixel(1, 1) & 0xFFFFFF, 0x0000FFu);

  // HTML shows PNG itself: the bytes go out unchanged.
  const QString html = data.SavePicture(rvsfHTML, QStringLiteral("img"), path, no, false, clNone, *png);
  EXPECT_EQ(html, "img3.png");
  QFile file(path + html);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), png->Data());
  // A bitmap goes to HTML as a JPEG.
  TBitmap bitmap(rv::test::Filled(6, 6, qRgb(0, 128, 0)));
  const QString jpeg = data.SavePicture(rvsfHTML, QStringLiteral("img"), path, no, false, clNone, bitmap);
  EXPECT_EQ(jpeg, "img4.jpg");
  // Only the size is compared, because JPEG is lossy and does not keep exact pixel colours.
  EXPECT_EQ(QImage(path + jpeg).size(), QSize(6, 6));
}

TEST(RVDataServices, AppendFromCopiesItemsAndRefusesOtherTagKinds) {
  auto style = MakeStyle();
  TTestRVData source(style.get()), target(style.get());
  source.AddNLTag(QStringLiteral("one"), 0, 0, int32_t{7});
  // A paragraph number of -1 makes the item continue the paragraph before it, so "two" must not
  // start a paragraph in the copy either.
  source.AddNL(QStringLiteral("two"), 1, -1);
  // A bullet without its image list is no valid item: its copy is dropped.
  source.AddBulletEx("b", 0, nullptr, -1);
  source.AddNL(QStringLiteral("three"), 0, 0);
  target.AddNL(QStringLiteral("zero"), 0, 0);

  target.AppendFrom(source);
  // The target's own item stays in front, so source item n lands at n + 1 until the dropped
  // bullet: "three" moves from index 3 to 3.
  EXPECT_EQ(Texts(target), (QStringList{"zero", "one", "two", "three"}));
  EXPECT_TRUE(target.IsParaStart(1));
  EXPECT_FALSE(target.IsParaStart(2));
  EXPECT_TRUE(target.IsParaStart(3));
  EXPECT_EQ(std::get<int32_t>(target.GetItem(1)->Tag), 7);
  EXPECT_EQ(source.ItemCount(), 4) << "the source keeps its items";
  // Copies must be separate objects, since each document frees its own items.
  EXPECT_NE(source.GetItem(0), target.GetItem(1));

  TTestRVData stringTags(style.get());
  // This changes the kind of tag the document declares, which is enough for the refusal; the tag
  // of the item added below plays no part in the message.
  stringTags.Options = rvoTagsArePChars;
  stringTags.AddNL(QStringLiteral("x"), 0, 0);
  EXPECT_EQ(ErrorOf([&] { target.AppendFrom(stringTags); }),
            "Can't assign DaruZade to DaruZade - tags types mismatch");
  // The refusal comes before any item is added, so a failed call leaves the target as it was.
  // DrainFrom below must likewise leave its victim's item in place.
  EXPECT_EQ(target.ItemCount(), 4);
  EXPECT_EQ(ErrorOf([&] { target.DrainFrom(&stringTags); }),
            "Can't assign DaruZade to DaruZade - tags types mismatch");
  EXPECT_EQ(stringTags.ItemCount(), 1);
}

// A bookmark after the source's last item is copied with the items, as DrainFrom moves it; a document that
// already has one keeps its own.
TEST(RVDataServices, AppendFromCopiesTheBookmarkAfterTheLastItem) {
  auto style = MakeStyle();
  TTestRVData source(style.get()), target(style.get());
  source.AddNL(QStringLiteral("one"), 0, 0);
  source.AddNamedCheckpointExTag(QStringLiteral("end"), true, int32_t{4});
  target.AddNL(QStringLiteral("zero"), 0, 0);
  target.AppendFrom(source);
  ASSERT_NE(target.NotAddedCP, nullptr);
  // The two documents need separate checkpoint objects, or both would hold and free the same one.
  EXPECT_NE(target.NotAddedCP, source.NotAddedCP);
  EXPECT_EQ(target.NotAddedCP->Name, QStringLiteral("end"));
  EXPECT_TRUE(target.NotAddedCP->RaiseEvent);
  EXPECT_EQ(std::get<int32_t>(target.NotAddedCP->Tag), 4);
  EXPECT_EQ(target.CPCount, 1);
  ASSERT_NE(source.NotAddedCP, nullptr) << "the source keeps its own";

  // An item's checkpoint comes whole with its copy: persistent stays persistent.
  TTestRVData marked(style.get()), copy(style.get());
  // A checkpoint added before an item waits for it and is attached when the next item arrives, as
  // the assertion below confirms.
  marked.AddNamedCheckpointExTag(QStringLiteral("kept"), false, int32_t{0});
  marked.AddNL(QStringLiteral("a"), 0, 0);
  ASSERT_NE(marked.GetItem(0)->Checkpoint, nullptr);
  marked.GetItem(0)->Checkpoint->Persistent = true;
  copy.AppendFrom(marked);
  ASSERT_NE(copy.GetItem(0)->Checkpoint, nullptr);
  EXPECT_EQ(copy.GetItem(0)->Checkpoint->Name, QStringLiteral("kept"));
  EXPECT_TRUE(copy.GetItem(0)->Checkpoint->Persistent);

  TTestRVData other(style.get());
  other.AddNL(QStringLiteral("x"), 0, 0);
  other.AddNamedCheckpointExTag(QStringLiteral("own"), false, int32_t{0});
  // This source has a waiting checkpoint and no items, so the call can only affect the checkpoint
  // of the target, which already has its own.
  TTestRVData empty(style.get());
  empty.AddNamedCheckpointExTag(QStringLiteral("source end"), false, int32_t{0});
  other.AppendFrom(empty);
  ASSERT_NE(other.NotAddedCP, nullptr);
  EXPECT_EQ(other.NotAddedCP->Name, QStringLiteral("own"));
  // The count stays at 1: the checkpoint that was not taken over must not be counted either.
  EXPECT_EQ(other.CPCount, 1);
}

TEST(RVDataServices, DrainFromMovesEveryItemAndEmptiesTheVictim) {
  auto style = MakeStyle();
  TTestRVData victim(style.get()), data(style.get());
  data.AddNL(QStringLiteral("mine"), 0, 0);
  victim.AddNamedCheckpointExTag(QStringLiteral("start"), false, int32_t{0});
  victim.AddNL(QStringLiteral("a"), 0, 0);
  victim.AddNL(QStringLiteral("b"), 1, -1);
  victim.AddNL(QStringLiteral("c"), 0, 0);
  victim.AddNamedCheckpointExTag(QStringLiteral("pending"), false, int32_t{0});
  // One checkpoint hangs on item "a", the other still waits after "c"; both have to move and be
  // counted in the new document.
  ASSERT_EQ(victim.CPCount, 2);
  // The address is kept so that it can be compared after the move: the same pointer shows that no
  // copy was made.
  TCustomRVItemInfo* b = victim.GetItem(1);

  data.DrainFrom(&victim);
  EXPECT_EQ(victim.ItemCount(), 0);
  EXPECT_EQ(victim.CPCount, 0);
  // The victim must let go of its checkpoint chain as well as its items, since these objects now
  // belong to the other document.
  EXPECT_EQ(victim.FirstCP, nullptr);
  EXPECT_EQ(victim.NotAddedCP, nullptr);
  EXPECT_EQ(Texts(data), (QStringList{"mine", "a", "b", "c"}));
  EXPECT_EQ(data.GetItem(2), b) << "items move, they are not copied";
  EXPECT_TRUE(data.IsParaStart(1)) << "the first victim item keeps starting a paragraph";
  EXPECT_FALSE(data.IsParaStart(2));
  ASSERT_NE(data.GetItem(1)->Checkpoint, nullptr);
  EXPECT_EQ(data.GetItem(1)->Checkpoint->Name, "start");
  ASSERT_NE(data.NotAddedCP, nullptr);
  EXPECT_EQ(data.NotAddedCP->Name, "pending");
  EXPECT_EQ(data.CPCount, 2);

  // A null victim is allowed and changes nothing.
  data.DrainFrom(nullptr);
  EXPECT_EQ(data.ItemCount(), 4);
}

// A printable document shows the items of the document it prints and never frees them.
class TSharingData : public TTestRVData {
 public:
  using TTestRVData::TTestRVData;
  // Both taking over a list through ShareItemsFrom and leaving its items alone afterwards depend
  // on this answer.
  bool ShareItems() const override { return true; }
};

TEST(RVDataServices, SharedItemListsStayTheirOwnersToFree) {
  auto style = MakeStyle();
  TTestRVData source(style.get());
  source.AddNL(QStringLiteral("a"), 0, 0);
  source.AddNL(QStringLiteral("b"), 0, 0);
  {
    // The inner scope destroys the sharing document while the source still lives, so a wrong
    // release would show in the checks that follow.
    TSharingData printable(style.get());
    printable.ShareItemsFrom(source);
    EXPECT_EQ(printable.ItemCount(), 2);
    EXPECT_EQ(printable.GetItem(1), source.GetItem(1));
    // Clearing the view may drop its list but must not touch the items, which still belong to the
    // source.
    printable.Clear();
    EXPECT_EQ(source.ItemCount(), 2);
  }
  TTestRVData plain(style.get());
  plain.ShareItemsFrom(source);  // only a sharing document takes the list
  EXPECT_EQ(plain.ItemCount(), 0);
  {
    TTestRVData view(style.get());
    // Unlike ShareItemsFrom, this takes the item pointers into a plain document too, as the next
    // check shows.
    view.AssignItemsFrom(source);
    EXPECT_EQ(view.GetItem(0), source.GetItem(0));
  }  // gone without freeing source's items
  EXPECT_EQ(Texts(source), (QStringList{"a", "b"}));
}

TEST(RVDataServices, BeepsOnlyWhenTheStyleSheetUsesSound) {
  auto style = MakeStyle();
  int beeps = 0;
  // The hook is global and the lambda refers to a local counter, so it is reset before the test
  // returns; otherwise a later beep would write to a dead variable.
  RVBeepHook = [&] { ++beeps; };
  TTestRVData data(style.get());
  style->UseSound = false;
  data.Beep();
  style->UseSound = true;
  data.Beep();
  TTestRVData noStyle;
  noStyle.Beep();
  RVBeepHook = nullptr;
  // Three calls, one beep: the first has sound switched off, and the last document has no style
  // sheet to allow it.
  EXPECT_EQ(beeps, 1);
}

// Rotations add up modulo a full turn: 180 in the parent and 270 in the cell make 450, which is
// 90; 90 and 270 make 360, which is none. Passing false gives the document's own rotation alone.
TEST(RVDataTree, RealRotationAddsTheRotationsOfEveryParent) {
  struct Case {
    TRVDocRotation parent, child;
    TRVDocRotation real, own;
  } cases[] = {
      {rvrot180, rvrot270, rvrot90, rvrot270},
      {rvrot90, rvrot270, rvrotNone, rvrot270},
      {rvrotNone, rvrot90, rvrot90, rvrot90},
      {rvrot270, rvrot270, rvrot180, rvrot270},
  };
  auto style = MakeStyle();
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.parent) * 10 + int(c.child));
    TTreeData root(style.get());
    root.Rotation = c.parent;
    TTreeData cell(style.get(), &root);
    cell.Rotation = c.child;
    EXPECT_EQ(cell.GetRealRotation(true), c.real);
    EXPECT_EQ(cell.GetRealRotation(false), c.own);
    // Text runs vertically at a total of 90 or 270. A cell turned by 270 inside a parent turned by
    // 90 is therefore horizontal again.
    EXPECT_EQ(cell.IsReallyVerticalText(), c.real == rvrot90 || c.real == rvrot270);
    // The cell has a rotation of its own in every case, so rotation counts as used even where the
    // total cancels out.
    EXPECT_TRUE(cell.IsRotationUsed());
  }
}

// Root: items 0..4 text, 5 a table of two cells (each with items a, b), 6..7 text.
struct TreeFixture {
  // Members are built in this order and destroyed in reverse, so the style sheet exists before
  // Root needs it and outlives it. Moving this line below Root would break both.
  std::unique_ptr<TRVStyle> Style = MakeStyle();
  TTreeData Root{Style.get()};
  // Only a view of the table: Root owns it, so the pointer must not be used once that item is
  // gone.
  TTableItem* Table = nullptr;
  TreeFixture() {
    for (int i = 0; i < 5; ++i) Root.AddNL(QString::number(i), 0, 0);
    Table = AddTable(Root, 2);
    for (auto& cell : Table->Cells) {
      // Both items start a paragraph of their own, so they stay apart when neighbouring texts are
      // joined.
      cell->AddNL(QStringLiteral("a"), 0, 0);
      cell->AddNL(QStringLiteral("b"), 0, 0);
    }
    Root.AddNL(QStringLiteral("6"), 0, 0);
    Root.AddNL(QStringLiteral("7"), 0, 0);
  }
  TTreeData& Cell(int c) { return *Table->Cells[c]; }
};

TEST(RVDataTree, EnumItemsReportsEachItemBeforeItsContents) {
  TreeFixture tree;
  QStringList visited;
  int count = 0;
  auto record = [&](TCustomRVData* rvData, int itemNo, int& userData1, const QString& userData2, bool&) {
    // The user value is passed by reference through the whole walk, cells included, which is how
    // it ends as the total: eight root items and four cell items make 12.
    ++userData1;
    // Builds a label from place and item number: "r5" is the table in the root and "c10" is item 0
    // of cell 1. The cast is valid because the documents in this tree other than the root are
    // TTreeData cells.
    const QString where = rvData == &tree.Root ? QStringLiteral("r") : QStringLiteral("c%1").arg(
                                                                           static_cast<TTreeData*>(rvData)->Cell);
    visited << where + QString::number(itemNo) + userData2;
  };
  EXPECT_TRUE(tree.Root.EnumItems(record, count, QStringLiteral("!")));
  EXPECT_EQ(visited, (QStringList{"r0!", "r1!", "r2!", "r3!", "r4!", "r5!", "c00!", "c01!", "c10!", "c11!", "r6!",
                                  "r7!"}));
  EXPECT_EQ(count, 12);

  // Stopping inside a cell stops the whole walk.
  visited.clear();
  auto stopAtSecondCell = [&](TCustomRVData* rvData, int itemNo, int&, const QString&, bool& continueEnum) {
    visited << QString::number(itemNo);
    // Stops at the first item of the second cell. The visits up to there are r0 to r5, two items
    // in cell 0 and one in cell 1, which makes 9.
    continueEnum = !(rvData == &tree.Cell(1) && itemNo == 0);
  };
  EXPECT_FALSE(tree.Root.EnumItems(stopAtSecondCell, count, {}));
  EXPECT_EQ(visited.size(), 9);

  visited.clear();
  auto stopAtFirst = [&](TCustomRVData*, int itemNo, int&, const QString&, bool& continueEnum) {
    visited << QString::number(itemNo);
    continueEnum = false;
  };
  EXPECT_FALSE(tree.Root.EnumItems(stopAtFirst, count, {}));
  EXPECT_EQ(visited, QStringList{"0"});
}

TEST(RVDataTree, ComparePositionsAcrossTheTree) {
  TreeFixture tree;
  // Only the sign of a comparison has a meaning, so its size is reduced to -1, 0 or 1 before
  // checking.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  TTreeData& cell0 = tree.Cell(0);
  TTreeData& cell1 = tree.Cell(1);
  // A position in a cell is weighed against the root by the item number of its table, here 5, so
  // root item 7 comes after and 3 before. On a tie the table item comes first, which matches the
  // order EnumItems visits. Two cells of one table are ordered by cell before item: item 0 of cell
  // 1 follows item 1 of cell 0.
  struct Case {
    const char* name;
    TCustomRVData* a;
    int aItem;
    TCustomRVData* b;
    int bItem;
    int expected;
  } cases[] = {
      {"after the table", &tree.Root, 7, &cell0, 0, 1},
      {"before the table", &tree.Root, 3, &cell0, 0, -1},
      {"the table item itself comes before its cells", &tree.Root, 5, &cell0, 0, -1},
      {"a cell after the table item", &cell0, 0, &tree.Root, 5, 1},
      {"same cell", &cell0, 1, &cell0, 0, 1},
      {"same position", &cell1, 1, &cell1, 1, 0},
      {"later cell", &cell1, 0, &cell0, 1, 1},
      {"earlier cell", &cell0, 1, &cell1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sign(c.a->ComparePositions(c.aItem, c.b, c.bItem)), c.expected);
  }
  // This document belongs to no common tree, so no order exists and the comparison raises an error
  // instead of returning a number.
  TTreeData stranger(tree.Style.get());
  stranger.AddNL(QStringLiteral("x"), 0, 0);
  EXPECT_EQ(ErrorOf([&] { cell0.ComparePositions(0, &stranger, 0); }),
            "Error when comparing positions in the document");
}

TEST(RVDataTree, JoiningAdjacentTextItems) {
  struct Item {
    const char* text;
    int styleNo, paraNo;
    int32_t tag;
    bool checkpoint;
  };
  // Two texts join when style, tag and paragraph agree and no checkpoint sits on the second,
  // because the joined item could only mark its own start. A checkpoint on the first is no
  // obstacle. Empty items follow looser rules: they go despite protection or a differing style,
  // unless the next item starts another paragraph, since removing them would then remove an empty
  // line.
  struct Case {
    const char* name;
    std::vector<Item> items;
    QStringList expected;
  } cases[] = {
      {"same style and tag", {{"ab", 0, 0, 0, false}, {"cd", 0, -1, 0, false}}, {"abcd"}},
      {"three in a row", {{"a", 0, 0, 0, false}, {"b", 0, -1, 0, false}, {"c", 0, -1, 0, false}}, {"abc"}},
      {"concatenation protected", {{"ab", 2, 0, 0, false}, {"cd", 2, -1, 0, false}}, {"ab", "cd"}},
      {"other style", {{"ab", 0, 0, 0, false}, {"cd", 1, -1, 0, false}}, {"ab", "cd"}},
      {"other paragraph", {{"ab", 0, 0, 0, false}, {"cd", 0, 0, 0, false}}, {"ab", "cd"}},
      {"other tag", {{"ab", 0, 0, 1, false}, {"cd", 0, -1, 2, false}}, {"ab", "cd"}},
      {"checkpoint on the second", {{"ab", 0, 0, 0, false}, {"cd", 0, -1, 0, true}}, {"ab", "cd"}},
      {"checkpoint on the first", {{"ab", 0, 0, 0, true}, {"cd", 0, -1, 0, false}}, {"abcd"}},
      {"empty protected item still goes", {{"ab", 2, 0, 0, false}, {"", 2, -1, 0, false}}, {"ab"}},
      {"empty item before another style", {{"", 0, 0, 0, false}, {"cd", 1, -1, 0, false}}, {"cd"}},
      {"empty item before another paragraph stays", {{"", 0, 0, 0, false}, {"cd", 1, 0, 0, false}}, {"", "cd"}},
  };
  auto style = MakeStyle(3);
  // Only style 2 forbids joining, so the cases using styles 0 and 1 are not affected by it.
  style->TextStyles().Items(2)->Protection = TRVProtectOptions{rvprConcateProtect};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestRVData data(style.get());
    for (const Item& item : c.items) {
      // The checkpoint goes in first because it attaches to the item added after it.
      if (item.checkpoint) data.AddNamedCheckpointExTag(QStringLiteral("cp"), false, int32_t{0});
      data.AddNLTag(QString::fromUtf8(item.text), item.styleNo, item.paraNo, item.tag);
    }
    data.MassSimpleConcateAll();
    EXPECT_EQ(Texts(data), c.expected);
  }
}

TEST(RVDataTree, AnEmptyItemHandsItsParagraphAndCheckpointToTheNext) {
  auto style = MakeStyle();
  TTestRVData data(style.get());
  data.AddNL(QStringLiteral("before"), 0, 0);
  data.AddNamedCheckpointExTag(QStringLiteral("here"), false, int32_t{0});
  data.AddNL(QString(), 0, 0);
  // Sets the page break bit and keeps the others, so the item still starts its paragraph. All
  // three properties of the empty item have to survive its removal.
  data.GetItem(1)->ItemOptions |= rvioPageBreakBefore;
  data.AddNL(QStringLiteral("text"), 1, -1);
  const int cpCount = data.CPCount;

  data.MassSimpleConcateAll();
  ASSERT_EQ(Texts(data), (QStringList{"before", "text"}));
  EXPECT_TRUE(data.IsParaStart(1));
  EXPECT_TRUE(data.GetItem(1)->ItemOptions & rvioPageBreakBefore);
  ASSERT_NE(data.GetItem(1)->Checkpoint, nullptr);
  EXPECT_EQ(data.GetItem(1)->Checkpoint->Name, "here");
  // The checkpoint also points back at its item. If that link were not updated, it would lead to
  // the removed item.
  EXPECT_EQ(data.GetItem(1)->Checkpoint->ItemInfo, data.GetItem(1));
  EXPECT_EQ(data.CPCount, cpCount);
  // The chain of checkpoints still starts with the same one, so it was handed over and not dropped
  // and lost from the list.
  EXPECT_EQ(data.FirstCP, data.GetItem(1)->Checkpoint);
}

// The twin: an empty item after a text item is removed by the join, and its checkpoint goes to the item
// before it instead of being freed with it.
TEST(RVDataTree, AnEmptyFollowingItemHandsItsCheckpointToThePrevious) {
  auto style = MakeStyle();
  TTestRVData data(style.get());
  data.AddNL(QStringLiteral("text"), 0, 0);
  data.AddNamedCheckpointExTag(QStringLiteral("here"), false, int32_t{0});
  // Continues the paragraph of "text" with another style; being empty, it is absorbed all the
  // same.
  data.AddNL(QString(), 1, -1);
  // Starts its own paragraph, which keeps it out of the join although its style equals that of
  // "text".
  data.AddNL(QStringLiteral("next"), 0, 0);
  const int cpCount = data.CPCount;

  data.MassSimpleConcateAll();
  ASSERT_EQ(Texts(data), (QStringList{"text", "next"}));
  ASSERT_NE(data.GetItem(0)->Checkpoint, nullptr);
  EXPECT_EQ(data.GetItem(0)->Checkpoint->Name, "here");
  EXPECT_EQ(data.GetItem(0)->Checkpoint->ItemInfo, data.GetItem(0));
  EXPECT_EQ(data.CPCount, cpCount);
  // Finding it by name shows that the checkpoint is still linked into the document as well as set
  // on the item.
  EXPECT_EQ(data.FindCheckpointByName(QStringLiteral("here")), data.GetItem(0)->Checkpoint);
}

TEST(RVDataTree, JoiningReachesIntoCells) {
  TreeFixture tree;
  // The new item continues the paragraph of "b" in the same style, so just these two join and give
  // "bc"; "a" is a paragraph of its own.
  tree.Cell(1).AddNL(QStringLiteral("c"), 0, -1);
  tree.Root.MassSimpleConcateAll();
  EXPECT_EQ(Texts(tree.Cell(0)), (QStringList{"a", "b"}));
  EXPECT_EQ(Texts(tree.Cell(1)), (QStringList{"a", "bc"}));
  EXPECT_EQ(tree.Root.ItemCount(), 8);
}

TEST(RVDataTree, ParagraphRangesAndHiddenItems) {
  auto style = MakeStyle(2);
  style->TextStyles().Items(1)->Options = TRVTextOptions{rvteoHidden};
  TTestRVData data(style.get());
  data.AddNL(QStringLiteral("p0"), 0, 0);         // 0
  data.AddNL(QStringLiteral("same"), 0, -1);      // 1
  data.AddNL(QStringLiteral("line"), 0, -1);      // 2: becomes a line break below
  data.AddNL(QStringLiteral("p1"), 0, 0);         // 3
  data.AddNL(QStringLiteral("hidden"), 1, -1);    // 4
  // Makes item 2 start a new line inside the same paragraph: it no longer counts as continuing the
  // line, and the break flag keeps it from starting a paragraph. This separates the paragraph
  // functions from the section ones below.
  data.GetItem(2)->ItemOptions = (data.GetItem(2)->ItemOptions & ~rvioSameAsPrev) | rvioBR;

  int first = -1, last = -1;
  // A paragraph reaches across line breaks, so item 1 expands to items 0 to 2. A section ends at
  // them, so item 2 expands only to itself.
  data.ExpandToPara(1, 1, first, last);
  EXPECT_EQ(std::pair(first, last), std::pair(0, 2));
  data.ExpandToParaSection(2, 2, first, last);
  EXPECT_EQ(std::pair(first, last), std::pair(2, 2));
  data.ExpandToPara(4, 4, first, last);
  EXPECT_EQ(std::pair(first, last), std::pair(3, 4));
  EXPECT_EQ(data.GetFirstParaItem(2), 0);
  EXPECT_EQ(data.GetFirstParaSectionItem(2), 2);
  int itemNo = 99;
  // Numbers outside the list are moved to the nearest valid index: 99 becomes 4 and -3 becomes 0.
  data.AdjustInItemsRange(itemNo);
  EXPECT_EQ(itemNo, 4);
  itemNo = -3;
  data.AdjustInItemsRange(itemNo);
  EXPECT_EQ(itemNo, 0);

  EXPECT_FALSE(data.IsHiddenItem(3));
  EXPECT_TRUE(data.IsHiddenItem(4));
  // Item 3 is visible itself, but everything after it up to the end of its paragraph is hidden.
  // Nothing after item 0 is hidden.
  EXPECT_TRUE(data.IsHiddenParaEnd(3));
  EXPECT_FALSE(data.IsHiddenParaEnd(0));
}

TEST(RVDataTree, ListMarkersShowOnlyWithSomethingVisibleAfterThem) {
  auto style = MakeStyle(2);
  style->TextStyles().Items(1)->Options = TRVTextOptions{rvteoHidden};
  struct Case {
    const char* name;
    std::vector<int> after;  // text styles on the marker's line; -1: a picture marked hidden
    bool newLineAfter, hidden;
  } cases[] = {
      {"visible text", {0}, false, false},
      {"hidden text", {1, 1}, false, true},
      {"hidden then visible", {1, 0}, false, false},
      {"hidden picture", {-1}, false, true},
      {"next item starts a line", {}, true, true},
      {"last item", {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestRVData data(style.get());
    // The marker is a plain test item with the marker style number, placed by hand, so each case
    // controls exactly what follows it.
    auto marker = std::make_unique<TTestItem>(&data, rvsListMarker);
    marker->ParaNo = 0;
    data.AddItemR({}, std::move(marker));
    for (int styleNo : c.after) {
      if (styleNo >= 0) {
        data.AddNL(QStringLiteral("x"), styleNo, -1);
      } else {
        data.AddPictureEx("p", std::make_unique<TBitmap>(2, 2), -1, rvvaBaseline);
        // The picture was just added, so it is the last item; hiding is a flag on the item here,
        // whereas text is hidden through its style.
        static_cast<TRVNonTextItemInfo*>(data.GetItem(data.ItemCount() - 1))->Hidden = true;
      }
    }
    if (c.newLineAfter) {
      // Added after the marker's line (adding would put an empty run after the marker first).
      data.AddNL(QStringLiteral("next"), 0, -1);
      // Clearing the flag makes the item start a new line. Visible text there does not count for
      // the marker, which is left with nothing on its own line.
      data.GetItem(data.ItemCount() - 1)->ItemOptions &= ~rvioSameAsPrev;
    }
    EXPECT_EQ(data.IsHiddenItem(0), c.hidden);
  }
}

TEST(RVDataTree, CharacterStepsKeepSurrogatePairsAndCombiningMarksWhole) {
  auto style = MakeStyle(2);
  // Style 1 holds Unicode text and style 0 does not, so both kinds of item are stepped through
  // below.
  style->TextStyles().Items(1)->Unicode = true;
  TTestRVData data(style.get());
  data.AddNL(QStringLiteral("abc"), 0, 0);
  // a, U+1F600 (two units), e + combining acute, b
  const QString text = QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("e\u0301b");
  data.AddNL(text, 1, 0);
  const TRVRawByteString raw = data.GetItemTextR(1);
  // Positions count from 1 in two-byte units: a is 1, the pair 2 and 3, e with its accent 4 and 5,
  // b is 6 and the end 7. From 2 the next step is therefore 4, and from 6 the previous one is 4.
  // At the first position a step back stays at 1.
  struct Case {
    int pos, next, prev;
  } cases[] = {{1, 2, 1}, {2, 4, 1}, {4, 6, 2}, {6, 7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    EXPECT_EQ(data.NextCharPosInItem(raw, 1, c.pos), c.next);
    EXPECT_EQ(data.PrevCharPosInItem(raw, 1, c.pos), c.prev);
  }
  EXPECT_EQ(data.NextCharPosInItem(data.GetItemTextR(0), 0, 2), 3);
  EXPECT_EQ(data.PrevCharPosInItem(data.GetItemTextR(0), 0, 2), 1);
}

}  // namespace

namespace {

// Reads the counters in the order of the document's marker list. A document without such a list
// gives an empty vector.
std::vector<int> MarkerCounters(TCustomRVData& data) {
  std::vector<int> counters;
  if (const TRVMarkerList* list = data.GetMarkers(false))
    for (int i = 0; i < list->Count(); ++i) counters.push_back(list->Items(i)->Counter);
  return counters;
}

// Moving a list paragraph to another list renumbers the list it left, as deleting its marker would.
TEST(RVDataMarkers, AParagraphMovedToAnotherListLeavesItsOldListNumberedWithoutIt) {
  auto style = MakeListStyle();
  TTestRVData data(style.get());
  for (const char* text : {"a", "b", "c"}) {
    // An item number of -1 appends a marker as a new list paragraph, and the text added next
    // continues it. Markers thus land at items 0, 2 and 4, with their texts at 1, 3 and 5.
    data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    data.AddNL(QString::fromLatin1(text), 0, -1);
  }
  ASSERT_EQ(MarkerCounters(data), (std::vector<int>{1, 2, 3}));
  // Item 3 is the text "b"; the call finds the marker that starts its paragraph and returns that
  // marker's index, 2.
  ASSERT_EQ(data.SetListMarkerInfo(3, 1, 0, 1, 0, false), 2);
  auto* third = static_cast<TRVMarkerItemInfo*>(data.GetItem(4));
  EXPECT_EQ(third->ListNo, 0);
  EXPECT_EQ(third->Counter, 2) << "the old list goes on without the moved paragraph";
  // Moving the paragraph back must restore its place between the others, which gives 1, 2, 3
  // again.
  ASSERT_EQ(data.SetListMarkerInfo(3, 0, 0, 1, 0, false), 2);
  EXPECT_EQ(MarkerCounters(data), (std::vector<int>{1, 2, 3}));
}

// A page break belongs to the paragraph: making it a list paragraph or taking its marker away keeps it on
// the item that starts the paragraph, where the writers and SetItemPageBreakBefore look for it.
TEST(RVDataMarkers, PageBreakStaysWithTheParagraphWhenTheMarkerComesAndGoes) {
  auto style = MakeListStyle();
  TTestRVData data(style.get());
  data.AddNL(QStringLiteral("a"), 0, 0);
  data.AddNL(QStringLiteral("b"), 0, 0);
  data.AddNL(QStringLiteral("c"), 0, -1);
  data.SetItemPageBreakBefore(1, true);
  // Writes the document afresh on each call, so the same check can follow each change.
  auto rtf = [&] {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(data.SaveRTFToStream(out, {}, false, 0, clNone, nullptr, nullptr, nullptr, nullptr, nullptr, true, false));
    return out.data();
  };

  // Called for "c" in the middle of the paragraph, yet the marker goes in at its start, index 1.
  // That pushes "b" to index 2, where the break must no longer be set.
  ASSERT_EQ(data.SetListMarkerInfo(2, 0, 0, 1, 0, false), 1);
  EXPECT_TRUE(data.GetItem(1)->PageBreakBefore()) << "the marker starts the paragraph and holds the break";
  EXPECT_FALSE(data.GetItem(2)->PageBreakBefore());
  EXPECT_TRUE(data.GetItemPageBreakBefore(1));
  EXPECT_TRUE(rtf().contains("\\page")) << rtf().toStdString();

  data.RemoveListMarker(2);
  ASSERT_EQ(data.GetItem(1)->StyleNo, 0);
  EXPECT_TRUE(data.IsParaStart(1));
  EXPECT_TRUE(data.GetItem(1)->PageBreakBefore()) << "the break is not deleted with the marker";
  EXPECT_TRUE(rtf().contains("\\page"));

  ASSERT_EQ(data.SetListMarkerInfo(1, 0, 0, 1, 0, false), 1);
  // Item 2 is the text after the marker; the setter has to reach the marker at item 1, which holds
  // the break for the paragraph.
  data.SetItemPageBreakBefore(2, false);
  EXPECT_FALSE(data.GetItem(1)->PageBreakBefore());
  EXPECT_FALSE(data.GetItem(2)->PageBreakBefore()) << "the setter can clear it";
  EXPECT_FALSE(rtf().contains("\\page"));
}

TEST(RVDataMarkers, ListParagraphsAreMadeUpdatedAndRemoved) {
  auto style = MakeListStyle();
  TTestRVData data(style.get());
  data.AddNL(QStringLiteral("a"), 0, 0);
  data.AddNL(QStringLiteral("b"), 0, -1);
  data.AddNL(QStringLiteral("c"), 0, -1);
  data.AddBreak();

  // Asked for item 2, the call puts the marker at 0, where the paragraph starts, so the four items
  // become five and "c" is now item 3.
  EXPECT_EQ(data.SetListMarkerInfo(2, 0, 0, 1, 0, false), 0);
  ASSERT_EQ(data.ItemCount(), 5);
  EXPECT_EQ(data.GetItem(0)->StyleNo, rvsListMarker);
  EXPECT_FALSE(data.IsParaStart(1)) << "the former first item continues the paragraph";
  EXPECT_EQ(data.SetListMarkerInfo(3, 0, 1, 5, 0, true), 0) << "a second call updates the marker";
  EXPECT_EQ(data.ItemCount(), 5);
  int listNo = -1, level = -1, startFrom = -1;
  bool reset = false;
  EXPECT_EQ(data.GetListMarkerInfo(2, listNo, level, startFrom, reset), 0);
  EXPECT_EQ(std::tuple(listNo, level, startFrom, reset), std::tuple(0, 1, 5, true));
  // The marker now starts at 5 with numbering reset, so its counter is 5 although it is the first
  // one in the list.
  EXPECT_EQ(MarkerCounters(data), std::vector<int>{5});

  EXPECT_EQ(data.SetListMarkerInfo(4, 0, 0, 1, 0, false), -1) << "a horizontal line takes no marker";
  // A paragraph style of -1 together with appending takes over the paragraph style of the last
  // item, but the marker still begins a new paragraph.
  const int appended = data.SetListMarkerInfo(-1, 0, 0, 1, -1, false);
  EXPECT_EQ(appended, 5);
  EXPECT_TRUE(data.IsParaStart(5));
  EXPECT_EQ(data.GetItem(5)->ParaNo, data.GetItem(4)->ParaNo);

  data.RemoveListMarker(1);
  // Without its marker the text is item 0 and must start the paragraph again, a role it had handed
  // to the marker.
  EXPECT_EQ(data.GetItem(0)->StyleNo, 0);
  EXPECT_TRUE(data.IsParaStart(0));
  EXPECT_EQ(data.GetListMarkerInfo(0, listNo, level, startFrom, reset), -1);
  data.RemoveListMarker(0);  // no marker: nothing changes
  EXPECT_EQ(data.ItemCount(), 5);
  // Removing the first marker moved the appended one from 5 to 4, so this takes away the last one
  // left.
  data.RemoveListMarker(4);
  EXPECT_EQ(data.GetMarkers(false), nullptr) << "the last marker gone, the list is freed";
}

TEST(RVDataMarkers, CountersRunThroughTheDocumentAndFollowDeletions) {
  auto style = MakeListStyle();
  TTestRVData data(style.get());
  // Paragraphs with markers of list 0 (levels 0, 0, 1, 0) and one of list 1 between them.
  const int levels[] = {0, 0, 1, 0};
  for (int level : levels) {
    data.SetListMarkerInfo(-1, 0, level, 1, 0, false);
    data.AddNL(QStringLiteral("text"), 0, -1);
    if (level == 0) {
      data.SetListMarkerInfo(-1, 1, 0, 1, 0, false);
      data.AddNL(QStringLiteral("bullet"), 0, -1);
    }
  }
  // Each list and level counts for itself: list 0 runs 1, 2, then 1 on its deeper level, then 3,
  // because returning to the upper level goes on with its count. List 1 runs 1, 2, 3 in between.
  EXPECT_EQ(MarkerCounters(data), (std::vector<int>{1, 1, 2, 2, 1, 3, 3}));
  // Deleting the first marker renumbers its own list even when the next marker belongs to another.
  data.DeleteItems(0, 2);
  // With the first marker of list 0 gone, its upper level counts 1, 2 instead of 1, 2, 3, while
  // the counters of list 1 stay as they were.
  EXPECT_EQ(MarkerCounters(data), (std::vector<int>{1, 1, 2, 1, 2, 3}));
  // This marker was never registered in the document's list, so trying to take it out raises an
  // error.
  TRVMarkerItemInfo orphan(&data, 0, 0, 1, false);
  EXPECT_THROW(data.DeleteMarkerFromList(&orphan, false), EListError);

  // Moving a document's items moves its markers into this document's list.
  TTestRVData target(style.get());
  target.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  target.AddNL(QStringLiteral("first"), 0, -1);
  target.DrainFrom(&data);
  EXPECT_EQ(data.GetMarkers(false), nullptr);
  // The marker already in the target counts 1, so those that arrive from list 0 go on with 2 and
  // 3. This brings back the numbers from before the deletion.
  EXPECT_EQ(MarkerCounters(target), (std::vector<int>{1, 1, 2, 2, 1, 3, 3}));
  // Copies register too.
  TTestRVData copy(style.get());
  copy.AppendFrom(target);
  EXPECT_EQ(MarkerCounters(copy), MarkerCounters(target));
}

TEST(RVDataMarkers, MarkersInCellsTakeTheirPlaceInTheTopLevelList) {
  auto style = MakeListStyle();
  TTreeData root(style.get());
  root.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  root.AddNL(QStringLiteral("before"), 0, -1);
  TTableItem* table = AddTable(root, 2);
  root.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  root.AddNL(QStringLiteral("after"), 0, -1);
  // Cells fill in after the marker behind the table exists: each goes between.
  table->Cells[1]->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  // Cell 0 is filled after cell 1 on purpose: the order in the list must follow the place in the
  // document, not the time of adding.
  table->Cells[0]->SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  // A cell keeps no marker list of its own; asking it leads to the root's list, so numbering runs
  // through the whole tree.
  EXPECT_EQ(table->Cells[0]->GetMarkers(false), root.GetMarkers(false));
  const TRVMarkerList* list = root.GetMarkers(false);
  ASSERT_EQ(list->Count(), 4);
  EXPECT_EQ(list->Items(0), root.GetItem(0));
  EXPECT_EQ(list->Items(1), table->Cells[0]->GetItem(0));
  EXPECT_EQ(list->Items(2), table->Cells[1]->GetItem(0));
  EXPECT_EQ(list->Items(3), root.GetItem(3));
  EXPECT_EQ(MarkerCounters(root), (std::vector<int>{1, 2, 3, 4}));
  // An item inside a cell is found through its holder, here the table at root item 2. A search
  // starting at item 3 is already past the table and gives -1.
  EXPECT_EQ(root.FindItemOrHolder(0, table->Cells[1]->GetItem(0)), 2);
  EXPECT_EQ(root.FindItemOrHolder(3, table->Cells[1]->GetItem(0)), -1);
  TRVIntegerList lists;
  lists.Add(0);
  // All four markers belong to list 0, so the last match is at index 3. Starting from 3 finds
  // nothing, so the start itself is not counted.
  EXPECT_EQ(root.FindLastMarkerIndexByListNos(0, lists), 3);
  EXPECT_EQ(root.FindLastMarkerIndexByListNos(3, lists), -1);
  // Clearing a cell has to take its marker out of the root's list, or the list would keep a
  // pointer to a freed item. Other markers remain, so the list object itself lives on.
  table->Cells[0]->Clear();
  EXPECT_EQ(list->Count(), 3);
}

TEST(RVDataSequences, SequencesInCellsCountInTheTopLevelList) {
  auto style = MakeListStyle();
  TTreeData root(style.get());
  // The document owns the sequence after the move, so the pointer is taken before it and stays
  // usable until the item is deleted.
  auto addSeq = [](TCustomRVData& d) {
    auto seq = std::make_unique<TRVSeqItemInfo>(&d, QStringLiteral("Fig"), rvseqDecimal, 0, 0, false);
    TRVSeqItemInfo* raw = seq.get();
    d.AddItem(QString(), std::move(seq));
    return raw;
  };
  TRVSeqItemInfo* first = addSeq(root);
  TTableItem* table = AddTable(root, 2);
  TRVSeqItemInfo* last = addSeq(root);
  // The sequences are added in the order first, last, second cell, first cell, so that the
  // counters 1 to 4 can only come from their places in the document.
  TRVSeqItemInfo* inSecond = addSeq(*table->Cells[1]);
  TRVSeqItemInfo* inFirst = addSeq(*table->Cells[0]);
  EXPECT_EQ(table->Cells[0]->GetSeqList(false), root.GetSeqList(false));
  const TRVSeqList* list = root.GetSeqList(false);
  ASSERT_EQ(list->Count(), 4);
  EXPECT_EQ(list->Items(1), inFirst);
  EXPECT_EQ(list->Items(2), inSecond);
  EXPECT_EQ((std::vector<int>{first->Counter, inFirst->Counter, inSecond->Counter, last->Counter}),
            (std::vector<int>{1, 2, 3, 4}));
  // The start is the last item but one, which is the table itself. The nearest sequence before its
  // end is the one in the second cell, not the one in the root ahead of the table.
  EXPECT_EQ(root.FindPrevSeqItem(root.ItemCount() - 2), inSecond) << "the search looks into the table's cells";
  table->Cells[0]->Clear();
  // As with markers, clearing the cell removes its sequence from the shared list, leaving three.
  EXPECT_EQ(list->Count(), 3);
}

}  // namespace
