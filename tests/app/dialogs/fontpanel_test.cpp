// The font panel: its lists, its size, and the font and the boxes following each other.
#include "app/dialogs/fontpanel.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QSet>
#include <QTest>

#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/toolbutton.h"
#include "platform/graphics/fontsubst.h"
#include "testsupport.h"

namespace tavrino::test {
namespace {

// A shown panel that counts its change events.
struct PanelFixture {
  explicit PanelFixture(TFontPanel::TOnListEvent ListSizes = nullptr) {
    // The handlers go in before the panel is shown, because the size list has already been offered
    // to its handler once when this constructor ends. Set later, a handler would miss that.
    Panel.OnListFontSize = std::move(ListSizes);
    Panel.OnFontChange = [this](QObject* Sender) {
      EXPECT_EQ(Sender, &Panel);
      ++Changes;
    };
    Panel.SetButtons(AllFontButtons);
    Panel.show();
  }
  // Sets the four parts the panel edits and leaves the rest of the font, such as its charset, at
  // the defaults.
  TFont Font(const QString& Name, int Size, TColor Color, TFontStyles Style = 0) {
    TFont f;
    f.Name = Name;
    f.Size = Size;
    f.Color = Color;
    f.Style = Style;
    return f;
  }
  // Types into a list box as a user does: the list selects the first item the text begins.
  void Type(rz::TRzComboBox* Box, const char* Text) {
    // Starts a new search for each call. Without it, "a" typed soon after "2" in the same box
    // could be looked up as "2a" and select nothing.
    Box->ClearSearchString();
    QTest::keyClicks(Box, QLatin1String(Text));
  }
  TFontPanel Panel;
  int Changes = 0;
};

QStringList Items(const rz::TRzComboBox* Box) {
  QStringList items;
  for (int i = 0; i < Box->Count(); ++i) items << Box->Item(i);
  return items;
}

// Each size once: 12 ends the first row and is not listed again before 14.
TEST(FontPanel, ListsSizesEightToTwelveThenEvenSizesToAHundred) {
  int listed = 0;
  PanelFixture f([&](QObject*, QStringList& sizes) {
    ++listed;
    // 8 to 12 are five sizes and the even ones from 14 to 100 are 44, together 49. The handler is
    // given the finished list and may add to it.
    EXPECT_EQ(sizes.size(), 49);
  });
  EXPECT_EQ(listed, 1);
  const QStringList sizes = Items(f.Panel.FontSizes());
  ASSERT_EQ(sizes.size(), 49);
  EXPECT_EQ(sizes.mid(0, 7), (QStringList{"8", "9", "10", "11", "12", "14", "16"}));
  EXPECT_EQ(QSet<QString>(sizes.begin(), sizes.end()).size(), sizes.size());
  EXPECT_EQ(sizes.back(), QStringLiteral("100"));
  EXPECT_EQ(Items(f.Panel.FontNames()), ScreenFonts());
  f.Panel.hide();
  f.Panel.show();  // the lists are filled once
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(f.Panel.FontSizes()->Count(), 49);
}

TEST(FontPanel, Is240WideAnd50HighWithButtonsElse25) {
  TFontPanel panel;
  EXPECT_EQ(panel.size(), QSize(240, 25));
  panel.SetButtons(FontButtons({bkBold, bkUnderLine}));
  EXPECT_EQ(panel.size(), QSize(240, 50));
  // The panel is not shown in this test, so isVisible would be false for each button. isVisibleTo
  // asks whether the button would show with its panel.
  EXPECT_FALSE(panel.btnItalic->isVisibleTo(&panel));
  EXPECT_EQ(panel.btnBold->geometry(), QRect(4, 25, 56, 22));
  // Buttons are 56 wide with a gap of 2, so they stand 58 apart from 4 on. With italic left out,
  // underline moves up into the second place: 4 + 58 = 62.
  EXPECT_EQ(panel.btnUnderline->pos(), QPoint(62, 25));
  panel.SetButtons(AllFontButtons);
  EXPECT_EQ(panel.btnStricline->pos(), QPoint(4 + 3 * 58, 25));
  panel.SetButtons(0);
  EXPECT_EQ(panel.size(), QSize(240, 25));
  EXPECT_FALSE(panel.btnBold->isVisibleTo(&panel));
  EXPECT_EQ(panel.FontNames()->geometry().left(), 4);
  // The boxes follow each other with a gap of 2: the sizes end at 156, the colours start at 158
  // and end at 238 of the 240 pixels.
  EXPECT_EQ(panel.FontSizes()->geometry(), QRect(106, 2, 50, 22));
  EXPECT_EQ(panel.FontColors()->geometry(), QRect(158, 2, 80, 22));
  panel.SetName(QStringLiteral("FontPanel2"));
  EXPECT_EQ(panel.btnStricline->objectName(), QStringLiteral("FontPanel2Stricline"));
  panel.LoadLanguage(QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Strike"),
                     QStringLiteral("Underline"));
  EXPECT_EQ(panel.btnUnderline->Caption(), QStringLiteral("Underline"));
  EXPECT_EQ(panel.btnStricline->Caption(), QStringLiteral("Strike"));
}

TEST(FontPanel, WritingTheFontShowsItAndFiresOnce) {
  PanelFixture f;
  // A family that is really installed, so that the name box has an entry to select.
  const QString family = QFontDatabase::families().value(0);
  f.Panel.SetFont(f.Font(family, 14, clRed, fsBold | fsStrikeOut));
  // Name, size, colour and two styles changed in one write, and still there is one event: filling
  // the boxes from the font must not fire it again.
  EXPECT_EQ(f.Changes, 1);
  EXPECT_EQ(f.Panel.FontNames()->Text(), family);
  EXPECT_EQ(f.Panel.FontSizes()->Text(), QStringLiteral("14"));
  EXPECT_EQ(f.Panel.FontColors()->Selected(), clRed);
  EXPECT_TRUE(f.Panel.btnBold->Down());
  EXPECT_FALSE(f.Panel.btnItalic->Down());
  EXPECT_TRUE(f.Panel.btnStricline->Down());

  f.Panel.SetFont(f.Font(QStringLiteral("No Such Face"), 10, clLime));
  EXPECT_EQ(f.Changes, 2);
  // A face the list lacks leaves the name box without a selection, but the font keeps the name it
  // was given.
  EXPECT_EQ(f.Panel.FontNames()->ItemIndex(), -1);
  EXPECT_EQ(f.Panel.Font().Name, QStringLiteral("No Such Face"));
  EXPECT_FALSE(f.Panel.btnBold->Down());
}

TEST(FontPanel, AFontWrittenBeforeTheFirstShowingAppearsInTheBoxes) {
  TFontPanel panel;
  TFont font;
  // The font is written while the lists have not been shown yet, so the first showing must select
  // the entries from the font and not reset the font from the boxes.
  font.Size = 12;
  font.Color = clYellow;
  panel.SetFont(font);
  panel.show();
  EXPECT_EQ(panel.FontSizes()->Text(), QStringLiteral("12"));
  EXPECT_EQ(panel.FontColors()->Selected(), clYellow);
}

TEST(FontPanel, TheButtonsToggleTheirStyles) {
  PanelFixture f;
  f.Panel.SetFont(f.Font(QStringLiteral("Tahoma"), 12, clRed));
  // Writing the font above counted as a change, so the count starts again here.
  f.Changes = 0;
  // Pointers to members let one loop try the four buttons. Each is clicked twice, on and off, and
  // the font's style must then hold that one flag and afterwards none.
  const struct {
    rz::TRzToolButton* TFontPanel::*Button;
    TFontStyle Style;
  } cases[] = {{&TFontPanel::btnBold, fsBold},
               {&TFontPanel::btnItalic, fsItalic},
               {&TFontPanel::btnUnderline, fsUnderline},
               {&TFontPanel::btnStricline, fsStrikeOut}};
  for (const auto& c : cases) {
    rz::TRzToolButton* button = f.Panel.*c.Button;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(f.Changes, 1) << c.Style;
    EXPECT_EQ(f.Panel.Font().Style, c.Style);
    EXPECT_TRUE(button->Down());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(f.Changes, 2) << c.Style;
    EXPECT_EQ(f.Panel.Font().Style, 0);
    f.Changes = 0;
  }
  EXPECT_EQ(f.Panel.Font().Size, 12);
  EXPECT_EQ(f.Panel.Font().Color, clRed);
}

TEST(FontPanel, ChoicesInTheBoxesChangeTheFont) {
  // The extra entry "abc" gives the size box something that starts with a letter and is not a
  // number.
  PanelFixture f([](QObject*, QStringList& sizes) { sizes << QStringLiteral("abc"); });
  // Each part is chosen to be missing from its list: no such face, 13 falls between the listed 12
  // and 14, and the colour is no standard one.
  TFont start = f.Font(QStringLiteral("No Such Face"), 13, 0x123456);
  start.Charset = GB2312_CHARSET;
  f.Panel.SetFont(start);
  f.Changes = 0;
  // A size, colour or name the lists lack is kept when another part changes.
  QTest::mouseClick(f.Panel.btnBold, Qt::LeftButton);
  EXPECT_EQ(f.Panel.Font().Name, QStringLiteral("No Such Face"));
  EXPECT_EQ(f.Panel.Font().Size, 13);
  EXPECT_EQ(f.Panel.Font().Color, 0x123456);
  // The charset is the exception: the first change made through the panel puts it back to the
  // default.
  EXPECT_EQ(f.Panel.Font().Charset, DEFAULT_CHARSET);

  // Of the listed sizes 20 is the first that begins with a 2, as the list runs 16, 18, 20.
  f.Type(f.Panel.FontSizes(), "2");
  EXPECT_EQ(f.Panel.Font().Size, 20);
  f.Type(f.Panel.FontSizes(), "a");  // letters give 9
  EXPECT_EQ(f.Panel.FontSizes()->Text(), QStringLiteral("abc"));
  EXPECT_EQ(f.Panel.Font().Size, 9);
  f.Type(f.Panel.FontColors(), "b");
  EXPECT_EQ(f.Panel.Font().Color, clBlack);  // the first entry beginning with "b"
  f.Type(f.Panel.FontColors(), "y");
  EXPECT_EQ(f.Panel.Font().Color, clYellow);
  EXPECT_EQ(f.Panel.Font().Style, fsBold);
  // One change for the bold button and one for each of the four choices typed: "2", "a", "b" and
  // "y".
  EXPECT_EQ(f.Changes, 5);
}

TEST(FontPanel, TheOwnerFillsTheColourList) {
  TFontPanel panel;
  panel.OnListFontColor = [](QObject*, rz::TColorBox& colors) {
    // The handler receives the box with its standard colours in it, so it empties the list before
    // adding its own three. Lime is then entry 1.
    colors.Clear();
    colors.AddColor(QStringLiteral("红"), clRed);
    colors.AddColor(QStringLiteral("绿"), clLime);
    colors.AddColor(QStringLiteral("黄"), clYellow);
  };
  panel.SetButtons(AllFontButtons);
  TFont font;
  font.Name = QStringLiteral("Tahoma");
  font.Size = 12;
  font.Color = clLime;
  font.Style = fsBold | fsUnderline;
  panel.SetFont(font);
  panel.show();
  EXPECT_EQ(panel.FontColors()->Count(), 3);
  EXPECT_EQ(panel.FontColors()->ItemIndex(), 1);
  panel.grab().save(OutputPath(QStringLiteral("fontpanel.png")));
  TFontPanel plain;
  plain.show();
  plain.grab().save(OutputPath(QStringLiteral("fontpanel_nobuttons.png")));
}

}  // namespace
}  // namespace tavrino::test
