/*
 * Exercises the panel, group box and spacer controls through their public setters and compares the
 * outcome as rectangles, as pixels or as keyboard focus. Layout tests set borders, captions or
 * sizes and then read the geometry that aligned children got. Drawing tests render the control
 * into a QImage and probe single pixels or compare the whole picture. Where text is involved, the
 * expected values are built from heights measured with a canvas, so they follow the fonts of the
 * machine. Tests that need real paint events or focus put the controls into a FocusWindow. No
 * state passes from one test to the next, but within a test the controls are often reused, so the
 * order of the setters matters.
 */
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QPainter>
#include <memory>

#include "../base/focuswindow.h"
#include "../base/widgetimage.h"
#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/framecontroller.h"
#include "controls/base/texthelpers.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/spacer.h"
#include "platform/graphics/canvas.h"

#include <QLineEdit>
#include <QTest>

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::PixelAt;
using tavrino::test::Render;

namespace {

// Status and popup borders are as thick as the bevel width, while the other styles have a fixed
// thickness whatever the bevel is, as groove with bevel 3 still takes 2. In the last case raised
// takes 2 and status takes the bevel of 2, so left and bottom move in by 4 (0 to 4, 60 to 56),
// while top and right, which are not drawn, stay at 0 and 100.
TEST(Panel, BordersTakeTheirStyleWidthOnTheSidesDrawn) {
  const struct {
    const char* Name;
    TFrameStyleEx Outer, Inner;
    int BevelWidth;
    TSides Sides;
    TRect Client;
  } cases[] = {
      {"none", fsNone, fsNone, 1, sdAllSides, {0, 0, 100, 60}},
      {"flat", fsFlat, fsNone, 1, sdAllSides, {1, 1, 99, 59}},
      {"flat on top only", fsFlat, fsNone, 1, SideBit(sdTop), {0, 1, 100, 60}},
      {"status takes the bevel width", fsStatus, fsNone, 3, sdAllSides, {3, 3, 97, 57}},
      {"popup takes the bevel width", fsPopup, fsNone, 4, sdAllSides, {4, 4, 96, 56}},
      {"groove", fsGroove, fsNone, 3, sdAllSides, {2, 2, 98, 58}},
      {"bump", fsBump, fsNone, 1, sdAllSides, {2, 2, 98, 58}},
      {"lowered", fsLowered, fsNone, 1, sdAllSides, {2, 2, 98, 58}},
      {"button down", fsButtonDown, fsNone, 1, sdAllSides, {2, 2, 98, 58}},
      {"raised", fsRaised, fsNone, 1, sdAllSides, {2, 2, 98, 58}},
      {"button up", fsButtonUp, fsNone, 1, sdAllSides, {2, 2, 98, 58}},
      {"flat bold", fsFlatBold, fsNone, 1, sdAllSides, {2, 2, 98, 58}},
      {"flat rounded", fsFlatRounded, fsNone, 1, sdAllSides, {2, 2, 98, 58}},
      {"outer and inner add up", fsRaised, fsStatus, 2, SideBit(sdLeft) | SideBit(sdBottom), {4, 0, 100, 56}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRzPanel panel;
    panel.resize(100, 60);
    panel.SetBorderOuter(c.Outer);
    panel.SetBorderInner(c.Inner);
    panel.SetBevelWidth(c.BevelWidth);
    panel.SetBorderSides(c.Sides);
    panel.SetBorderWidth(5);  // not part of the client rectangle, only of the children's area
    EXPECT_EQ(panel.GetClientRect(), c.Client);
    TRect withWidth{0, 0, 100, 60};
    // Passing true takes the border width off as well, and on all four sides, even those without a
    // drawn border: the last case gives {9, 5, 95, 51}.
    panel.AdjustRectForBorders(withWidth, true);
    EXPECT_EQ(withWidth, c.Client.Inflated(-5, -5));
  }
}

TEST(Panel, ChildrenAlignInsideBordersAndBorderWidth) {
  TRzPanel panel;
  panel.resize(120, 80);
  panel.SetBorderOuter(fsLowered);
  panel.SetBorderWidth(3);
  // Both children are declared after their parent and so are destroyed first and leave its child
  // list. Declared the other way round, the parent would delete objects that live on the stack.
  TRzPanel top(&panel), client(&panel);
  top.resize(10, 20);
  top.SetAlign(alTop);
  client.SetAlign(alClient);
  // Lowered takes 2 and the border width 3, so children start at 5 and have 120 - 10 = 110 pixels
  // of width. The top panel keeps its height of 20 and the client panel gets the rest, 80 - 10 -
  // 20 = 50.
  EXPECT_EQ(top.geometry(), QRect(5, 5, 110, 20));
  EXPECT_EQ(client.geometry(), QRect(5, 25, 110, 50));
  // A border change realigns at once.
  panel.SetBorderOuter(fsFlat);
  // Flat takes 1 instead of 2, so the inset is 1 + 3 = 4 and the width 120 - 8 = 112, without a
  // call to Realign.
  EXPECT_EQ(top.geometry(), QRect(4, 4, 112, 20));
  panel.show();  // a hidden widget hears of its new size only when shown
  panel.resize(200, 80);
  EXPECT_EQ(client.geometry(), QRect(4, 24, 192, 52));
}

// Changing the size of a bottom or right aligned panel must move its origin, so that the edge it
// is aligned to stays put. The bottom edge is at 100 + 30 = 130, so height 40 gives top 90. The
// right edge is at 10 + 50 = 60, so width 70 gives left -10.
TEST(Panel, BoundsKeepTheAlignedEdge) {
  TRzPanel panel;
  panel.setGeometry(10, 100, 50, 30);
  panel.SetAlign(alBottom);
  panel.SetHeight(40);
  EXPECT_EQ(panel.geometry(), QRect(10, 90, 50, 40));
  panel.SetAlign(alRight);
  panel.SetWidth(70);
  EXPECT_EQ(panel.geometry(), QRect(-10, 90, 70, 40));
}

// Disabling the panel disables its children too, so the panel has to remember which of them were
// already disabled on their own and leave just those disabled when it is enabled again.
TEST(Panel, ReEnablingKeepsChildrenThatWereDisabledBefore) {
  TRzPanel panel;
  auto* a = new QWidget(&panel);
  auto* b = new QWidget(&panel);
  b->setEnabled(false);
  panel.setEnabled(false);
  EXPECT_FALSE(a->isEnabled());
  auto* added = new QWidget(&panel);  // arrives while the panel is disabled
  panel.setEnabled(true);
  EXPECT_TRUE(a->isEnabled());
  EXPECT_FALSE(b->isEnabled());
  // This child was not there when the panel was disabled, so it counts as one that was enabled.
  EXPECT_TRUE(added->isEnabled());
  // A second round records again.
  a->setEnabled(false);
  panel.setEnabled(false);
  panel.setEnabled(true);
  EXPECT_FALSE(a->isEnabled());
  EXPECT_FALSE(b->isEnabled());
}

TEST(Panel, ResizeRepaintsOnlyTheBorderStripsWithoutFullRepaint) {
  TRzPanel panel;
  panel.resize(100, 50);
  panel.SetBorderOuter(fsRaised);
  panel.SetBorderInner(fsFlat);
  panel.SetBorderWidth(2);
  EXPECT_EQ(panel.ResizeInvalidation({120, 50}), QRegion(0, 0, 120, 50));  // FullRepaint
  panel.SetFullRepaint(false);
  // Inner right edge 100 - 2 - 2 - 1 = 95, less the content offset 1.
  EXPECT_EQ(panel.ResizeInvalidation({120, 50}), QRegion(94, 0, 6, 50));
  // The same sum on the height: 50 - 2 - 2 - 1 = 45, less 1 gives 44, and 6 rows reach the old
  // bottom edge at 50. The rows gained below that edge are not part of the region.
  EXPECT_EQ(panel.ResizeInvalidation({100, 70}), QRegion(0, 44, 100, 6));
  panel.SetCaption(QStringLiteral("x"));
  // With a caption the whole new area is invalid again although FullRepaint is off, since the
  // place of the text depends on the size.
  EXPECT_EQ(panel.ResizeInvalidation({120, 50}), QRegion(0, 0, 120, 50));
}

// Shrinking exposes nothing, so without a full repaint the right and bottom borders are drawn again where
// the smaller panel now has them.
struct PaintRecordingPanel : TRzPanel {
  using TRzPanel::TRzPanel;
  // Grows with every paint event until the test clears it.
  QRegion Painted;
  void paintEvent(QPaintEvent* event) override {
    Painted += event->region();
    TRzPanel::paintEvent(event);
  }
};

TEST(Panel, ShrinkingRepaintsTheBordersWhereTheyNowAre) {
  test::FocusWindow window;
  // Painting runs from the window's update request.
  const auto settle = [] {
    QCoreApplication::processEvents();
    // The second pass picks up events that handling the first batch may have posted.
    QCoreApplication::processEvents();
  };
  auto* panel = new PaintRecordingPanel(&window);
  panel->SetFullRepaint(false);
  panel->setGeometry(0, 0, 120, 50);  // raised border, 2 pixels
  panel->show();
  settle();
  // The strip from the inner right edge less 1 at the new size (100 - 2 - 1) and at the old size.
  EXPECT_EQ(panel->ResizeInvalidation({100, 50}), QRegion(117, 0, 3, 50) + QRegion(97, 0, 3, 50));
  // For the height the strips start at 50 - 2 - 1 = 47 for the old size and 40 - 2 - 1 = 37 for
  // the new one, each 3 rows high.
  EXPECT_EQ(panel->ResizeInvalidation({120, 40}), QRegion(0, 47, 120, 3) + QRegion(0, 37, 120, 3));

  const struct {
    QSize Size;
    QPoint Border;  // a pixel of the border at the new size
  } cases[] = {{{100, 50}, {98, 10}}, {{100, 40}, {10, 38}}, {{90, 30}, {88, 28}}};
  // The panel is not set back between cases, so each one shrinks from the size before it: 120x50,
  // 100x50, 100x40, 90x30.
  for (const auto& c : cases) {
    // Clearing comes before the resize, or paints from earlier sizes could satisfy the check.
    panel->Painted = QRegion();
    panel->resize(c.Size);
    settle();
    EXPECT_TRUE(panel->Painted.contains(c.Border)) << c.Size.width() << "x" << c.Size.height();
  }
}

// The caption is where DrawText puts it in the rectangle the vertical alignment gives.
TEST(Panel, CaptionSitsByItsVerticalAlignment) {
  const struct {
    const char* Name;
    TAlignmentVertical Align;
    int Height;
  } cases[] = {{"top", avTop, 60}, {"center", avCenter, 60}, {"bottom", avBottom, 60},
               {"bottom, never above the inner top", avBottom, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRzPanel panel;
    panel.resize(80, c.Height);
    panel.SetBorderOuter(fsNone);
    panel.SetAlignment(taLeftJustify);
    panel.SetAlignmentVertical(c.Align);
    panel.SetCaption(QStringLiteral("Ag"));
    const QImage shown = Render(panel);

    QImage expected(panel.size(), QImage::Format_RGB32);
    expected.fill(ToQRgb(clBtnFace));
    {
      // The painter lives only in this block, so it has finished with the image before the
      // comparison.
      QPainter p(&expected);
      TCanvas canvas(&p);
      canvas.Font = ControlCanvasFont(&panel);
      canvas.Brush.Style = bsClear;
      TRect measure{0, 0, 80, c.Height};
      const uint32_t flags = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_VCENTER;
      // DT_CALCRECT makes this call measure the text instead of drawing it. It works on a
      // rectangle of its own, so that r below starts from the full panel height.
      const int h = DrawCanvasText(canvas, QStringLiteral("Ag"), measure, flags | DT_CALCRECT);
      TRect r{0, 0, 80, c.Height};
      if (c.Align == avTop) r.Bottom = std::min(r.Bottom, h);
      if (c.Align == avCenter) {
        // With a text height of 16 in a panel 60 high, the top is (60 - 16) / 2 = 22 and the
        // bottom 38.
        r.Top = (c.Height - h) / 2;
        r.Bottom = std::min(r.Bottom, r.Top + h);
      }
      // Bottom alignment leaves one pixel free under the text: height 16 in 60 gives 60 - 16 - 1 =
      // 43. In the panel only 10 high the same sum gives -7, and the limit of 0 keeps the start of
      // the text visible.
      if (c.Align == avBottom) r.Top = std::max(0, c.Height - h - 1);
      DrawCanvasText(canvas, QStringLiteral("Ag"), r, flags);
    }
    EXPECT_EQ(shown, expected);
  }
}

TEST(Panel, GridDotsAndLines) {
  TRzPanel panel;
  panel.resize(20, 12);
  panel.SetBorderOuter(fsNone);
  panel.SetShowGrid(true);
  panel.SetGridColor(clRed);
  panel.SetGridSize(8, 5);
  // Renders anew on each call, so the result reflects the properties set since the last one.
  auto reds = [&panel] {
    std::set<std::pair<int, int>> out;
    const QImage image = Render(panel);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (PixelAt(image, x, y) == clRed) out.insert({x, y});
    return out;
  };
  // Dots sit on the last pixel of each 8 by 5 cell: x is 7 and 15, as 23 lies beyond the width of
  // 20, and y is 4 and 9, as 14 lies beyond the height of 12.
  EXPECT_EQ(reds(), (std::set<std::pair<int, int>>{{7, 4}, {15, 4}, {7, 9}, {15, 9}}));
  panel.SetGridXSize(0);  // no columns: no dots at all
  EXPECT_TRUE(reds().empty());
  panel.SetGridStyle(gsDottedLines);
  // Horizontal dotted lines only, every second pixel from one after the start.
  std::set<std::pair<int, int>> dotted;
  // The rows still come from the vertical grid size of 5, which the column size of 0 does not
  // affect.
  for (int y : {4, 9})
    for (int x = 1; x < 20; x += 2) dotted.insert({x, y});
  EXPECT_EQ(reds(), dotted);
}

TEST(Panel, FrameControllerSetsBordersAndColoursOnlyWhenItsFrameIsVisible) {
  TRzFrameController controller;
  controller.SetFrameStyle(fsFlatBold);
  controller.SetFrameColor(clRed);
  controller.SetColor(clYellow);
  TRzPanel panel;
  panel.SetFrameController(&controller);
  // The controller's frame is not visible yet, so attaching it leaves the panel's raised border
  // alone.
  EXPECT_EQ(panel.BorderOuter(), fsRaised);
  // Clears the one bit for the frame colour, so all other properties still reach the panel.
  panel.SetFrameControllerNotifications(fcpAllNotifications & ~(1u << fcpFrameColor));
  controller.SetFrameVisible(true);
  EXPECT_EQ(panel.BorderOuter(), fsFlatBold);
  EXPECT_EQ(panel.FlatColor(), clBtnShadow);  // not taken
  EXPECT_EQ(panel.FlatColorAdjustment(), 30);
  EXPECT_EQ(panel.Color(), clYellow);
  // Highlight and shadow are derived from the colour just taken over, not from the panel's former
  // one.
  EXPECT_EQ(panel.BorderHighlight(), LightenColor(clYellow, 100));
  EXPECT_EQ(panel.BorderShadow(), DarkenColor(clYellow, 50));
  // Passing null detaches the panel, and the controller must drop it from its list of controls.
  panel.SetFrameController(nullptr);
  EXPECT_EQ(controller.ControlCount(), 0);
}

// A frame the controller gives keeps aligned children off it, as the border setters do.
TEST(Panel, FrameFromAControllerRealignsTheChildren) {
  TRzFrameController controller;
  controller.SetFrameStyle(fsFlat);
  controller.SetFrameSides(SideBit(sdLeft) | SideBit(sdTop));
  controller.SetFrameVisible(true);
  TRzPanel panel;
  panel.resize(120, 80);
  panel.SetBorderOuter(fsNone);
  TRzPanel client(&panel);
  client.SetAlign(alClient);
  // The later checks only mean something if the child fills the whole panel at first, hence the
  // assert.
  ASSERT_EQ(client.geometry(), QRect(0, 0, 120, 80));
  panel.SetFrameController(&controller);
  // Flat takes 1 pixel on the left and top only, so the child moves to (1, 1) and its right and
  // bottom edges stay at 120 and 80. Lowered takes 2 on the same sides.
  EXPECT_EQ(client.geometry(), QRect(1, 1, 119, 79));
  controller.SetFrameStyle(fsLowered);
  EXPECT_EQ(client.geometry(), QRect(2, 2, 118, 78));
}

// The controller's colour is set as the Color setter sets it: children that take their parent's
// colour follow.
TEST(Panel, ControllerColourReachesChildrenThatTakeTheParentsColour) {
  TRzFrameController controller;
  controller.SetColor(clYellow);
  controller.SetFrameVisible(true);
  TRzPanel panel;
  auto* child = new TRzPanel(&panel);
  child->SetParentColor(true);
  panel.SetFrameController(&controller);
  EXPECT_EQ(panel.Color(), clYellow);
  EXPECT_EQ(child->Color(), clYellow);
  // The change travels two steps, from the controller to the panel and from there to the child.
  controller.SetColor(clAqua);
  EXPECT_EQ(child->Color(), clAqua);
}

TEST(GroupBox, ChildAreaLeavesRoomForTheCaptionByStyle) {
  TRzGroupBox box;
  box.resize(200, 105);
  box.SetCaption(QStringLiteral("Group"));
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(&box);
  const int h = canvas->TextHeight(QStringLiteral("Yy"));
  const struct {
    TRzGroupBoxStyle Style;
    // 0 lets the caption's text height decide, which puts the children at h + 8. Another value is
    // used as it stands, so 30 puts them at 30 whatever the font is.
    int BannerHeight;
    TRect Area;
  } cases[] = {
      {gsStandard, 0, {2, h - 0 + 2, 198, 103}}, {gsFlat, 0, {1, h + 1, 199, 104}},
      {gsCustom, 0, {2, h + 2, 198, 103}},       {gsTopLine, 0, {0, h, 200, 105}},
      {gsBanner, 0, {0, h + 8, 200, 105}},       {gsBanner, 30, {0, 30, 200, 105}},
      {gsUnderline, 0, {0, h + 4, 200, 105}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Style));
    box.SetGroupStyle(c.Style);
    // Set in every case because the box is reused, otherwise the 30 of one case would carry over
    // into the next.
    box.SetBannerHeight(c.BannerHeight);
    TRect r = box.GetClientRect();
    // Narrows the rectangle in place, so it has to be filled with the client rectangle first.
    box.AdjustClientRect(r);
    EXPECT_EQ(r, c.Area);
  }
}

// The custom style makes room for a caption only while there is one: setting or clearing it moves the children.
TEST(GroupBox, CustomStyleChildrenMoveWhenTheCaptionComesOrGoes) {
  TRzGroupBox box;
  box.SetGroupStyle(gsCustom);
  box.resize(200, 100);
  auto* child = new QWidget(&box);
  SetChildAlign(child, alClient);
  // Places the child once by hand to get a starting position. The caption changes below have to
  // move it without such a call.
  box.Realign();
  const int top = child->y();
  box.SetCaption(QStringLiteral("Caption"));
  const int h = TCanvas::CreateMeasuringCanvas()->TextHeight(QStringLiteral("Yy"));
  EXPECT_EQ(child->y(), top + h);
  box.SetCaption(QString());
  EXPECT_EQ(child->y(), top);
}

TEST(GroupBox, BannerIsTheCaptionHeightPlusSix) {
  TRzGroupBox box;
  box.resize(120, 80);
  box.SetGroupStyle(gsBanner);
  box.SetGradientColorStyle(gcsCustom);
  box.SetFlatColor(clRed);
  // An adjustment of 0 leaves the flat colour as set, so the outline can be compared with pure
  // red.
  box.SetFlatColorAdjustment(0);
  box.SetCaption(QStringLiteral("Banner"));
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = box.CaptionFont();
  const int cy = canvas->TextExtent(QStringLiteral("Banner")).height();
  const QImage image = Render(box);
  // The outline's bottom line runs one pixel in from each end, on the last row of the banner.
  EXPECT_EQ(PixelAt(image, 1, cy + 5), clRed);
  EXPECT_EQ(PixelAt(image, 118, cy + 5), clRed);
  EXPECT_EQ(PixelAt(image, 0, cy + 5), ColorToRGB(clBtnFace));
  // The first row under the banner: with a caption 13 pixels high the banner covers rows 0 to 18,
  // and row 19 shows the plain face colour.
  EXPECT_EQ(PixelAt(image, 60, cy + 6), ColorToRGB(clBtnFace));
  tavrino::test::SavePicture(box, QStringLiteral("groupbox-banner.png"));
}

// A transparent box paints no fill over the frame under its caption, so the frame leaves the caption's
// place out: the caption is not struck through.
TEST(GroupBox, TransparentBoxLeavesTheFrameOutUnderItsCaption) {
  const QString blank = QStringLiteral("      ");  // a caption that paints no pixel of its own
  auto canvas = TCanvas::CreateMeasuringCanvas();
  const struct {
    const char* Name;
    TRzGroupBoxStyle Style;
    int CaptionLeft;
  } cases[] = {{"flat", gsFlat, 8}, {"standard", gsStandard, 8}, {"top line", gsTopLine, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const bool transparent : {false, true}) {
      SCOPED_TRACE(transparent ? "transparent" : "opaque");
      TRzPanel host;
      host.resize(160, 110);
      host.SetBorderOuter(fsNone);
      // A colour unlike the box's own face colour, so a pixel tells whether the host shows
      // through.
      host.SetColor(clYellow);
      auto* box = new TRzGroupBox(&host);
      box->setGeometry(0, 0, 150, 100);
      box->SetGroupStyle(c.Style);
      box->SetBorderOuter(fsFlat);
      box->SetFlatColor(clRed);
      box->SetFlatColorAdjustment(0);
      box->SetCaption(blank);
      box->SetTransparent(transparent);
      canvas->Font = box->CaptionFont();
      // The row of the frame's top line, which runs through the middle of the caption: a text
      // height of 16 gives 16 / 2 - 1 = 7.
      const int y0 = canvas->TextHeight(QStringLiteral("Pp")) / 2 - 1;
      const int cx = canvas->TextExtent(blank).width();
      // The probe at half the caption's width needs some distance from both of its ends.
      ASSERT_GT(cx, 4);
      const QImage image = Render(host);
      EXPECT_EQ(PixelAt(image, c.CaptionLeft + cx / 2, y0), transparent ? clYellow : ColorToRGB(clBtnFace));
      EXPECT_EQ(PixelAt(image, c.CaptionLeft + cx + 10, y0), clRed);  // the frame goes on past the caption
    }
  }
  TRzPanel host;
  host.resize(160, 110);
  host.SetBorderOuter(fsNone);
  host.SetVisualStyle(vsGradient);
  auto* box = new TRzGroupBox(&host);
  box->setGeometry(5, 5, 150, 100);
  box->SetCaption(QStringLiteral("Transparent"));
  box->SetTransparent(true);
  tavrino::test::SavePicture(host, QStringLiteral("groupbox-transparent.png"));
}

TEST(GroupBox, CaptionFontFollowsTheFontUntilSetApart) {
  TRzGroupBox box;
  QFont f = box.font();
  f.setPixelSize(20);
  box.setFont(f);
  // The height is negative because it counts the pixel size of the font, so 20 pixels read as -20.
  EXPECT_EQ(box.CaptionFont().Height, -20);
  TCanvasFont own = box.CaptionFont();
  own.Height = -9;
  // From here on the caption has its own font, and the box's later change to 30 pixels must not
  // reach it.
  box.SetCaptionFont(own);
  f.setPixelSize(30);
  box.setFont(f);
  EXPECT_EQ(box.CaptionFont().Height, -9);
}

TEST(GroupBox, AcceleratorFocusesTheFirstChild) {
  test::FocusWindow window;
  auto* box = new TRzGroupBox(&window);
  box->SetCaption(QStringLiteral("&Port"));
  auto* label = new QWidget(box);  // takes no focus
  auto* first = new QLineEdit(box);
  auto* second = new QLineEdit(box);
  auto* outside = new QLineEdit(&window);
  for (QWidget* w : std::initializer_list<QWidget*>{box, label, first, second, outside}) w->show();
  outside->setFocus();
  // The key goes to an edit outside the box, so the accelerator has to work across the window and
  // not just within the box.
  QTest::keyClick(outside, Qt::Key_P, Qt::AltModifier);
  EXPECT_TRUE(first->hasFocus());
}

// The accelerator goes to the first control in the tab order that lies anywhere inside the box, also
// inside a panel of the box, as a window's first control is chosen.
TEST(GroupBox, AcceleratorFocusesTheFirstControlInTabOrderInside) {
  test::FocusWindow window;
  auto* box = new TRzGroupBox(&window);
  box->SetCaption(QStringLiteral("&Line"));
  auto* inner = new TRzPanel(box);
  auto* late = new QLineEdit(inner);
  auto* early = new QLineEdit(inner);
  auto* outside = new QLineEdit(&window);
  for (QWidget* w : std::initializer_list<QWidget*>{box, inner, late, early, outside}) w->show();
  // Without this call the tab order follows creation and late would come first. Turning it round
  // shows that the box goes by tab order and not by its list of children.
  QWidget::setTabOrder(early, late);
  outside->setFocus();
  QTest::keyClick(outside, Qt::Key_L, Qt::AltModifier);
  EXPECT_TRUE(early->hasFocus());
}

TEST(Spacer, GrooveFollowsTheShape) {
  TRzSpacer spacer;
  spacer.SetGrooved(true);
  // The pixel positions below hold for this default size only. With a width of 8 the two lines of
  // the groove lie on the middle columns 3 and 4, shadow before highlight.
  ASSERT_EQ(spacer.size(), QSize(8, 25));
  QImage image = Render(spacer);
  for (int y = 1; y < 25; ++y) {
    EXPECT_EQ(PixelAt(image, 3, y), ColorToRGB(clBtnShadow)) << y;
    EXPECT_EQ(PixelAt(image, 4, y), ColorToRGB(clBtnHighlight)) << y;
  }
  // The groove starts one pixel in, so the first row keeps the background.
  EXPECT_NE(PixelAt(image, 3, 0), ColorToRGB(clBtnShadow));
  // Changing the orientation swaps width and height, and the groove turns with them: it now runs
  // along rows 3 and 4, from x = 1 to the last column, 24.
  spacer.SetOrientation(orVertical);
  ASSERT_EQ(spacer.size(), QSize(25, 8));
  image = Render(spacer);
  EXPECT_EQ(PixelAt(image, 1, 3), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(image, 24, 4), ColorToRGB(clBtnHighlight));
  EXPECT_NE(PixelAt(image, 0, 3), ColorToRGB(clBtnShadow));
}

}  // namespace
