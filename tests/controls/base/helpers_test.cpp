/*
 * Checks a set of small free functions for system versions, strings, fonts and screens, each test
 * standing by itself. Rules with many cases are laid out as tables whose row name is printed on
 * failure. Font results are compared with a measuring canvas that has the same font, so no pixel
 * sizes are written down. The taskbar cases work on made-up rectangles, but the monitor checks
 * after them need a real primary screen.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "controls/base/screenhelpers.h"
#include "controls/base/texthelpers.h"
#include "controls/base/windowsversion.h"
#include "platform/graphics/canvas.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

TEST(Helpers, WindowsVersionTable) {
  // 95 and NT4 are both 4.0, so only the leading flag separates them.
  const TOSVersion win95{false, 4, 0}, win98{false, 4, 10}, me{false, 4, 90}, nt4{true, 4, 0}, w2k{true, 5, 0},
      xp{true, 5, 1}, w2003{true, 5, 2}, vista{true, 6, 0}, win7{true, 6, 1};
  const struct {
    const char* Name;
    TOSVersion Os;
    int Exactly;  // the index IsWindowsVersion answers True for, -1 for none
    int LatestOrLater;
  } cases[] = {{"95", win95, 0, 0}, {"98", win98, 2, 2},    {"Me", me, 3, 3},          {"NT4", nt4, 1, 1},
               {"2000", w2k, 4, 4}, {"XP", xp, 5, 5},       {"2003", w2003, 6, 6},     {"Vista", vista, 7, 7},
               {"7", win7, -1, 7}};
  for (const auto& c : cases)
    for (int index = 0; index <= 8; ++index) {
      EXPECT_EQ(IsWindowsVersion(index, c.Os), index == c.Exactly) << c.Name << " " << index;
      // Each system is checked at its own index and at 8, which no system reaches. The three calls
      // after the loop sample the steps between, such as 98 (index 2) failing for XP (index 5).
      if (index == c.LatestOrLater) {
        EXPECT_TRUE(IsWindowsVersionOrLater(index, c.Os)) << c.Name;
      }
      if (index == 8) {
        EXPECT_FALSE(IsWindowsVersionOrLater(index, c.Os)) << c.Name;
      }
    }
  EXPECT_FALSE(IsWindowsVersionOrLater(5, win98));
  EXPECT_FALSE(IsWindowsVersionOrLater(4, win95));
  EXPECT_TRUE(IsWindowsVersionOrLater(1, xp));
  // This system answers as Windows 7.
  EXPECT_TRUE(IsWindowsVersionOrLater(7));
  // Index 7 is Vista. Windows 7 is later than that but has no index of its own, hence True above
  // and False here.
  EXPECT_FALSE(IsWindowsVersion(7));
}

TEST(Helpers, Strings) {
  // A doubled ampersand leaves one, a single one is dropped, and one at the very end stays because
  // no letter follows it. In "&&&x" the first two give "&" and the third is dropped before x.
  const struct {
    const char* In;
    const char* Out;
  } accelerators[] = {{"&File", "File"}, {"A&&B", "A&B"}, {"Save &As&", "Save As&"}, {"", ""}, {"&&&x", "&x"}};
  for (const auto& c : accelerators)
    EXPECT_EQ(RemoveAccelerators(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
  EXPECT_EQ(CountChar(u'a', QString()), 0);
  EXPECT_EQ(CountChar(u'\\', QStringLiteral("a\\b\\c")), 2);
  EXPECT_EQ(LastChar(QStringLiteral("abc")), u'c');
  // Positions count from 1, and the copy includes the Nth separator itself. When there are fewer
  // separators than asked for, as in the next call, the rest of the string is copied.
  EXPECT_EQ(CopyUpToNthChar(QStringLiteral("a\\b\\c\\d"), 1, u'\\', 2), QStringLiteral("a\\b\\"));
  EXPECT_EQ(CopyUpToNthChar(QStringLiteral("a\\b"), 1, u'\\', 3), QStringLiteral("a\\b"));
  QString s = QStringLiteral("a-b-c");
  EXPECT_TRUE(DeleteFirstChar(s, u'-'));
  EXPECT_EQ(s, QStringLiteral("ab-c"));
  EXPECT_FALSE(DeleteFirstChar(s, u'x'));
  EXPECT_EQ(s, QStringLiteral("ab-c"));
  uint16_t a = 1, b = 2;
  SwapWords(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(MinInteger(-3, 2), -3);
  EXPECT_EQ(MaxInteger(-3, 2), 2);
}

TEST(Helpers, FontsAndText) {
  TCanvasFont font;
  font.Name = QStringLiteral("DejaVu Sans");
  font.Height = -12;
  font.Style = fsBold;
  const TCanvasFont rotated = CreateRotatedFont(font, 90);
  // Escapement is in tenths of a degree, so 90 degrees become 900.
  EXPECT_EQ(rotated.Escapement, 900);
  EXPECT_EQ(rotated.Weight, 700);
  EXPECT_EQ(rotated.Height, -12);
  EXPECT_TRUE(IsTrueTypeFont(font));
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = font;
  TTextMetric tm;
  canvas->GetTextMetrics(tm);
  EXPECT_EQ(FontLineHeight(font), tm.tmHeight + 2);
  const int letters = canvas->TextWidth(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // The 52 letters are averaged to the nearest pixel: adding 26, half of 52, before dividing turns
  // a total of 390 (7.5 each) into 8.
  EXPECT_EQ(AverageCharWidth(font), (letters + 26) / 52);
  TRect r{0, 0, 500, 100};
  // DT_CALCRECT only measures: nothing is drawn, and the rectangle shrinks from 500 by 100 to the
  // size of the text.
  EXPECT_EQ(DrawCanvasText(*canvas, QStringLiteral("Hi"), r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
  EXPECT_EQ(r, (TRect{0, 0, canvas->TextWidth(QStringLiteral("Hi")), tm.tmHeight}));
}

TEST(Helpers, DesktopAndMonitors) {
  const TRect desktop{0, 0, 1000, 800};
  // Width is the bar's own width, so a bar along the top or bottom gives 1000 and one at a side
  // gives 60. A bar reaching past the desktop, to 830, still cuts the area at its inner edge, 770.
  const struct {
    const char* Name;
    TRect Bar, Area;
    int Width;
  } cases[] = {{"top", {0, 0, 1000, 30}, {0, 30, 1000, 800}, 1000},
               {"left", {0, 0, 60, 800}, {60, 0, 1000, 800}, 60},
               {"bottom", {0, 770, 1000, 800}, {0, 0, 1000, 770}, 1000},
               {"right", {940, 0, 1000, 800}, {0, 0, 940, 800}, 60},
               {"beyond the edge", {0, 770, 1000, 830}, {0, 0, 1000, 770}, 1000}};
  for (const auto& c : cases) {
    TRect area;
    EXPECT_EQ(DesktopAreaWithoutTaskbar(desktop, c.Bar, area), c.Width) << c.Name;
    EXPECT_EQ(area, c.Area) << c.Name;
  }
  TRect area;
  // With no taskbar the result is 0 and the area is the whole desktop.
  EXPECT_EQ(DesktopAreaWithoutTaskbar(desktop, std::nullopt, area), 0);
  EXPECT_EQ(area, desktop);
  EXPECT_EQ(FindMonitorAtPoint({-100000, -100000}), nullptr);
  QScreen* primary = QGuiApplication::primaryScreen();
  // Must be an ASSERT, as the pointer is dereferenced below.
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(FindMonitorAtPoint(primary->geometry().center()), primary);
  TRect bounds;
  GetMonitorBounds(primary, bounds);
  EXPECT_EQ(bounds, TRect::FromQRect(primary->geometry()));
  // Without a control the primary screen is used.
  EXPECT_EQ(ControlMonitorWorkAreaWidth(nullptr), primary->availableGeometry().width());
}

}  // namespace
