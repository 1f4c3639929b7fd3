/*
 * Tests TRzCheckList from three sides: toggling by key and mouse with its events, the text lines
 * that items are saved to and read from, and the glyphs and images it paints. Two fixtures build a
 * list in a shown window. The first records each OnChange call in Changes, so a test can tell a
 * user's toggle from a silent change by code; the second gives each mix of state and enabled its
 * own item and reads the painted glyph back. The text tests use lists without a window, as they
 * compare only texts and packets.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTest>
#include <vector>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/base/imagelist.h"
#include "controls/widgets/checklist.h"

namespace tavrino::rz {
namespace {

// The tests rely on this order of items: 0 and 1 stand before any header, 2 is a header because of
// its leading slashes, and 3 is the only item in that header's group. Window is the Qt parent of
// List and deletes it.
class CheckListTest : public ::testing::Test {
 protected:
  CheckListTest() {
    List = new TRzCheckList(&Window);
    List->setGeometry(10, 10, 160, 120);
    for (const char* s : {"One", "Two", "//Group", "Three"}) List->Add(QString::fromLatin1(s));
    List->OnChange = [this](QObject*, int index, TCheckBoxState state) { Changes.push_back({index, state}); };
    // Shown and focused here, so the tests can send keys and clicks at once.
    Window.Show();
    List->setFocus();
  }
  // A point on the item's glyph, which starts 4 pixels into the item and is 13 wide by default.
  // The result is in viewport coordinates, so clicks must go to the viewport and not to the list.
  QPoint Glyph(int index) const {
    const TRect r = List->ItemRect(index);
    return {r.Left + 6, (r.Top + r.Bottom) / 2};
  }
  // A point on the same row but well to the right of the glyph, for clicks that should select
  // without toggling.
  QPoint Text(int index) const {
    const TRect r = List->ItemRect(index);
    return {r.Left + 60, (r.Top + r.Bottom) / 2};
  }
  // Presses space n times and returns the state of the selected item after each press. The caller
  // selects the item first; a press that is refused simply repeats the old state in the result.
  std::vector<TCheckBoxState> Spaces(int n) {
    std::vector<TCheckBoxState> states;
    for (int i = 0; i < n; ++i) {
      QTest::keyClick(List, Qt::Key_Space);
      states.push_back(List->ItemState(List->ItemIndex()));
    }
    return states;
  }

  test::ControlWindow Window;
  TRzCheckList* List;
  std::vector<std::pair<int, TCheckBoxState>> Changes;
};

TEST_F(CheckListTest, SpaceCyclesTheStateWithOrWithoutGrayed) {
  List->SetItemIndex(0);
  EXPECT_EQ(Spaces(3), (std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbChecked}));
  List->SetAllowGrayed(true);
  // Sets the starting point for the second run. Being set by code it raises no event, so the count
  // below stays at two runs of three.
  List->SetItemState(1, cbUnchecked);
  List->SetItemIndex(1);
  EXPECT_EQ(Spaces(3), (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
  EXPECT_EQ(Changes.size(), 6u);
  // The spaces were used up by toggling and did not end up in the list's search text.
  EXPECT_EQ(List->SearchString(), QString());
}

TEST_F(CheckListTest, TheReleaseFiresOnlyOnTheArmedItem) {
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Glyph(0));
  EXPECT_EQ(List->ItemState(0), cbChecked);

  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Text(1));  // beside the glyph: selects only
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(List->ItemState(1), cbUnchecked);
  List->SetToggleOnItemClick(true);
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Text(1));
  EXPECT_EQ(List->ItemState(1), cbChecked);

  // Armed on item 3 but released on item 0: neither toggles, so Changes keeps the two entries from
  // the clicks above.
  QTest::mousePress(List->viewport(), Qt::LeftButton, {}, Glyph(3));
  QTest::mouseRelease(List->viewport(), Qt::LeftButton, {}, Glyph(0));
  EXPECT_EQ(List->ItemState(3), cbUnchecked);
  EXPECT_EQ(List->ItemState(0), cbChecked);
  EXPECT_EQ(Changes.size(), 2u);
}

// Two quick clicks on a glyph toggle twice: the second press of a double click arms the toggle too.
TEST_F(CheckListTest, AQuickSecondClickOnTheGlyphTogglesAgain) {
  QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Glyph(0));
  QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, Glyph(0));
  // The toggle comes with the release, so the second press needs one of its own. The state goes to
  // checked and back to unchecked, which makes two changes.
  QTest::mouseRelease(List->viewport(), Qt::LeftButton, {}, Glyph(0));
  EXPECT_EQ(List->ItemState(0), cbUnchecked);
  EXPECT_EQ(Changes.size(), 2u);
}

// Only the check list's own Enabled resets its items: a parent disabled and enabled again leaves the
// items a program disabled one by one as they were.
TEST_F(CheckListTest, AParentsEnabledLeavesTheItemsAlone) {
  auto* parent = new QWidget(&Window);
  List->setParent(parent);
  parent->show();
  // Qt hides a widget when its parent changes, so the list has to be shown again.
  List->show();
  List->SetItemEnabled(1, false);
  parent->setEnabled(false);
  parent->setEnabled(true);
  EXPECT_TRUE(List->ItemEnabled(0));
  EXPECT_FALSE(List->ItemEnabled(1));
  // Now the list's own property is set: turning it off disables the items, and turning it on
  // enables them all, item 1 included, although that one had been disabled by itself.
  List->setEnabled(false);
  EXPECT_FALSE(List->ItemEnabled(0));
  List->setEnabled(true);
  EXPECT_TRUE(List->ItemEnabled(1)) << "its own Enabled enables every item";
}

TEST_F(CheckListTest, ARightClickSelectsTheItemUnderItAndClicksWithoutToggling) {
  int clicks = 0;
  List->OnClick = [&](QObject*) { ++clicks; };
  List->SetItemIndex(0);
  // The click lands on a glyph on purpose, to show that the right button selects there but doesn't
  // toggle.
  QTest::mouseClick(List->viewport(), Qt::RightButton, {}, Glyph(1));
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(List->ItemState(1), cbUnchecked);
  // On the item already selected, or below the items, nothing happens.
  QTest::mouseClick(List->viewport(), Qt::RightButton, {}, Text(1));
  QTest::mouseClick(List->viewport(), Qt::RightButton, {}, QPoint(20, List->viewport()->height() - 2));
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(Changes.empty());
}

TEST_F(CheckListTest, ItemImagesStandBesideTheGlyphAndFollowTheirItem) {
  // Four plain colours, so that a single pixel tells which image was painted.
  const QRgb colours[] = {qRgb(220, 0, 0), qRgb(0, 160, 0), qRgb(0, 0, 220), qRgb(230, 200, 0)};
  TImageList images(16, 16);
  for (QRgb c : colours) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(c);
    images.Add(image);
  }
  List->SetImages(&images);
  List->SetItemImageIndex(0, 0);
  List->SetItemImageIndex(1, 1);
  List->SetItemDisabledIndex(1, 2);
  // Items 1 and 3 get the same pair of images and differ only in being enabled, so the colour
  // shown depends on that alone.
  List->SetItemImageIndex(3, 1);
  List->SetItemDisabledIndex(3, 2);
  List->SetItemEnabled(3, false);
  EXPECT_EQ(List->ItemImageIndex(1), 1);
  EXPECT_EQ(List->ItemDisabledIndex(1), 2);
  // The cell: after the glyph and four pixels, the image, centred in the item's height.
  const auto at = [&](int index, int x) {
    const QImage shot = test::Render(*List);
    const QPoint origin = List->viewport()->mapTo(List, QPoint(0, 0));
    const TRect r = List->ItemRect(index);
    return shot.pixel(origin.x() + (x < 0 ? r.Right + x : r.Left + x), origin.y() + (r.Top + r.Bottom) / 2);
  };
  // The glyph has 4 pixels on either side, so the image starts at its width + 8, and 8 more reach
  // the middle of the 16-pixel image. With the default glyph that is 13 + 16 = 29.
  const auto image = [&](int index) { return at(index, List->GlyphWidth() + 8 + 8); };
  EXPECT_EQ(image(0), colours[0]);
  EXPECT_EQ(image(1), colours[1]) << "an enabled item shows its image";
  EXPECT_EQ(image(3), colours[2]) << "a disabled item shows its disabled image";
  test::SavePicture(*List, QStringLiteral("checklist-images.png"));

  // A new image replaces the old one; none leaves the cell clear.
  List->SetItemImageIndex(0, 3);
  EXPECT_EQ(image(0), colours[3]);
  List->SetItemImageIndex(0, -1);
  // An index of -1 means no image: the cell then shows the same colour as the row near its right
  // edge.
  EXPECT_EQ(image(0), at(0, -3));

  // Disabling the list disables every item: an item without a disabled image greys its image, the
  // others show their disabled image; enabling it again enables them all.
  List->SetItemImageIndex(0, 0);
  List->setEnabled(false);
  // The exact grey isn't fixed here, only that the plain colour is gone.
  EXPECT_NE(image(0), colours[0]);
  EXPECT_EQ(image(1), colours[2]);
  test::SavePicture(*List, QStringLiteral("checklist-images-disabled.png"));
  List->setEnabled(true);
  EXPECT_EQ(image(0), colours[0]);
  // Item 3 had been disabled by itself, yet it shows its normal image now, since enabling the list
  // enabled it too.
  EXPECT_EQ(image(3), colours[1]);
  // The image list is local to the test while the check list lives on in the fixture, so the link
  // is cut before the images are destroyed.
  List->SetImages(nullptr);
}

TEST_F(CheckListTest, DisabledItemsHeadersAndRefusalsChangeNothing) {
  List->SetItemEnabled(0, false);
  // Space is tried on a disabled item and then on the header; both must stay unchecked.
  List->SetItemIndex(0);
  Spaces(1);
  List->SetItemIndex(2);
  Spaces(1);
  EXPECT_EQ(List->ItemState(0), cbUnchecked);
  EXPECT_EQ(List->ItemState(2), cbUnchecked);

  int asked = 0;
  // The handler answers through its last argument. Setting it to false refuses the toggle before
  // it happens, so the state stays and OnChange isn't run.
  List->OnChanging = [&](QObject*, int, TCheckBoxState, bool& allow) {
    ++asked;
    allow = false;
  };
  List->SetItemIndex(1);
  Spaces(1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(List->ItemState(1), cbUnchecked);
  EXPECT_TRUE(Changes.empty());

  List->SetItemChecked(2, true);  // code sets states without events
  List->SetItemChecked(3, true);
  // Both calls above asked for a check, but the header is not counted, which leaves item 3 alone.
  EXPECT_EQ(List->ItemsChecked(), 1);
  EXPECT_EQ(asked, 1);

  List->setEnabled(false);
  List->setEnabled(true);
  EXPECT_TRUE(List->ItemEnabled(0));
}

TEST_F(CheckListTest, GroupOperationsReachTheRunAfterTheHeader) {
  // Groups are counted from 0 in the order of their headers, so group 0 is the one whose header is
  // item 2, and its run is item 3.
  List->CheckGroup(0);
  EXPECT_EQ(List->ItemState(3), cbChecked);
  EXPECT_EQ(List->ItemState(0), cbUnchecked);
  List->CheckGroup(5);  // no such group: the items before the first header
  EXPECT_EQ(List->ItemState(0), cbChecked);
  EXPECT_EQ(List->ItemState(1), cbChecked);
  // Disabling reaches the same run as checking did: item 3.
  List->DisableGroup(0);
  EXPECT_FALSE(List->ItemEnabled(3));
}

TEST(CheckListText, WritesAndReadsTheLineForm) {
  TRzCheckList list;
  const int alpha = list.AddEx(QStringLiteral("Alpha"), true, true, 5);
  list.AddEx(QStringLiteral("Off\tcolumn"), false, false, -1, 12);
  // The fields after the marker are enabled, state, image index and disabled image index, then the
  // text. The indexes are padded to three digits, and -1 is written as three dashes. Alpha is
  // enabled, checked and has image 5, which gives 1, 1, 005 and dashes.
  EXPECT_EQ(TRzCheckList::PacketLine(list.Item(alpha), list.Packet(alpha)),
            QStringLiteral("@1 1 005 --- Alpha\r\n"));

  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  list.SaveToStream(buffer);
  // The first two fields are both 0 here, for disabled and unchecked. The tab belongs to the text
  // and must come through unchanged.
  EXPECT_EQ(buffer.data(), QByteArray("@1 1 005 --- Alpha\r\n@0 0 --- 012 Off\tcolumn\r\n"));
  // Writing left the position at the end, so it goes back to the start before reading.
  buffer.seek(0);
  TRzCheckList copy;
  // Loading must replace what the list holds: a count of 3 below would mean that it had appended.
  copy.Add(QStringLiteral("replaced"));
  copy.LoadFromStream(buffer);
  ASSERT_EQ(copy.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(copy.Item(i), list.Item(i));
    EXPECT_EQ(copy.Packet(i), list.Packet(i));
  }
}

TEST(CheckListText, ReadsOlderAndDamagedLines) {
  // The shorter form with an ampersand has no image fields, so both indexes become -1. In the
  // longer form a field that can't be used falls back on its own: the 7 and the x give unchecked,
  // abc gives -1, and the good fields beside them are kept. A line without a marker is taken whole
  // as the text, with default values.
  const struct {
    const char* Line;
    const char* Text;
    TPacket Packet;
  } cases[] = {
      {"&0 2 Beta", "Beta", {cbGrayed, false, -1, -1}},
      {"@1 7 --- --- Gamma", "Gamma", {cbUnchecked, true, -1, -1}},  // no state past the glyphs
      {"@1 x 003 abc Delta", "Delta", {cbUnchecked, true, 3, -1}},
      {"plain", "plain", {cbUnchecked, true, -1, -1}},
  };
  for (const auto& c : cases) {
    TRzCheckList list;
    list.AddStrings({QString::fromLatin1(c.Line)});
    ASSERT_EQ(list.Count(), 1) << c.Line;
    EXPECT_EQ(list.Item(0), QString::fromLatin1(c.Text)) << c.Line;
    EXPECT_EQ(list.Packet(0), c.Packet) << c.Line;
  }
}

// A file written with an encoding starts with its byte-order mark; the mark chooses how the lines are read.
TEST(CheckListText, ReadsFilesThatBeginWithAByteOrderMark) {
  const QString text = QStringLiteral("@1 1 005 --- Alpha\r\n&0 2 Beta\r\n");
  // The length is given so that the array holds exactly the two mark bytes. UTF-16LE puts the low
  // byte of each character first, so the letter A becomes 41 00 in hex; the big-endian version
  // below swaps the pair.
  QByteArray utf16le("\xFF\xFE", 2);
  for (QChar ch : text) utf16le.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
  QByteArray utf16be("\xFE\xFF", 2);
  for (QChar ch : text) utf16be.append(char(ch.unicode() >> 8)).append(char(ch.unicode() & 0xFF));
  const struct {
    const char* Name;
    QByteArray Bytes;
  } files[] = {{"UTF-8", QByteArray("\xEF\xBB\xBF") + text.toUtf8()}, {"UTF-16LE", utf16le}, {"UTF-16BE", utf16be}};
  for (const auto& f : files) {
    // A copy, because QBuffer takes a pointer to an array it may change and the table is const.
    QByteArray bytes = f.Bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TRzCheckList list;
    list.LoadFromStream(buffer);
    ASSERT_EQ(list.Count(), 2) << f.Name;
    EXPECT_EQ(list.ItemTexts(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")})) << f.Name;
    EXPECT_EQ(list.Packet(0), (TPacket{cbChecked, true, 5, -1})) << f.Name;
    EXPECT_EQ(list.Packet(1), (TPacket{cbGrayed, false, -1, -1})) << f.Name;
  }
}

TEST(CheckListText, ASortedListGivesEachParsedStateToItsOwnItem) {
  TRzCheckList list;
  list.SetSorted(true);
  // The second line sorts to the front, so its state must go to the index where the item lands (0)
  // and not to its place in the input (1).
  list.AddStrings({QStringLiteral("@1 1 --- --- zebra"), QStringLiteral("@0 2 --- --- ant")});
  EXPECT_EQ(list.ItemTexts(), (QStringList{QStringLiteral("ant"), QStringLiteral("zebra")}));
  EXPECT_EQ(list.ItemState(0), cbGrayed);
  EXPECT_FALSE(list.ItemEnabled(0));
  EXPECT_EQ(list.ItemState(1), cbChecked);
}

// A glyph cell painted in a colour of its own (red 20 * cell), with one pixel in the transparent colour and
// one in the window-mask colour, so that what a list shows names the cell it took.
QImage GlyphCell(int cell, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(20 * cell, 100, 200));
  image.setPixel(0, 0, ToQRgb(clOlive));
  image.setPixel(1, 0, ToQRgb(clLime));
  return image;
}

// A list of six items, three enabled and three disabled, each half running through the three
// states. Item 4, for example, is disabled and checked. No header is added, so an item's index can
// be turned directly into the cell expected for it.
class CheckListGlyphs : public ::testing::Test {
 protected:
  CheckListGlyphs() {
    List = new TRzCheckList(&Window);
    List->setGeometry(0, 0, 160, 130);
    // A colour unlike the window colour, so that the pixels replaced by the two can be told apart.
    List->SetColor(clYellow);
    for (int i = 0; i < 6; ++i) List->AddEx(QStringLiteral("Item %1").arg(i), false, i < 3);
    for (int i = 0; i < 6; ++i) List->SetItemState(i, TCheckBoxState(i % 3));
    Window.Show();
  }
  // The glyph of an item as the list shows it: its centre's cell, and its two corner pixels.
  struct Shown {
    int Cell;
    TColor Transparent, Mask;
  };
  // Finds the glyph as the list lays it out: 4 pixels in from the item's left and centred in its
  // height, so a glyph 14 high in an item 18 high starts 2 down. The centre pixel's red value
  // divided by 20 gives the cell, as GlyphCell painted it; the two pixels at the top left show
  // what the replaced colours became.
  Shown GlyphOf(int index) {
    const QImage image = test::Render(*List);
    const QPoint origin = List->viewport()->mapTo(List, QPoint(0, 0));
    const TRect r = List->ItemRect(index);
    const int x = origin.x() + r.Left + 4, y = origin.y() + r.Top + (List->ItemHeight() - List->GlyphHeight()) / 2;
    const QRgb centre = image.pixel(x + List->GlyphWidth() / 2, y + List->GlyphHeight() / 2);
    return {qRed(centre) / 20, test::PixelAt(image, x, y), test::PixelAt(image, x + 1, y)};
  }

  test::ControlWindow Window;
  TRzCheckList* List;
};

// Items 0-2 are enabled and 3-5 disabled, in the states unchecked, checked, grayed each.
TEST_F(CheckListGlyphs, AStripGivesEachStateAndTheDisabledItsCell) {
  QImage strip(6 * 16, 14, QImage::Format_RGB32);
  QPainter painter(&strip);
  for (int cell = 0; cell < 6; ++cell) painter.drawImage(cell * 16, 0, GlyphCell(cell, 16, 14));
  // The painter has to let go of the image before the strip is handed to the list.
  painter.end();
  List->SetCustomGlyphs(strip);
  EXPECT_TRUE(List->UseCustomGlyphs());
  EXPECT_EQ(List->GlyphWidth(), 16);
  EXPECT_EQ(List->GlyphHeight(), 14);
  // The rows grow with the glyph: 14 pixels of glyph need at least 4 more around them.
  EXPECT_GE(List->ItemHeight(), 18);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Shown shown = GlyphOf(i);
    EXPECT_EQ(shown.Cell, i) << "cell = state, + 3 when disabled";
    EXPECT_EQ(shown.Transparent, clYellow) << "the transparent colour takes the control colour";
    EXPECT_EQ(shown.Mask, ColorToRGB(clWindow)) << "the mask colour takes the window colour";
  }
  test::SavePicture(*List, QStringLiteral("checklist-strip.png"));
  // A null image brings back the built-in glyph and its size of 13 by 13.
  List->SetCustomGlyphs(QImage());
  EXPECT_FALSE(List->UseCustomGlyphs());
  EXPECT_EQ(List->GlyphWidth(), 13);
  EXPECT_EQ(List->GlyphHeight(), 13);
}

TEST_F(CheckListGlyphs, AnImageListGivesTheDisabledCellsAfterThreeOrSix) {
  // The number of images decides where the disabled cells begin: at 3 in a list of six, at 6 in a
  // list of nine.
  const struct {
    int Images;
    int DisabledFirst;
  } cases[] = {{6, 3}, {9, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Images);
    TImageList images(15, 15);
    for (int cell = 0; cell < c.Images; ++cell) images.Add(GlyphCell(cell, 15, 15));
    List->SetCustomGlyphImages(&images);
    EXPECT_TRUE(List->UseCustomGlyphs());
    EXPECT_EQ(List->GlyphWidth(), 15);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      const Shown shown = GlyphOf(i);
      // Enabled items take the cell of their state. Item 4, disabled and checked, takes 3 + 1 = 4
      // with six images and 6 + 1 = 7 with nine.
      EXPECT_EQ(shown.Cell, i < 3 ? i : c.DisabledFirst + i - 3);
      EXPECT_EQ(shown.Transparent, clYellow);
      EXPECT_EQ(shown.Mask, ColorToRGB(clWindow));
    }
    if (c.Images == 9) test::SavePicture(*List, QStringLiteral("checklist-imagelist.png"));
    // Emptied while the check list still uses it, to see that the check list follows the change
    // without being told.
    images.Clear();
    EXPECT_FALSE(List->UseCustomGlyphs()) << "an emptied list turns the custom glyphs off";
    // Cut before the image list goes out of scope at the end of this round.
    List->SetCustomGlyphImages(nullptr);
  }
}

TEST(CheckListPicture, ShowsGlyphsHeadersAndDisabledItems) {
  test::ControlWindow window;
  auto* list = new TRzCheckList(&window);
  list->setGeometry(0, 0, 180, 110);
  list->SetFrameVisible(true);
  // The header takes index 0, so the items added after it run from 1 (Checked) to 4 (Grayed).
  list->AddGroup(QStringLiteral("Screens"));
  list->AddEx(QStringLiteral("Checked"), true);
  list->AddEx(QStringLiteral("Unchecked\tcolumn"), false);
  list->AddEx(QStringLiteral("Disabled"), true, false);
  list->AddEx(QStringLiteral("Grayed"), false);
  // AddEx takes only checked or not, so the third state has to be set afterwards.
  list->SetItemState(4, cbGrayed);
  window.Show();
  list->SetItemIndex(1);
  test::SavePicture(*list, QStringLiteral("checklist.png"));
  const QImage image = test::Render(*list);
  // The checked item's tick is drawn in the highlight colour inside its glyph.
  const TRect r = list->ItemRect(1);
  // The scan looks for a single pixel of the tick's colour, so it doesn't depend on the exact
  // shape. Columns 6 to 18 are the 13 of the glyph, 4 into the item and moved by the same 2 pixels
  // that are added to y.
  bool tick = false;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = 6; x < 19; ++x)
      if (test::PixelAt(image, x, y + 2) == ColorToRGB(clHighlight)) tick = true;
  EXPECT_TRUE(tick);
}

}  // namespace
}  // namespace tavrino::rz
