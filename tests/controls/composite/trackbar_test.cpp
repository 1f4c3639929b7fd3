#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include "../base/controlwindow.h"
#include "../base/popuprelease.h"
#include "../base/widgetimage.h"
#include "controls/composite/trackbar.h"
#include "platform/base/timer.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

using test::PixelAt;

void Move(QWidget* w, QPoint p) {
  QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

class TrackBarTest : public ::testing::Test {
 protected:
  TrackBarTest() {
    Bar = new TRzTrackBar(&Window);
    Bar->move(10, 10);
    Bar->OnChange = [this](QObject*) { ++Changes; };
  }
  void Show() {
    Window.Show();
    QCoreApplication::processEvents();
  }

  test::ControlWindow Window;
  TRzTrackBar* Bar;
  int Changes = 0;
};

TEST_F(TrackBarTest, ThumbTravelsAlongTheTrack) {
  ASSERT_EQ(Bar->size(), QSize(200, 35));
  EXPECT_EQ(Bar->ThumbWidth(), 11);
  Bar->SetPosition(5);
  EXPECT_EQ(Bar->ThumbRect().left(), 4 + 181 * 5 / 10);  // travel 200 - 11 - 8
  EXPECT_EQ(Bar->ThumbRect().left(), 94);
  Bar->SetPosition(10);
  EXPECT_EQ(Bar->ThumbRect().right() + 1, 200 - 4);
  EXPECT_EQ(Changes, 2);

  // Taller than wide turns the bar upright, the least value at the bottom.
  Show();
  Bar->resize(35, 200);
  EXPECT_EQ(Bar->Orientation(), orVertical);
  EXPECT_EQ(Bar->ThumbImage().size(), QSize(21, 11));
  Bar->SetPosition(0);
  EXPECT_EQ(Bar->ThumbRect().bottom() + 1, 200 - 4);
  Bar->SetPosition(10);
  EXPECT_EQ(Bar->ThumbRect().top(), 4);
}

// Each style's pictures have their sizes, and the key colours give way to system and tint colours.
TEST_F(TrackBarTest, ThumbPicturesBySizeAndColour) {
  const struct {
    TThumbStyle Style;
    QSize Horizontal;
  } cases[] = {{tsPointer, {11, 21}}, {tsMixer, {21, 16}}, {tsBox, {11, 21}},
               {tsFlat, {10, 20}},    {tsXPPointer, {11, 21}}, {tsXPBox, {11, 21}}};
  auto contains = [](const QImage& image, TColor color) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (FromQRgb(image.pixel(x, y)) == color) return true;
    return false;
  };
  Bar->SetHotTrackColor(0x00123456);
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Style));
    Bar->SetOrientation(orHorizontal);
    Bar->SetThumbStyle(c.Style);
    for (const QImage* image : {&Bar->ThumbImage(), &Bar->HotThumbImage(), &Bar->DisabledThumbImage(), &Bar->MaskImage()})
      EXPECT_EQ(image->size(), c.Horizontal);
    EXPECT_EQ(Bar->ThumbWidth(), c.Horizontal.width());
    Bar->SetOrientation(orVertical);
    EXPECT_EQ(Bar->ThumbImage().size(), c.Horizontal.transposed());
    EXPECT_EQ(Bar->ThumbWidth(), c.Horizontal.width());  // along the track either way
    if (c.Style == tsXPPointer || c.Style == tsXPBox) continue;
    for (TColor key : {clSilver, clOlive, clYellow, clRed, clFuchsia}) EXPECT_FALSE(contains(Bar->ThumbImage(), key));
    EXPECT_TRUE(contains(Bar->HotThumbImage(), 0x00123456));
  }
}

