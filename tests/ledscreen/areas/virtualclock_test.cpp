#include "ledscreen/areas/virtualclock.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <numbers>

#include "areatestsupport.h"
#include "../base/ledpictures.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class VirtualClockTest : public AreaFixture {};

// The face of a 16-dot side at 3:00:00, worked out by hand from the dial formulas: radius 6 and
// centre (8, 8); 60 tick dots with crosses at the hours; the hour hand three dots wide to (12, 8),
// the minute hand to (8, 3), the second hand to (8, 2); no line has its end dot.
const std::vector<std::string> kFaceAtThree = {
    ".................",  //
    "........R........",  //
    ".....RRRRRRR.....",  //
    "....RRR.R.RRR....",  //
    "...RRR..R..RRR...",  //
    "..RRR...R...RRR..",  //
    "..RR...RRR...RR..",  //
    "..R....RRR....R..",  //
    ".RRR...RRRRR.RRR.",  //
    "..R...........R..",  //
    "..RR.........RR..",  //
    "..RRR.......RRR..",  //
    "...RRR.....RRR...",  //
    "....RRR.R.RRR....",  //
    ".....RRRRRRR.....",  //
    "........R........",  //
    ".................",  //
};

QPoint Tip(int ACentre, double ALength, double ADegrees) {
  const double a = ADegrees * std::numbers::pi / 180.0;
  return {ACentre + int(std::nearbyint(std::sin(a) * ALength)), ACentre - int(std::nearbyint(std::cos(a) * ALength))};
}

}  // namespace

TEST_F(VirtualClockTest, FaceAtThreeMatchesTheHandMadeTable) {
  EXPECT_EQ(Rows(DrawAnalogClock(16, clRed, QTime(3, 0, 0))), kFaceAtThree);
  EXPECT_EQ(Rows(DrawAnalogClock(17, clRed, QTime(3, 0, 0))), kFaceAtThree) << "an odd size is kept";
}

// An odd radius puts some hour ticks at a half dot: r sin 30 deg = 3.5 for r = 7 rounds to 4 on both sides
// of the dial, as the exact value does, not to 3 on one side because the sine came out a hair under a half.
TEST_F(VirtualClockTest, HourTicksAtAHalfDotRoundToEvenOnEverySide) {
  const QImage face = DrawAnalogClock(19, clRed, QTime(0, 0, 0));  // radius 7, centre (9, 9)
  face.scaled(190, 190).save(OutputPath(QStringLiteral("analogclock_radius7.png")));
  const QRgb red = ToQColor(clRed).rgb();
  const struct {
    int Degrees, X, Y;
  } crosses[] = {{30, 13, 3}, {60, 15, 5}, {120, 15, 13}, {150, 13, 15},
                 {210, 5, 15}, {240, 3, 13}, {300, 3, 5},   {330, 5, 3}};
  for (const auto& t : crosses)
    for (const QPoint d : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
      EXPECT_EQ(face.pixel(t.X + d.x(), t.Y + d.y()), red) << t.Degrees << " deg, arm " << d.x() << "," << d.y();
}

// A 32 x 16 client holds a 17 x 17 face at (8, 0); its last row falls outside and is cut off.
TEST_F(VirtualClockTest, FaceIsCentredInTheClientArea) {
  SetNow(QDateTime(QDate(2024, 5, 6), QTime(3, 0, 0)));
  MakeScreen(64, 32);
  auto* clock = AddArea<TLEDVirtualClock>(0, 0, 32, 16);
  clock->SetColor(clRed);
  QImage expected = Filled(32, 16, clBlack);
  QPainter(&expected).drawImage(8, 0, FromRows(kFaceAtThree));
  EXPECT_EQ(Rows(clock->BmpShow()), Rows(expected));
  EXPECT_EQ(clock->PageCount(), 1);
}

// 14:45 puts the hour hand at 14 x 30 + 45 div 2 = 442 degrees, the direction of 82 degrees. The
// tip itself is a line's end and stays dark; the dot before it lies on the hand.
TEST_F(VirtualClockTest, AfternoonHoursPointLikeMorningOnes) {
  constexpr int size = 101, r = 48, c = 50;
  const QImage afternoon = DrawAnalogClock(size, clLime, QTime(14, 45, 0));
  EXPECT_EQ(afternoon, DrawAnalogClock(size, clLime, QTime(2, 45, 0)));
  const QPoint tip = Tip(c, 0.6 * r, 82);
  EXPECT_EQ(tip, QPoint(79, 46));
  EXPECT_EQ(At(afternoon, tip.x() - 1, tip.y()), clLime);
  EXPECT_EQ(At(afternoon, tip.x() - 1, c), clBlack) << "not towards 3 o'clock";
}

// Faces too small for a dial stay black and nothing reaches past the bitmap.
TEST_F(VirtualClockTest, SmallFacesAndEmptyAreasDrawNothingOutside) {
  for (int size = 0; size <= 6; ++size) {
    SCOPED_TRACE(size);
    const QImage face = DrawAnalogClock(size, clWhite, QTime(10, 10, 10));
    const int n = std::max(1, size % 2 == 0 ? size + 1 : size);
    EXPECT_EQ(face.size(), QSize(n, n));
    EXPECT_EQ(HasLit(face), n >= 5);
  }
  MakeScreen(64, 32);
  for (QSize client : {QSize(0, 16), QSize(16, 0), QSize(3, 40)}) {
    auto* clock = AddArea<TLEDVirtualClock>(0, 0, client.width(), client.height());
    clock->SetColor(clWhite);
    EXPECT_FALSE(HasLit(clock->BmpShow()));
  }
}

TEST_F(VirtualClockTest, TimerRedrawsEverySecondFromCreationThenOnlyInPreview) {
  MakeScreen(64, 32);
  auto* clock = AddArea<TLEDVirtualClock>(0, 0, 32, 32);
  clock->SetColor(clYellow);
  EXPECT_TRUE(clock->Timer().isActive());
  EXPECT_EQ(clock->Timer().interval(), 1000);
  const QImage before = clock->BmpShow();
  SetNow(FNow.addSecs(15));
  Tick(clock->Timer());
  EXPECT_NE(clock->BmpShow(), before) << "the second hand moved";
  EXPECT_EQ(ColoursOf(clock->BmpShow()), (std::set<TColor>{clBlack, clYellow}));
  FScreen->SetIsPreview(true);
  EXPECT_TRUE(clock->Timer().isActive());
  FScreen->SetIsPreview(false);
  EXPECT_FALSE(clock->Timer().isActive());
}
