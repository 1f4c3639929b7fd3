/*
 * Drives a TRzLabel inside a test window through its setters and checks what follows: the stored
 * angle and rotation, the size the label gives itself, the edge it keeps and the colours it shows.
 * The size tests measure a plain label first and expect each setting to add an exact number of
 * pixels to it. The curved-text tests turn auto-sizing off, render the label and count coloured
 * pixels, so they depend on a white ground and black text. Blinking is stepped through
 * TTimer::Advance, and the last test only saves a picture.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <functional>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/widgets/label.h"
#include "platform/base/timer.h"

namespace tavrino::rz {
namespace {

using test::PixelAt;

// Window is the parent of Label and deletes it, so the raw pointer needs no cleanup. The fixed
// font and caption give the tests a common starting size.
class LabelTest : public ::testing::Test {
 protected:
  LabelTest() {
    Label = new TRzLabel(&Window);
    Label->move(100, 20);
    Label->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    Label->SetCaption(QStringLiteral("Brightness"));
  }
  QSize Size() const { return Label->size(); }

  test::ControlWindow Window;
  TRzLabel* Label;
};

TEST_F(LabelTest, AnglesAreKeptWithinOneTurn) {
  // Whole turns are added or taken off until the angle lies in 0 to 359: 450 - 360 = 90, and -450
  // + 2 * 360 = 270.
  const struct {
    int Set, Stored;
  } cases[] = {{-90, 270}, {450, 90}, {-450, 270}, {720, 0}, {359, 359}, {-1, 359}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Set);
    // Starts each case from another angle. The last two cases both expect 359, so without this an
    // ignored SetAngle(-1) would still pass.
    Label->SetAngle(1);
    Label->SetAngle(c.Set);
    EXPECT_EQ(Label->Angle(), c.Stored);
  }
}

TEST_F(LabelTest, RotationFollowsTheAngle) {
  EXPECT_EQ(Label->Rotation(), roNone);
  // An angle alone is enough to leave roNone; no call to SetRotation is needed.
  Label->SetAngle(45);
  EXPECT_EQ(Label->Rotation(), roFlat);
  Label->SetCenterPoint(cpLowerLeft);
  Label->SetRotation(roCurve);  // keeps angle and centre
  EXPECT_EQ(Label->Angle(), 45);
  EXPECT_EQ(Label->CenterPoint(), cpLowerLeft);
  // Unlike the change to roCurve, going back to roFlat resets both the angle and the centre point.
  Label->SetRotation(roFlat);
  EXPECT_EQ(Label->Angle(), 0);
  EXPECT_EQ(Label->CenterPoint(), cpCenter);
  Label->SetAngle(30);
  Label->SetRotation(roNone);
  EXPECT_EQ(Label->Angle(), 0);
  // Condensing the caption turns auto-sizing off by itself.
  Label->SetCondenseCaption(ccAtEnd);
  EXPECT_FALSE(Label->AutoSize());
}

TEST_F(LabelTest, AutoSizeCountsTurnShadowAndFrame) {
  const QSize plain = Size();
  // If the label were as tall as it is wide, the transposed sizes below would equal the plain one
  // and prove nothing.
  ASSERT_GT(plain.width(), plain.height());
  Label->SetAngle(90);
  EXPECT_EQ(Size(), plain.transposed());
  Label->SetAngle(270);
  EXPECT_EQ(Size(), plain.transposed());
  Label->SetAngle(180);
  EXPECT_EQ(Size(), plain);
  Label->SetRotation(roNone);

  Label->SetTextStyle(tsShadow);
  EXPECT_EQ(Size(), plain + QSize(2, 2));
  Label->SetTextStyle(tsNormal);
  // A shadow depth set while the style is tsNormal must add nothing: the sums below have no term
  // for it.
  Label->SetShadowDepth(2);

  // Outer and inner borders, the band and the margin, on the sides that carry them.
  Label->SetTextMargin(4);
  Label->SetBorderOuter(fsFlat);
  Label->SetBorderInner(fsLowered);
  Label->SetBorderWidth(3);
  // Each side takes 1 (flat) + 2 (lowered) + 3 (band) + 4 (margin) = 10, so both width and height
  // grow by 20.
  EXPECT_EQ(Size(), plain + QSize(2 * (1 + 2 + 3 + 4), 2 * (1 + 2 + 3 + 4)));
  // Each direction now has one bordered side, so the 1 + 2 counts once: 3 + 6 + 8 = 17 more than
  // plain.
  Label->SetBorderSides(SideBit(sdLeft) | SideBit(sdTop));
  // The band keeps the text off every side (where it is drawn or not), as the margin does.
  EXPECT_EQ(Size(), plain + QSize(1 + 2 + 2 * 3 + 8, 1 + 2 + 2 * 3 + 8));
}

// Exposes the text area that painting keeps inside the frame and the margin.
class ProbeLabel : public TRzLabel {
 public:
  using TRzLabel::TRzLabel;
  // RemoveFrameExtent shrinks the rectangle in place; the margin is then taken off both sides.
  QSize TextArea() const {
    TRect r{0, 0, width(), height()};
    RemoveFrameExtent(r, true);
    return QSize(r.Width() - 2 * TextMargin(), r.Height() - 2 * TextMargin());
  }
};

// An auto-sized label leaves its text exactly the room the text needs, whichever setting came last and
// whichever sides carry the frame; a label that is too small cuts its caption.
TEST(LabelAutoSize, TextAreaFitsTheCaptionWhateverCameLast) {
  test::ControlWindow window;
  ProbeLabel probe(&window);
  probe.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  probe.SetCaption(QStringLiteral("Brightness"));
  const QSize text = probe.TextArea();
  // Declared outside the loop so that it outlives the label that is attached to it.
  TRzFrameController controller;
  controller.SetFrameStyle(fsFlat);
  controller.SetFrameVisible(true);
  // The order of calls differs on purpose: one band case sets the width before the sides, the
  // other the sides before the width.
  const struct {
    const char* Name;
    std::function<void(ProbeLabel&)> Set;
    QSize Shadow;  // what a drop shadow adds beside the text (none when empty)
  } cases[] = {
      {"margin", [](ProbeLabel& l) { l.SetTextMargin(4); }, {}},
      {"drop shadow", [](ProbeLabel& l) { l.SetTextStyle(tsShadow); }, {2, 2}},
      {"deeper shadow", [](ProbeLabel& l) { l.SetTextStyle(tsShadow); l.SetShadowDepth(6); }, {6, 6}},
      {"band on two sides",
       [](ProbeLabel& l) { l.SetBorderWidth(3); l.SetBorderSides(SideBit(sdLeft) | SideBit(sdTop)); }, {}},
      {"band on no side", [](ProbeLabel& l) { l.SetBorderSides(0); l.SetBorderWidth(2); }, {}},
      {"frame from a controller", [&](ProbeLabel& l) { l.SetFrameController(&controller); }, {}},
      {"turned, then straight again",
       [](ProbeLabel& l) { l.SetTextStyle(tsShadow); l.SetAngle(90); l.SetRotation(roNone); }, {2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new label for each case, so no setting carries over. It is destroyed before its parent
    // window, which therefore never deletes it.
    ProbeLabel label(&window);
    label.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    label.SetCaption(probe.Caption());
    c.Set(label);
    // A default QSize is -1 by -1 and not valid; adding it would shorten the expected size by a
    // pixel each way.
    EXPECT_EQ(label.TextArea(), c.Shadow.isValid() ? text + c.Shadow : text);
  }
}

TEST_F(LabelTest, RightAlignedAutoSizeKeepsItsRightEdge) {
  Label->SetAlignment(taRightJustify);
  // The longer caption has to grow to the left: x falls by as much as the width rises.
  const int right = Label->x() + Label->width();
  Label->SetCaption(QStringLiteral("Brightness of the screen"));
  EXPECT_EQ(Label->x() + Label->width(), right);
  Label->SetAlignment(taLeftJustify);
  // Read after the alignment changes, so only the move caused by the new caption is checked.
  const int left = Label->x();
  Label->SetCaption(QStringLiteral("Brightness"));
  EXPECT_EQ(Label->x(), left);
}

// A curved label too small for an arc (its x radius 0 or less) draws no text at all.
TEST_F(LabelTest, CurvedTextNeedsRoomForItsArc) {
  Label->SetAutoSize(false);
  Label->setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
  Label->SetColor(clWhite);
  // The border must match the ground, or its pixels would count as ink below.
  Label->SetBorderColor(clWhite);
  Label->SetFontColor(clBlack);
  Label->SetRotation(roCurve);
  Label->SetBorderWidth(1);
  Label->SetCaption(QStringLiteral("WWW"));
  Window.Show();
  for (int width : {4, 3}) {
    SCOPED_TRACE(width);
    Label->resize(width, 60);
    const QImage image = test::Render(*Label);
    int ink = 0;
    // Anything not white counts here, even a smoothed grey edge; the roomy case below counts pure
    // black only.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ink += PixelAt(image, x, y) != clWhite;
    EXPECT_EQ(ink, 0);
  }
  // With room, the characters stand on the arc.
  Label->resize(120, 120);
  const QImage image = test::Render(*Label);
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += PixelAt(image, x, y) == clBlack;
  EXPECT_GT(ink, 20);
}

// Angle 0 is the top of the arc and the text runs clockwise from there: a "T" set at the top stands
// upright (its bar above its stem), one set at the bottom (180) stands on its head.
TEST_F(LabelTest, CurvedTextIsUprightAtTheTopOfItsArc) {
  Label->SetAutoSize(false);
  Label->setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
  Label->SetColor(clWhite);
  Label->SetFontColor(clBlack);
  Label->SetRotation(roCurve);
  Label->SetCaption(QStringLiteral("T"));
  Label->resize(120, 120);
  Window.Show();
  for (const int angle : {0, 180}) {
    SCOPED_TRACE(angle);
    Label->SetAngle(angle);
    const QImage image = test::Render(*Label);
    int top = -1, bottom = -1, widestRow = -1, widest = 0;
    for (int y = 0; y < image.height(); ++y) {
      int ink = 0;
      for (int x = 0; x < image.width(); ++x) ink += PixelAt(image, x, y) == clBlack;
      if (ink == 0) continue;
      if (top < 0) top = y;
      bottom = y;
      // Of equally wide rows the first wins, so for a bar several rows thick this is its upper
      // row. The 3 rows of slack below allow for that when the "T" stands on its head.
      if (ink > widest) widest = ink, widestRow = y;
    }
    // Still -1 if no black pixel was found, which would make the position checks meaningless.
    ASSERT_GE(top, 0);
    if (angle == 0) {
      EXPECT_LT(bottom, image.height() / 2) << "set in the upper half";
      EXPECT_LE(widestRow, top + 3) << "the bar is on top";
    } else {
      EXPECT_GT(top, image.height() / 2) << "set in the lower half";
      EXPECT_GE(widestRow, bottom - 3) << "the bar is at the bottom";
    }
  }
}

TEST_F(LabelTest, BlinkingAndFlyByColours) {
  Label->SetFontColor(clBlack);
  Label->SetBlinkColor(clRed);
  Label->SetBlinking(true);
  // Two labels set blinking separately must still change phase together.
  auto* other = new TRzLabel(&Window);
  other->SetFontColor(clBlack);
  other->SetBlinkColor(clBlue);
  other->SetBlinking(true);
  Window.Show();
  TTimer::Advance(1000);  // a normal phase, then the blink phase
  EXPECT_EQ(Label->BlinkState(), bsOn);
  EXPECT_EQ(other->BlinkState(), bsOn);
  TTimer::Advance(500);
  EXPECT_EQ(Label->BlinkState(), bsOff);
  EXPECT_EQ(other->BlinkState(), bsOff);
  // Back in the blink phase, so that stopping has a bsOn state to end.
  TTimer::Advance(500);
  Label->SetBlinking(false);
  EXPECT_EQ(Label->BlinkState(), bsOff);

  Label->SetFlyByEnabled(true);
  Label->SetFlyByColor(clGreen);
  test::Hover(*Label, true);
  EXPECT_EQ(Label->FontColor(), clGreen);
  test::Hover(*Label, false);
  EXPECT_EQ(Label->FontColor(), clBlack);
}

TEST_F(LabelTest, LooksSavedForReview) {
  Window.resize(720, 130);
  const struct {
    const char* Caption;
    std::function<void(TRzLabel&)> SetUp;
  } looks[] = {
      {"Raised", [](TRzLabel& l) { l.SetTextStyle(tsRaised); }},
      {"Recessed", [](TRzLabel& l) { l.SetTextStyle(tsRecessed); }},
      {"Shadow", [](TRzLabel& l) { l.SetTextStyle(tsShadow); }},
      {"Turned 45", [](TRzLabel& l) { l.SetAngle(45); }},
      {"Turned 90", [](TRzLabel& l) { l.SetAngle(90); }},
      {"Framed",
       [](TRzLabel& l) {
         l.SetTextMargin(3);
         l.SetBorderOuter(fsFlat);
         l.SetBorderInner(fsLowered);
         l.SetBorderWidth(2);
         l.SetBorderColor(0x0080FFFF);
       }},
      {"Condensed caption text",
       [](TRzLabel& l) {
         l.SetCondenseCaption(ccAtEnd);
         // The size must come after SetCondenseCaption, which has turned auto-sizing off.
         l.resize(70, 17);
       }},
      {"Around the centre",
       [](TRzLabel& l) {
         l.SetAutoSize(false);
         l.resize(110, 110);
         l.SetRotation(roCurve);
         l.SetAngle(300);
       }},
  };
  // The fixture's own label would otherwise show among the looks.
  Label->hide();
  int x = 5;
  for (const auto& look : looks) {
    auto* l = new TRzLabel(&Window);
    l->move(x, 10);
    l->SetCaption(QString::fromLatin1(look.Caption));
    look.SetUp(*l);
    // The width is read after SetUp, which may change it; the next label starts 8 pixels past this
    // one.
    x += l->width() + 8;
  }
  Window.Show();
  test::SavePicture(Window, QStringLiteral("labels.png"));
}

}  // namespace
}  // namespace tavrino::rz