TEST_F(TrackBarTest, KeysMoveThePosition) {
  Show();
  Bar->setFocus();
  const struct {
    TOrientation Orientation;
    int Key;
    int From, To;
    Qt::KeyboardModifiers Modifiers = {};
  } cases[] = {
      {orHorizontal, Qt::Key_Home, 5, 0}, {orHorizontal, Qt::Key_End, 5, 10}, {orVertical, Qt::Key_Home, 5, 10},
      {orVertical, Qt::Key_End, 5, 0},    {orHorizontal, Qt::Key_Right, 5, 6}, {orHorizontal, Qt::Key_Down, 5, 4},
      {orVertical, Qt::Key_Up, 10, 10},   {orVertical, Qt::Key_Left, 0, 0},   {orHorizontal, Qt::Key_PageUp, 9, 10},
      {orHorizontal, Qt::Key_PageDown, 5, 2},
      // Plus and minus of the numeric keypad step; those of the main keyboard do not.
      {orHorizontal, Qt::Key_Plus, 5, 6, Qt::KeypadModifier}, {orHorizontal, Qt::Key_Minus, 5, 4, Qt::KeypadModifier},
      {orHorizontal, Qt::Key_Plus, 5, 5}, {orHorizontal, Qt::Key_Minus, 5, 5},
  };
  Bar->SetPageSize(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    Bar->resize(c.Orientation == orHorizontal ? QSize(200, 35) : QSize(35, 200));
    Bar->SetPosition(c.From);
    QTest::keyClick(Bar, Qt::Key(c.Key), c.Modifiers);
    EXPECT_EQ(Bar->Position(), c.To);
  }
}

TEST_F(TrackBarTest, RangeAndWidthRules) {
  Bar->SetPosition(8);
  Bar->SetMax(0);  // at or below Min
  EXPECT_EQ(Bar->Max(), 1);
  EXPECT_EQ(Bar->Position(), 1);
  Bar->SetMax(10);
  Bar->SetMin(12);
  EXPECT_EQ(Bar->Min(), 9);
  EXPECT_EQ(Bar->Position(), 9);
  Bar->SetTrackWidth(2);
  EXPECT_EQ(Bar->TrackWidth(), 4);
  Bar->SetThumbStyle(tsMixer);
  EXPECT_EQ(Bar->TrackWidth(), 6);
  Bar->SetThumbStyle(tsBox);
  EXPECT_EQ(Bar->TrackWidth(), 8);
}

TEST_F(TrackBarTest, ChangingCanBeRefused) {
  Bar->SetPosition(3);
  Changes = 0;
  Bar->OnChanging = [](QObject*, int newPos, bool& allow) { allow = newPos < 5; };
  Bar->SetPosition(7);
  EXPECT_EQ(Bar->Position(), 3);
  EXPECT_EQ(Changes, 0);
  Bar->SetPosition(4);
  EXPECT_EQ(Bar->Position(), 4);
  EXPECT_EQ(Changes, 1);
}

// A new range takes the position along to its edge even when OnChanging refuses the move: the thumb never
// sits past the track.
TEST_F(TrackBarTest, ARefusedChangeDoesNotKeepThePositionOutsideANewRange) {
  Bar->SetPosition(8);
  Changes = 0;
  Bar->OnChanging = [](QObject*, int, bool& allow) { allow = false; };
  Bar->SetMax(5);
  EXPECT_EQ(Bar->Position(), 5);
  EXPECT_EQ(Changes, 1);
  EXPECT_LE(Bar->ThumbRect().right(), Bar->width());
  Bar->SetMin(7);
  EXPECT_EQ(Bar->Min(), 4);
  EXPECT_EQ(Bar->Position(), 5);
  Bar->SetMax(20);
  Bar->SetMin(12);
  EXPECT_EQ(Bar->Position(), 12);
  EXPECT_EQ(Changes, 2);
}

