/*
 * Tests a radio group that makes one button for each item, lays the buttons out in columns and
 * keeps a single item index. A change of index, by mouse or from code, first asks OnChanging and
 * then reports OnClick; a refusal must leave both index and buttons as they were. The fixture
 * writes both events into one list, so the tests can check their order as well as their number.
 * Further tests change style, glyphs or frame controller on a group that already has buttons, and
 * expect those buttons to follow.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <vector>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/widgets/radiogroup.h"
#include "controls/base/framecontroller.h"
#include "controls/base/imagelist.h"

namespace tavrino::rz {
namespace {

// Captions(3) gives "Item 0" to "Item 2", numbered like the item indexes.
QStringList Captions(int n) {
  QStringList list;
  for (int i = 0; i < n; ++i) list << QStringLiteral("Item %1").arg(i);
  return list;
}

// Captions as wide as ten pixels a character, whatever the font.
class FixedRadioGroup : public TRzRadioGroup {
 public:
  using TRzRadioGroup::TRzRadioGroup;

 protected:
  // Makes the expected column widths exact numbers: "abcde" is always 50 wide.
  int CaptionWidth(const QString& caption) const override { return 10 * static_cast<int>(caption.size()); }
};

class RadioGroupTest : public ::testing::Test {
 protected:
  // The handlers are set after the items, so nothing that filling the group may raise gets into
  // Events.
  RadioGroupTest() {
    Group = new FixedRadioGroup(&Window);
    Group->setGeometry(10, 10, 300, 150);
    Group->SetCaption(QStringLiteral("Choice"));
    Group->SetItems(Captions(3));
    Group->OnChanging = [this](QObject*, int index, bool& allow) {
      // Recorded before the answer is given, so refused attempts are listed too.
      Events.push_back("changing " + std::to_string(index));
      allow = Allow;
    };
    Group->OnClick = [this](QObject*) { Events.push_back("click"); };
    Window.Show();
  }
  std::vector<bool> Checked() const {
    std::vector<bool> out;
    for (int i = 0; i < Group->ButtonCount(); ++i) out.push_back(Group->GetButton(i)->Checked());
    return out;
  }
  void ClickButton(int i) {
    TRzGroupButton* b = Group->GetButton(i);
    // Aims near the left edge, where the glyph is, so the length of the caption does not matter.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  }

  test::ControlWindow Window;
  FixedRadioGroup* Group;
  std::vector<std::string> Events;
  bool Allow = true;
};

TEST_F(RadioGroupTest, FillsTheColumnsDownwards) {
  // Seven items in three columns need three rows: items 0 to 2, 3 to 5, and 6 alone. Items 0, 3
  // and 6 therefore share the top row.
  Group->SetItems(Captions(7));
  Group->SetColumns(3);
  std::vector<int> lefts, tops;
  for (int i = 0; i < 7; ++i) {
    lefts.push_back(Group->GetButton(i)->x());
    tops.push_back(Group->GetButton(i)->y());
  }
  for (int i : {1, 2}) EXPECT_EQ(lefts[i], lefts[0]);
  for (int i : {4, 5}) EXPECT_EQ(lefts[i], lefts[3]);
  EXPECT_GT(lefts[3], lefts[0]);
  EXPECT_GT(lefts[6], lefts[3]);
  EXPECT_EQ(tops[3], tops[0]);
  EXPECT_EQ(tops[6], tops[0]);
  EXPECT_EQ(tops[1] - tops[0], Group->ItemHeight() + Group->VerticalSpacing());

  // The number of columns is held between 1 and 16.
  Group->SetColumns(0);
  EXPECT_EQ(Group->Columns(), 1);
  Group->SetColumns(20);
  EXPECT_EQ(Group->Columns(), 16);
}

TEST_F(RadioGroupTest, AColumnIsAsWideAsItsWidestCaptionAndGlyph) {
  Group->SetItems({QStringLiteral("abc"), QStringLiteral("abcde"), QStringLiteral("x")});
  Group->SetColumns(2);  // 50 + 13 + 12 = 75 in column 0, buttons 4 narrower
  EXPECT_EQ(Group->GetButton(0)->width(), 71);
  EXPECT_EQ(Group->GetButton(1)->width(), 71);
  // Three items in two columns make two rows, so item 2 heads the second column and its distance
  // from item 0 is the full width of the first. "abc" gets the same width as "abcde" because the
  // widest caption sets the column.
  EXPECT_EQ(Group->GetButton(2)->x() - Group->GetButton(0)->x(), 75);

  Group->SetSpaceEvenly(true);
  // Spaced evenly, captions no longer count: (300 - 8 - 10) / 2 = 141 for each column, and the
  // buttons fill it without the 4 pixels taken off before.
  const int cw = (Group->width() - 8 - 10) / 2;
  EXPECT_EQ(Group->GetButton(0)->width(), cw);
  EXPECT_EQ(Group->GetButton(2)->x() - Group->GetButton(0)->x(), cw);
}

TEST_F(RadioGroupTest, ItemIndexFromCodeAsksAndClicksOnce) {
  Group->SetItemIndex(1);
  EXPECT_EQ(Events, (std::vector<std::string>{"changing 1", "click"}));
  EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false}));
  // Setting the index it already has neither asks nor clicks, so the list stays at two entries.
  Group->SetItemIndex(1);
  EXPECT_EQ(Events.size(), 2u);
  Group->SetItemIndex(9);  // clamped to the last
  EXPECT_EQ(Group->ItemIndex(), 2);
}

TEST_F(RadioGroupTest, ARefusalPutsThePreviousButtonBack) {
  ClickButton(0);
  ASSERT_EQ(Group->ItemIndex(), 0);
  // From here on OnChanging refuses. The clicked button must lose its check again and the earlier
  // one regain it, and a change from code is refused the same way.
  Allow = false;
  ClickButton(2);
  EXPECT_EQ(Group->ItemIndex(), 0);
  EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false}));
  Group->SetItemIndex(1);
  EXPECT_EQ(Group->ItemIndex(), 0);
  EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false}));

  // A group without a selection has no previous button to put back, so a refusal must leave it at
  // -1 with nothing checked.
  FixedRadioGroup fresh(&Window);
  fresh.SetItems(Captions(2));
  fresh.OnChanging = [](QObject*, int, bool& allow) { allow = false; };
  // Needed because the window is already visible: a child added to it later stays hidden until
  // shown.
  fresh.show();
  QTest::mouseClick(fresh.GetButton(1), Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_EQ(fresh.ItemIndex(), -1);
  EXPECT_FALSE(fresh.GetButton(1)->Checked());
}

TEST_F(RadioGroupTest, ReadOnlyIgnoresMouseAndKeys) {
  Group->SetItemIndex(0);
  // Drops the events of the selection just made, so that the list must still be empty at the end.
  Events.clear();
  Group->SetReadOnly(true);
  ClickButton(1);
  Group->GetButton(1)->setFocus();
  QTest::keyClick(Group->GetButton(1), Qt::Key_Space);
  QTest::keyClick(Group->GetButton(1), Qt::Key_Backspace);
  EXPECT_EQ(Group->ItemIndex(), 0);
  EXPECT_TRUE(Events.empty());
}

TEST_F(RadioGroupTest, ShrinkingItemsMovesItemIndexToTheLast) {
  Group->SetItemIndex(2);
  // Index 2 no longer exists among two items, so it moves to 1 instead of to no selection.
  Group->SetItems(Captions(2));
  EXPECT_EQ(Group->ItemIndex(), 1);
  EXPECT_EQ(Group->ButtonCount(), 2);
}

TEST(RadioGroupHandPlaced, ButtonsWithoutItemsStillExcludeOneAnother) {
  test::ControlWindow window;
  TRzRadioGroup group(&window);
  // Placed on the group directly, not made from items: ButtonCount leaves these two out, yet they
  // exclude each other because they share a parent.
  auto* a = new TRzRadioButton(&group);
  auto* b = new TRzRadioButton(&group);
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_EQ(group.ButtonCount(), 0);
}

TEST(RadioGroupStyle, ButtonsFollowTheContentAreaAtOnce) {
  struct Case {
    const char* name;
    std::function<void(TRzRadioGroup&)> set;
  } cases[] = {
      {"banner", [](TRzRadioGroup& g) { g.SetGroupStyle(gsBanner); }},
      {"taller banner",
       [](TRzRadioGroup& g) {
         g.SetGroupStyle(gsBanner);
         g.SetBannerHeight(40);
       }},
      {"underline", [](TRzRadioGroup& g) { g.SetGroupStyle(gsUnderline); }},
      {"see-through", [](TRzRadioGroup& g) { g.SetTransparent(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new window for each case, so no style carries over to the next.
    test::ControlWindow window;
    // The same group set up before its buttons exist, and after.
    auto* before = new TRzRadioGroup(&window);
    auto* after = new TRzRadioGroup(&window);
    for (TRzRadioGroup* g : {before, after}) {
      // Both groups are 200 by 100 and differ only in their place in the window. Button positions
      // count from their own group, so they can be compared directly.
      g->setGeometry(0, g == before ? 0 : 100, 200, 100);
      g->SetCaption(QStringLiteral("Choice"));
    }
    c.set(*before);
    before->SetItems(Captions(3));
    after->SetItems(Captions(3));
    window.Show();
    // Applied once the buttons exist and the window is shown. No events are processed before the
    // comparison, so the setter itself has to rearrange the buttons.
    c.set(*after);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(after->GetButton(i)->geometry(), before->GetButton(i)->geometry()) << i;
      EXPECT_EQ(after->GetButton(i)->Transparent(), before->GetButton(i)->Transparent()) << i;
    }
    // Made a std::string so that the text is compared; two plain char pointers would compare
    // addresses.
    if (c.name == std::string("taller banner")) {
      // Guards against both groups being wrong alike: if each ignored the banner height, the
      // comparison above would still pass.
      EXPECT_GE(after->GetButton(0)->y(), 40);
      test::SavePicture(*after, QStringLiteral("radiogroup-banner.png"));
    }
  }
}

TEST(RadioGroupPicture, ShowsItsButtonsInColumns) {
  test::ControlWindow window;
  auto* group = new TRzRadioGroup(&window);
  group->setGeometry(0, 0, 260, 90);
  group->SetCaption(QStringLiteral("Connection"));
  group->SetItems({QStringLiteral("Serial port"), QStringLiteral("Network"), QStringLiteral("WiFi"),
                   QStringLiteral("Server"), QStringLiteral("UDP")});
  // Five items in two columns stand as three and two.
  group->SetColumns(2);
  window.Show();
  group->SetItemIndex(1);
  test::SavePicture(*group, QStringLiteral("radiogroup.png"));
  EXPECT_TRUE(group->GetButton(1)->Checked());
  EXPECT_FALSE(group->GetButton(0)->WordWrap());  // a button taller than its line stays one line
}


// Freeing the image list the glyphs came from leaves the buttons with the strip, if any, or the drawn glyph.
TEST_F(RadioGroupTest, ButtonsKeepAGlyphWhenTheirImageListIsFreed) {
  struct Case {
    const char* name;
    // 6 * 19 = 114 holds six glyphs side by side, each 19 wide.
    int stripWidth;  // 0: no strip
    bool custom;
    int glyphWidth;
  } cases[] = {{"drawn", 0, false, 13}, {"strip", 6 * 19, true, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty image in the first case means no strip, leaving the drawn glyph of 13 as the only
    // fallback.
    Group->SetCustomGlyphs(c.stripWidth ? QImage(c.stripWidth, 19, QImage::Format_RGB32) : QImage());
    auto* list = new TImageList(15, 15);
    for (int i = 0; i < 6; ++i) list->Add(QImage(15, 15, QImage::Format_RGB32));
    Group->SetCustomGlyphImages(list);
    // While the list lives it takes precedence over the strip: 15 wide, not 19.
    ASSERT_EQ(Group->GetButton(0)->GlyphWidth(), 15);
    delete list;
    Group->resize(Group->width() + 1, Group->height());  // arranges the buttons again
    // Without the list, the strip alone decides whether the glyphs are custom; group and buttons
    // must agree on it.
    EXPECT_EQ(Group->UseCustomGlyphs(), c.custom);
    for (int i = 0; i < Group->ButtonCount(); ++i) {
      EXPECT_EQ(Group->GetButton(i)->UseCustomGlyphs(), c.custom) << i;
      EXPECT_EQ(Group->GetButton(i)->GlyphWidth(), c.glyphWidth) << i;
    }
    if (!c.custom) test::SavePicture(*Group, QStringLiteral("radiogroup-imagelist-freed.png"));
  }
}

// Buttons made for items added after the controller spoke take its disabled colour as the earlier ones did.
TEST(RadioGroupController, ButtonsMadeLaterTakeTheControllersDisabledColour) {
  test::ControlWindow window;
  TRzFrameController controller;
  controller.SetFrameVisible(true);
  controller.SetDisabledColor(clRed);
  auto* group = new TRzRadioGroup(&window);
  group->setGeometry(0, 0, 200, 120);
  // One button exists before the controller is attached and two are made after it, so the loop
  // below covers both kinds.
  group->SetItems(Captions(1));
  group->SetFrameController(&controller);
  group->SetItems(Captions(3));
  window.Show();
  for (int i = 0; i < group->ButtonCount(); ++i) EXPECT_EQ(group->GetButton(i)->DisabledColor(), clRed) << i;
  EXPECT_EQ(group->ItemFrameColor(), controller.FrameColor());
  // Locals are destroyed in reverse order, so the controller goes before the window that owns the
  // group. Detaching it first keeps the group from holding a pointer to a controller already gone.
  group->SetFrameController(nullptr);
}


}  // namespace
}  // namespace tavrino::rz