// Ticks at every multiple of TickStep in range, each one pixel column between y 4 and 9.
TEST_F(TrackBarTest, TicksStandAtMultiplesOfTheStep) {
  Bar->SetColor(clWhite);
  Bar->SetTickColor(clRed);
  Bar->SetMin(1);
  Bar->SetMax(15);
  Bar->SetTickStep(5);
  Bar->setFocusPolicy(Qt::NoFocus);
  Show();
  const QImage image = test::Render(*Bar);
  image.save(test::OutputPath(QStringLiteral("trackbar-ticks.png")));
  std::vector<int> columns;
  for (int x = 0; x < image.width(); ++x)
    if (PixelAt(image, x, 6) == clRed) columns.push_back(x);
  const double scale = 181.0 / 14;
  std::vector<int> expected;
  for (int v : {5, 10, 15}) expected.push_back(static_cast<int>((v - 1) * scale) + 4 + 5);
  EXPECT_EQ(columns, expected);
  for (int y = 0; y < 35; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(PixelAt(image, expected[0], y) == clRed, y >= 4 && y < 10);
  }
}

// A custom thumb strip of three 9 x 16 frames: the picture (red, its edge black), the mask (black under the
// picture, white around it) and the disabled picture (grey).
QImage CustomThumbStrip() {
  QImage strip(27, 16, QImage::Format_RGB32);
  strip.fill(Qt::black);
  QPainter painter(&strip);
  painter.fillRect(1, 1, 7, 14, QColor(Qt::red));
  painter.fillRect(9, 0, 9, 16, QColor(Qt::white));
  painter.fillRect(10, 1, 7, 14, QColor(Qt::black));
  painter.fillRect(19, 1, 7, 14, QColor(Qt::gray));
  return strip;
}

TEST_F(TrackBarTest, ACustomThumbIsCutIntoPictureMaskAndDisabledPicture) {
  Bar->SetColor(clWhite);
  Bar->SetShowTicks(false);
  Bar->setFocusPolicy(Qt::NoFocus);
  const QImage strip = CustomThumbStrip();
  Bar->SetCustomThumb(strip);
  EXPECT_EQ(Bar->ThumbStyle(), tsCustom);
  EXPECT_EQ(Bar->ThumbImage(), strip.copy(0, 0, 9, 16));
  EXPECT_EQ(Bar->HotThumbImage(), Bar->ThumbImage()) << "the hot picture is the picture";
  EXPECT_EQ(Bar->DisabledThumbImage(), strip.copy(18, 0, 9, 16));
  EXPECT_EQ(Bar->ThumbWidth(), 9);
  Bar->SetPosition(5);
  Show();
  const auto look = [&] {
    const QImage image = test::Render(*Bar);
    const QRect thumb = Bar->ThumbRect();
    EXPECT_EQ(thumb.size(), QSize(9, 16));
    // The mask lets the background through around the picture.
    EXPECT_EQ(PixelAt(image, thumb.left(), thumb.top()), clWhite);
    return PixelAt(image, thumb.left() + 4, thumb.top() + 8);
  };
  EXPECT_EQ(look(), clRed);
  test::SavePicture(*Bar, QStringLiteral("trackbar-customthumb.png"));
  Bar->setEnabled(false);
  EXPECT_EQ(look(), PixelAt(strip, 22, 8)) << "the disabled picture";
}

TEST_F(TrackBarTest, TheDrawEventsReplaceTheTrackAndDrawOwnerDrawnTicks) {
  std::vector<TRect> tracks;
  std::vector<std::pair<QPoint, int>> ticks;
  Bar->OnDrawTrack = [&](TRzTrackBar*, TCanvas& canvas, const TRect& bounds) {
    tracks.push_back(bounds);
    canvas.FillRect(bounds.ToQRect(), clGreen);
  };
  Bar->OnDrawTick = [&](TRzTrackBar*, TCanvas& canvas, QPoint location, int index) {
    ticks.push_back({location, index});
    canvas.FillRect(QRect(location.x() - 1, location.y(), 3, 6), clBlue);
  };
  Bar->SetColor(clWhite);
  Bar->SetThumbStyle(tsBox);
  Bar->SetMax(20);
  Bar->SetTickStep(10);
  Bar->setFocusPolicy(Qt::NoFocus);
  Show();
  test::Render(*Bar);
  ASSERT_FALSE(tracks.empty());
  EXPECT_EQ(tracks.back(), Bar->TrackRect());
  EXPECT_TRUE(ticks.empty()) << "standard ticks are drawn by the bar";

  Bar->SetTickStyle(tkOwnerDraw);
  tracks.clear();
  const QImage image = test::Render(*Bar);
  image.save(test::OutputPath(QStringLiteral("trackbar-drawevents.png")));
  ASSERT_EQ(tracks.size(), 1u);
  const TRect track = tracks[0];
  EXPECT_EQ(PixelAt(image, (track.Left + track.Right) / 2 + 30, track.Top + 1), clGreen) << "the handler's track";
  const double scale = double(200 - Bar->ThumbWidth() - 8) / 20;
  std::vector<std::pair<QPoint, int>> expected;
  for (int v : {0, 10, 20}) expected.push_back({{static_cast<int>(v * scale) + 4 + Bar->ThumbWidth() / 2, 0}, v});
  EXPECT_EQ(ticks, expected);
  EXPECT_EQ(PixelAt(image, expected[1].first.x(), 2), clBlue);
}

TEST_F(TrackBarTest, HoldingTheTrackPagesWithRepeat) {
  Show();
  // Pressing right of the thumb: one page at once, the next after 200 ms, then every 100 ms.
  QTest::mousePress(Bar, Qt::LeftButton, {}, {120, 25});
  EXPECT_EQ(Bar->Position(), 1);
  TTimer::Advance(199);
  EXPECT_EQ(Bar->Position(), 1);
  TTimer::Advance(1);
  EXPECT_EQ(Bar->Position(), 2);
  TTimer::Advance(100);
  EXPECT_EQ(Bar->Position(), 3);
  // The thumb reaches the mouse point (at position 6 it spans x 112..123): paging stops there, and the
  // held button now holds the thumb, which follows the mouse.
  TTimer::Advance(1000);
  EXPECT_EQ(Bar->Position(), 6);
  EXPECT_FALSE(Bar->Paging());
  EXPECT_TRUE(Bar->Sliding());
  Move(Bar, {120 + 18, 25});
  EXPECT_EQ(Bar->Position(), 7);
  QTest::mouseRelease(Bar, Qt::LeftButton, {}, {120 + 18, 25});
  EXPECT_FALSE(Bar->Sliding());

  // Left of the thumb, paging down stops with the thumb under the mouse as well.
  QTest::mousePress(Bar, Qt::LeftButton, {}, {30, 25});
  TTimer::Advance(2000);
  EXPECT_EQ(Bar->Position(), 1);
  EXPECT_TRUE(Bar->Sliding());
  QTest::mouseRelease(Bar, Qt::LeftButton, {}, {30, 25});

  // Released early, nothing more happens.
  Bar->SetPosition(0);
  QTest::mousePress(Bar, Qt::LeftButton, {}, {180, 25});
  QTest::mouseRelease(Bar, Qt::LeftButton, {}, {180, 25});
  TTimer::Advance(1000);
  EXPECT_EQ(Bar->Position(), 1);
}

TEST_F(TrackBarTest, DraggingTheThumb) {
  Show();
  const QPoint grab = Bar->ThumbRect().center();
  QTest::mousePress(Bar, Qt::LeftButton, {}, grab);
  EXPECT_TRUE(Bar->Sliding());
  Move(Bar, grab + QPoint(91, 0));  // half the track of 181
  EXPECT_EQ(Bar->Position(), 5);
  Move(Bar, grab + QPoint(400, 0));
  EXPECT_EQ(Bar->Position(), 10);
  QTest::mouseRelease(Bar, Qt::LeftButton, {}, grab + QPoint(400, 0));
  EXPECT_FALSE(Bar->Sliding());

  // A bar no wider than its thumb and borders has no track: the drag changes nothing.
  Bar->resize(18, 35);
  Bar->SetOrientation(orHorizontal);
  Bar->SetPosition(0);
  const QPoint small = Bar->ThumbRect().center();
  QTest::mousePress(Bar, Qt::LeftButton, {}, small);
  Move(Bar, small + QPoint(5, 0));
  EXPECT_EQ(Bar->Position(), 0);
  QTest::mouseRelease(Bar, Qt::LeftButton, {}, small);
}

// Disabled while the mouse holds the track or the thumb, the bar gets no button-up: the hold ends with
// the disabling, so the bar neither pages on by itself nor follows a mouse that holds nothing.
TEST_F(TrackBarTest, DisablingTheBarEndsTheHoldOfTheMouse) {
  Show();
  QTest::mousePress(Bar, Qt::LeftButton, {}, {180, 25});
  ASSERT_EQ(Bar->Position(), 1);
  Bar->setEnabled(false);
  QTest::mouseRelease(Bar, Qt::LeftButton, {}, {180, 25});  // not delivered to a disabled control
  TTimer::Advance(2000);
  EXPECT_EQ(Bar->Position(), 1);
  EXPECT_FALSE(Bar->Paging());
  Bar->setEnabled(true);
  TTimer::Advance(2000);
  EXPECT_EQ(Bar->Position(), 1);

  const QPoint grab = Bar->ThumbRect().center();
  QTest::mousePress(Bar, Qt::LeftButton, {}, grab);
  ASSERT_TRUE(Bar->Sliding());
  Window.setEnabled(false);  // the window, and with it the bar
  QTest::mouseRelease(Bar, Qt::LeftButton, {}, grab);
  Window.setEnabled(true);
  EXPECT_FALSE(Bar->Sliding());
  QMouseEvent hover(QEvent::MouseMove, grab + QPoint(90, 0), Bar->mapToGlobal(grab + QPoint(90, 0)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Bar, &hover);
  EXPECT_EQ(Bar->Position(), 1);
  EXPECT_EQ(Changes, 1);
}

// A pop-up that opens while the mouse holds the track or the thumb takes the release: the bar neither
// pages on by itself nor follows a mouse that holds nothing.
TEST_F(TrackBarTest, APopupTakingTheReleaseEndsTheHoldOfTheMouse) {
  Show();
  const QPoint bar = Bar->pos();
  test::PressWhileAPopupTakesTheRelease(Window, bar + QPoint(180, 25));
  const int paged = Bar->Position();
  TTimer::Advance(2000);
  EXPECT_EQ(Bar->Position(), paged);
  EXPECT_FALSE(Bar->Paging());

  const QPoint grab = Bar->ThumbRect().center();
  test::PressWhileAPopupTakesTheRelease(Window, bar + grab);
  EXPECT_FALSE(Bar->Sliding());
  QTest::mouseMove(Window.windowHandle(), bar + grab + QPoint(90, 0));
  EXPECT_EQ(Bar->Position(), paged);
}

// A modal window that opens while the mouse holds the track or the thumb blocks the bar's window, which
// hears no release: the bar neither pages on by itself nor follows the mouse after the window closes.
TEST_F(TrackBarTest, AModalWindowTakingTheReleaseEndsTheHoldOfTheMouse) {
  Show();
  const QPoint bar = Bar->pos();
  test::PressWhileAModalTakesTheRelease(Window, bar + QPoint(180, 25));
  const int paged = Bar->Position();
  TTimer::Advance(2000);
  EXPECT_EQ(Bar->Position(), paged);
  EXPECT_FALSE(Bar->Paging());

  const QPoint grab = Bar->ThumbRect().center();
  test::PressWhileAModalTakesTheRelease(Window, bar + grab);
  EXPECT_FALSE(Bar->Sliding());
  QTest::mouseMove(Window.windowHandle(), bar + grab + QPoint(90, 0));
  EXPECT_EQ(Bar->Position(), paged);
}

// A left press outside that Qt hands to the bar only because the right button went down on it first is no
// press on the bar: it does not page.
TEST_F(TrackBarTest, ALeftPressHandedOverByTheRightButtonsHoldDoesNotPage) {
  Show();
  QWindow* w = Window.windowHandle();
  const QPoint onTrack = Bar->pos() + QPoint(180, 25), outside(Window.width() - 10, Window.height() - 10);
  QTest::mousePress(w, Qt::RightButton, {}, onTrack);
  QTest::mousePress(w, Qt::LeftButton, {}, outside);
  TTimer::Advance(1000);
  QTest::mouseRelease(w, Qt::RightButton, {}, onTrack);
  QTest::mouseRelease(w, Qt::LeftButton, {}, outside);
  EXPECT_EQ(Bar->Position(), 0);
  EXPECT_EQ(Changes, 0);
}

// A bar on a page turned away while the right button it went down on is held does not take the focus that
// Qt gives the click of another button over it.
TEST_F(TrackBarTest, ABarOnAPageTurnedAwayTakesNoFocusFromAHandedOverClick) {
  auto* page = new QWidget(&Window);
  page->setGeometry(0, 0, 300, 100);
  Bar->setParent(page);
  Bar->move(10, 10);
  auto* other = new QLineEdit(&Window);
  other->setGeometry(10, 150, 80, 21);
  Show();
  other->setFocus();
  QWindow* w = Window.windowHandle();
  const QPoint onBar = Bar->mapTo(&Window, QPoint(60, 20));
  QTest::mousePress(w, Qt::RightButton, {}, onBar);
  page->hide();
  QTest::mouseClick(w, Qt::MiddleButton, {}, onBar);
  EXPECT_FALSE(Bar->hasFocus());
  QTest::mouseRelease(w, Qt::RightButton, {}, onBar);
}

TEST_F(TrackBarTest, ThumbsAndStylesSavedForReview) {
  const TThumbStyle styles[] = {tsPointer, tsBox, tsMixer, tsFlat, tsXPPointer, tsXPBox};
  // Every thumb picture, four times enlarged: normal, hot, disabled and mask per style and orientation.
  QImage sheet(4 * 24, 2 * 6 * 24 + 24, QImage::Format_RGB32);
  sheet.fill(Qt::darkCyan);
  {
    QPainter painter(&sheet);
    TRzTrackBar probe;
    int row = 0;
    for (TOrientation o : {orHorizontal, orVertical}) {
      probe.SetOrientation(o);
      for (TThumbStyle s : styles) {
        probe.SetThumbStyle(s);
        const QImage* pictures[] = {&probe.ThumbImage(), &probe.HotThumbImage(), &probe.DisabledThumbImage(),
                                    &probe.MaskImage()};
        for (int i = 0; i < 4; ++i) {
          ASSERT_FALSE(pictures[i]->isNull());
          painter.drawImage(24 * i, 24 * row, *pictures[i]);
        }
        ++row;
      }
    }
    probe.SetOrientation(orHorizontal);
    probe.SetThumbStyle(tsPointer);
    probe.SetPointerType(ptWin95);
    const QImage* win95[] = {&probe.ThumbImage(), &probe.HotThumbImage(), &probe.DisabledThumbImage(), &probe.MaskImage()};
    for (int i = 0; i < 4; ++i) painter.drawImage(24 * i, 24 * row, *win95[i]);
  }
  sheet.scaled(sheet.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
      .save(test::OutputPath(QStringLiteral("trackbar-thumbs-x4.png")));

  Window.resize(640, 300);
  Bar->setGeometry(5, 5, 200, 35);
  Bar->SetPosition(3);
  for (int i = 0; i < 6; ++i) {
    auto* b = new TRzTrackBar(&Window);
    b->setGeometry(5 + 210 * (i % 3), 45 + 40 * (i / 3), 200, 35);
    b->SetThumbStyle(styles[i]);
    b->SetPosition(2 * i);
    if (i == 5) b->setEnabled(false);
    auto* v = new TRzTrackBar(&Window);
    v->setGeometry(5 + 45 * i, 130, 35, 160);
    v->SetThumbStyle(styles[i]);
    v->SetPosition(i + 2);
  }
  Show();
  test::SavePicture(Window, QStringLiteral("trackbars.png"));
}

}  // namespace
}  // namespace tavrino::rz
