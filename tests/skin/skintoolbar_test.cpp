#include <gtest/gtest.h>

#include <QCursor>
#include <functional>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include "controls/base/imagelist.h"
#include "gallery.h"
#include "platform/base/timer.h"
#include "skin/controls/skinspeedbutton.h"
#include "skin/controls/skintoolbar.h"
#include "skin/data/skindata.h"
#include "skinfixtures.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

using test::PixelAt;
using test::Render;
using test::Rgb;

class SkinToolBar : public ::testing::Test {
 protected:
  void SetUp() override {
    TTimer::UseManualClock(true);
    Form.resize(400, 100);
    Bar = new TbsSkinToolBar(&Form);
    Bar->SetBounds(0, 0, 200, 25);
  }
  void TearDown() override { TTimer::UseManualClock(false); }

  // Children side by side from x 0, each W wide.
  std::vector<QWidget*> Row(int Count, int W) {
    std::vector<QWidget*> row;
    for (int i = 0; i < Count; ++i) {
      auto* w = new QWidget(Bar);
      w->setGeometry(i * W, 0, W, 20);
      row.push_back(w);
    }
    return row;
  }
  void Click(QWidget* W) {
    const QPoint p = W->mapTo(&Form, W->rect().center());
    QTest::mousePress(Form.windowHandle(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(Form.windowHandle(), Qt::LeftButton, {}, p);
  }
  QWidget* Arrow(int Index) {
    const QPoint p = Index == 0 ? QPoint(6, 12) : QPoint(Bar->width() - 6, 12);
    return Bar->childAt(p);
  }

  QWidget Form;
  TbsSkinToolBar* Bar = nullptr;
};

TEST_F(SkinToolBar, WithoutSkinItIsAPlainButtonFaceStrip) {
  EXPECT_EQ(Bar->BorderStyle(), bvNone);
  EXPECT_EQ(Bar->height(), 25);
  const QImage face = Render(Bar);
  for (QPoint p : {QPoint(0, 0), QPoint(199, 24), QPoint(100, 12)}) EXPECT_EQ(PixelAt(face, p.x(), p.y()), Rgb(clBtnFace));
  EXPECT_EQ(Bar->GetSkinClientRect(), (TRect{0, 0, 200, 25}));
}

TEST_F(SkinToolBar, ChildrenAreCentredVertically) {
  auto* plain = new QWidget(Bar);
  plain->setGeometry(40, 0, 30, 20);
  auto* button = new TbsSkinSpeedButton(Bar);
  button->SetBounds(0, 0, 32, 11);
  EXPECT_EQ(button->y(), 7);  // a skinned child centres itself whatever top it is given
  button->SetTop(0);
  EXPECT_EQ(button->y(), 7);
  Bar->SetBounds(0, 10, 200, 25);  // moving the bar centres the others
  EXPECT_EQ(plain->y(), 2);

  // Aligned children are the alignment's.
  auto* aligned = new QWidget(Bar);
  aligned->setGeometry(100, 0, 20, 20);
  rz::SetChildAlign(aligned, rz::alLeft);
  Bar->SetBounds(0, 0, 200, 25);
  EXPECT_EQ(aligned->geometry(), QRect(0, 0, 20, 25));
}

TEST_F(SkinToolBar, WithoutScrollingNoArrowsEverShow) {
  const std::vector<QWidget*> row = Row(10, 40);
  Form.show();
  Bar->SetBounds(0, 0, 200, 25);
  Bar->SetBounds(0, 0, 150, 25);
  EXPECT_FALSE(Bar->Buttons[0].Visible);
  EXPECT_EQ(Bar->ClientWidth(), 150);
  EXPECT_EQ(Arrow(0), row[0]);
  EXPECT_EQ(row[0]->x(), 0);
}

TEST_F(SkinToolBar, AnOverflowingRowGetsTwoArrowsThatScrollItWithinItsRange) {
  Bar->SetCanScroll(true);
  Bar->SetAlign(rz::alTop);  // an aligned bar takes its range after each change of bounds
  const std::vector<QWidget*> row = Row(6, 50);  // 300 wide, 100 more than the bar
  Form.show();
  QCursor::setPos(Form.mapToGlobal(QPoint(390, 90)));
  QTest::mouseMove(Form.windowHandle(), QPoint(390, 90));
  Bar->SetBounds(0, 0, 200, 25);
  ASSERT_TRUE(Bar->Buttons[0].Visible);
  ASSERT_TRUE(Bar->Buttons[1].Visible);
  EXPECT_EQ(Bar->ClientWidth(), 176);
  EXPECT_EQ(Bar->Buttons[0].R, (TRect{0, 0, 12, 25}));
  EXPECT_EQ(Bar->Buttons[1].R, (TRect{188, 0, 200, 25}));
  EXPECT_EQ(row[0]->x(), 12);  // the client area starts after the left arrow
  ASSERT_NE(Arrow(1), nullptr);
  EXPECT_EQ(PixelAt(Render(Bar), 0, 0), Rgb(clBtnShadow));  // an arrow at rest is a framed button face

  // One click on the right arrow scrolls by a page, at most to the end of the row.
  Click(Arrow(1));
  EXPECT_EQ(Bar->SPosition, 124);
  EXPECT_EQ(row[5]->x() + row[5]->width(), 12 + 176);
  Click(Arrow(1));
  EXPECT_EQ(Bar->SPosition, 124);

  // Holding the left arrow steps back every interval, and the timer stops at the start.
  Bar->SetScrollOffset(50);
  const QPoint left = Arrow(0)->mapTo(&Form, QPoint(6, 12));
  QTest::mousePress(Form.windowHandle(), Qt::LeftButton, {}, left);
  EXPECT_EQ(Bar->TimerMode, 1);
  TTimer::Advance(50);
  EXPECT_EQ(Bar->SPosition, 74);
  TTimer::Advance(150);
  EXPECT_EQ(Bar->SPosition, 0);
  EXPECT_EQ(Bar->TimerMode, 0);
  QTest::mouseRelease(Form.windowHandle(), Qt::LeftButton, {}, left);
  EXPECT_EQ(row[0]->x(), 12);

  // A bar wide enough for the row drops the arrows and the margin.
  Bar->SetBounds(0, 0, 350, 25);
  EXPECT_FALSE(Bar->Buttons[0].Visible);
  EXPECT_EQ(row[0]->x(), 0);
  EXPECT_EQ(Bar->ClientWidth(), 350);
}

// A bar that is not aligned takes its range from the bounds it is given, not from those it had.
TEST_F(SkinToolBar, AnUnalignedBarShowsOrDropsItsArrowsWithTheChangeThatNeedsIt) {
  Bar->SetCanScroll(true);
  const std::vector<QWidget*> row = Row(6, 50);
  Form.show();
  Bar->SetBounds(0, 0, 400, 25);
  EXPECT_FALSE(Bar->Buttons[0].Visible);
  Bar->SetBounds(0, 0, 200, 25);
  EXPECT_TRUE(Bar->Buttons[0].Visible);
  EXPECT_TRUE(Bar->Buttons[1].Visible);
  EXPECT_EQ(Bar->ClientWidth(), 176);
  EXPECT_EQ(Bar->SPage, 176);
  EXPECT_EQ(row[0]->x(), 12);
  Bar->ScrollStep(true);
  EXPECT_EQ(Bar->SPosition, 124);

  // Grown while scrolled: the row's end stays at the client's end.
  Bar->move(0, 10);
  Bar->resize(250, 25);
  EXPECT_EQ(Bar->SPosition, 74);
  EXPECT_EQ(row[5]->x() + row[5]->width(), 12 + 226);

  Bar->SetBounds(0, 0, 400, 25);
  EXPECT_FALSE(Bar->Buttons[0].Visible);
  EXPECT_EQ(Bar->SPosition, 0);
  EXPECT_EQ(row[0]->x(), 0);
}

// Children aligned to the left, as on the screen view's bar, follow the scroll position in their order.
TEST_F(SkinToolBar, LeftAlignedChildrenScrollInTheirOrder) {
  Bar->SetCanScroll(true);
  Bar->SetAlign(rz::alTop);
  const std::vector<QWidget*> row = Row(6, 50);
  for (QWidget* w : row) rz::SetChildAlign(w, rz::alLeft);
  Form.show();
  Bar->SetBounds(0, 0, 200, 25);
  ASSERT_TRUE(Bar->Buttons[0].Visible);
  const auto lefts = [&] {
    std::vector<int> x;
    for (QWidget* w : row) x.push_back(w->x());
    return x;
  };
  EXPECT_EQ(lefts(), (std::vector<int>{12, 62, 112, 162, 212, 262}));
  EXPECT_EQ(row[0]->geometry(), QRect(12, 1, 50, 23));  // between the skinless bar's top and bottom lines
  Bar->ScrollStep(true);
  EXPECT_EQ(lefts(), (std::vector<int>{-112, -62, -12, 38, 88, 138}));
  Bar->ScrollStep(false);
  EXPECT_EQ(lefts(), (std::vector<int>{12, 62, 112, 162, 212, 262}));
  Bar->ScrollStep(true);
  Bar->SetBounds(0, 0, 400, 25);
  EXPECT_FALSE(Bar->Buttons[0].Visible);
  EXPECT_EQ(lefts(), (std::vector<int>{0, 50, 100, 150, 200, 250}));
}

// Holding an arrow scrolls while the mouse stays on it; dragged off it, into the row or off the bar, the
// arrow cools down and the scrolling stops, as when the mouse moves there without a button.
TEST_F(SkinToolBar, AHeldArrowStopsScrollingWhenTheMouseIsDraggedOffIt) {
  Bar->SetCanScroll(true);
  Bar->SetAlign(rz::alTop);
  Bar->SetScrollOffset(10);
  Row(6, 50);
  Form.show();
  Bar->SetBounds(0, 0, 200, 25);
  ASSERT_TRUE(Bar->Buttons[1].Visible);
  for (const QPoint away : {QPoint(100, 12), QPoint(300, 80)}) {
    SCOPED_TRACE(away.x());
    const QPoint right(194, 12);
    QTest::mouseMove(Form.windowHandle(), right);
    QTest::mousePress(Form.windowHandle(), Qt::LeftButton, {}, right);
    const int start = Bar->SPosition;
    TTimer::Advance(50);
    EXPECT_EQ(Bar->SPosition, start + 10);
    QTest::mouseMove(Form.windowHandle(), away);
    EXPECT_FALSE(Bar->Buttons[1].MouseIn);
    EXPECT_EQ(Bar->TimerMode, 0);
    TTimer::Advance(200);
    EXPECT_EQ(Bar->SPosition, start + 10);
    QTest::mouseRelease(Form.windowHandle(), Qt::LeftButton, {}, away);
    EXPECT_EQ(Bar->SPosition, start + 10) << "released off the arrow: no step";
    EXPECT_FALSE(Bar->Buttons[1].Down);
  }
}

TEST_F(SkinToolBar, WithHotScrollRestingOnAnArrowScrollsUntilTheEndOrUntilTheMouseLeaves) {
  Bar->SetCanScroll(true);
  Bar->SetAlign(rz::alTop);
  Bar->SetScrollOffset(30);
  const std::vector<QWidget*> row = Row(6, 50);
  Form.show();
  QTest::mouseMove(Form.windowHandle(), QPoint(390, 90));
  Bar->SetBounds(0, 0, 200, 25);
  ASSERT_TRUE(Bar->Buttons[1].Visible);
  const QPoint right = Arrow(1)->mapTo(&Form, QPoint(6, 12));

  // Without HotScroll the arrow only lights up.
  QTest::mouseMove(Form.windowHandle(), right);
  EXPECT_TRUE(Bar->Buttons[1].MouseIn);
  EXPECT_EQ(Bar->TimerMode, 0);
  TTimer::Advance(500);
  EXPECT_EQ(Bar->SPosition, 0);
  QTest::mouseMove(Form.windowHandle(), QPoint(390, 90));
  EXPECT_FALSE(Bar->Buttons[1].MouseIn);

  Bar->HotScroll = true;
  QTest::mouseMove(Form.windowHandle(), right);
  EXPECT_EQ(Bar->TimerMode, 2);
  EXPECT_EQ(PixelAt(Render(Bar), 190, 12), 0xB59385) << "a hot arrow with HotScroll looks pressed";
  Bar->grab().save(tavrino::test::OutputPath(QStringLiteral("skintoolbar-hotscroll.png")));
  TTimer::Advance(50);
  EXPECT_EQ(Bar->SPosition, 30);
  TTimer::Advance(50);
  EXPECT_EQ(Bar->SPosition, 60);
  // Leaving the bar stops the scrolling where it is.
  QTest::mouseMove(Form.windowHandle(), QPoint(390, 90));
  EXPECT_EQ(Bar->TimerMode, 0);
  EXPECT_FALSE(Bar->Buttons[1].MouseIn);
  TTimer::Advance(500);
  EXPECT_EQ(Bar->SPosition, 60);
  // Resting on it again runs to the end of the range, where the timer stops.
  QTest::mouseMove(Form.windowHandle(), right);
  TTimer::Advance(1000);
  EXPECT_EQ(Bar->SPosition, 124);
  EXPECT_EQ(Bar->TimerMode, 0);
  EXPECT_EQ(row[5]->x() + row[5]->width(), 12 + 176);
}

TEST_F(SkinToolBar, ShowCaptionsReachesTheButtonsAndTakesItsWidthWhenBothAreSet) {
  std::vector<TbsSkinSpeedButton*> buttons;
  for (int i = 0; i < 2; ++i) {
    auto* b = new TbsSkinSpeedButton(Bar);
    b->SetCaption(QStringLiteral("Button %1").arg(i));
    b->SetShowCaption(false);
    b->setGeometry(i * 60, 0, 60, 24);
    buttons.push_back(b);
  }
  const struct {
    bool Auto;
    int With, Without;
    bool Show;
  } cases[] = {{false, 0, 0, true}, {true, 0, 0, true}, {true, 0, 0, false}, {true, 300, 0, true},
               {true, 300, 120, true}, {false, 300, 120, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Auto << " " << c.With << " " << c.Without << " " << c.Show);
    // From the other state, with nothing attached to the switch.
    Bar->AutoShowHideCaptions = false;
    Bar->WidthWithCaptions = Bar->WidthWithoutCaptions = 0;
    Bar->SetShowCaptions(!c.Show);
    for (TbsSkinSpeedButton* b : buttons) b->SetShowCaption(!c.Show);
    Bar->SetBounds(0, 0, 200, 25);
    Bar->AutoShowHideCaptions = c.Auto;
    Bar->WidthWithCaptions = c.With;
    Bar->WidthWithoutCaptions = c.Without;
    Bar->SetShowCaptions(c.Show);
    EXPECT_EQ(Bar->ShowCaptions(), c.Show);
    for (TbsSkinSpeedButton* b : buttons) EXPECT_EQ(b->ShowCaption(), c.Auto ? c.Show : !c.Show);
    EXPECT_EQ(Bar->width(), c.With && c.Without ? (c.Show ? c.With : c.Without) : 200);
  }
  Bar->grab().save(tavrino::test::OutputPath(QStringLiteral("skintoolbar-captions.png")));
}

// A child the program places while the arrows show stands in the client area, right of the left arrow, shown
// at once or later; when the arrows go it stands at the bar's left edge, not cut off left of it.
TEST_F(SkinToolBar, AChildPlacedWhileTheArrowsShowStandsRightOfTheLeftArrow) {
  Bar->SetCanScroll(true);
  const std::vector<QWidget*> row = Row(6, 50);
  Form.show();
  Bar->SetBounds(0, 0, 200, 25);
  ASSERT_TRUE(Bar->Buttons[0].Visible);
  auto* shown = new QWidget(Bar);
  shown->show();
  shown->setGeometry(0, 0, 20, 20);
  auto* later = new QWidget(Bar);
  later->setGeometry(30, 0, 20, 20);
  later->show();
  EXPECT_EQ(shown->x(), 12);
  EXPECT_EQ(later->x(), 42);
  EXPECT_EQ(row[0]->x(), 12);
  // Placed while hidden, and shown only after the arrows went.
  auto* last = new QWidget(Bar);
  last->setGeometry(60, 0, 20, 20);
  for (QWidget* w : row) w->hide();
  Bar->SetBounds(0, 0, 400, 25);
  ASSERT_FALSE(Bar->Buttons[0].Visible);
  last->show();
  EXPECT_EQ(shown->x(), 0);
  EXPECT_EQ(later->x(), 30);
  EXPECT_EQ(last->x(), 60);
  EXPECT_EQ(row[0]->x(), 0);
}

// Scrolling turned off on a scrolled bar brings the row back: what was scrolled out of sight is reachable.
TEST_F(SkinToolBar, TurningScrollingOffBringsTheRowBack) {
  Bar->SetCanScroll(true);
  const std::vector<QWidget*> row = Row(6, 50);
  Form.show();
  Bar->SetBounds(0, 0, 200, 25);
  Bar->ScrollStep(true);
  ASSERT_EQ(Bar->SPosition, 124);
  Bar->SetCanScroll(false);
  EXPECT_FALSE(Bar->Buttons[0].Visible);
  EXPECT_EQ(Bar->SPosition, 0);
  EXPECT_EQ(row[0]->x(), 0);
  EXPECT_EQ(row[5]->x(), 250);
  Bar->SetCanScroll(true);
  Bar->SetBounds(0, 0, 200, 25);
  EXPECT_EQ(row[0]->x(), 12);
}

TEST_F(SkinToolBar, OutOfRangeScrollSettingsAreIgnored) {
  Bar->SetScrollOffset(10);
  Bar->SetScrollOffset(-1);
  Bar->SetScrollTimerInterval(0);
  Bar->SetScrollTimerInterval(-5);
  EXPECT_EQ(Bar->ScrollOffset(), 10);
  EXPECT_EQ(Bar->ScrollTimerInterval(), 50);
}

class SampleSkinToolBar : public SkinToolBar {
 protected:
  void SetUp() override {
    SkinToolBar::SetUp();
    Skin.LoadFromFile(tavrino::test::DataPath(QStringLiteral("skin/sample/skin.ini")));
    ASSERT_FALSE(Skin.Empty);
  }
  const QImage& Controls() const { return Skin.FActivePictures[0]; }
  TbsSkinData Skin;
};

TEST_F(SampleSkinToolBar, TheArrowsAreTheResizeButtonAndTheButtonsTakeTheSkin) {
  auto* button = new TbsSkinSpeedButton(Bar);
  button->SetBounds(0, 0, 60, 20);
  Row(4, 60);
  Bar->SetCanScroll(true);
  Bar->SetSkinData(&Skin);
  EXPECT_EQ(button->SkinData(), &Skin);
  Bar->SetBounds(0, 0, 200, 25);
  ASSERT_TRUE(Bar->Buttons[0].Visible);
  ASSERT_NE(Bar->ButtonData, nullptr);
  EXPECT_EQ(Bar->ButtonData->IDName, QStringLiteral("resizebutton"));
  Form.show();

  const auto arrowOf = [&](int Index) {
    const QImage shot = Render(Bar);
    return shot.copy(Bar->Buttons[Index].R.ToQRect());
  };
  // At rest, hot and pressed: the record's own faces at the arrow's size, the arrow in the face's colour.
  const struct {
    const char* State;
    std::function<void()> Do;
    QPoint Face;
    QRgb Arrow;
  } states[] = {
      {"at rest", [] {}, {1, 65}, qRgb(0x60, 0x40, 0x20)},
      {"hot", [&] { Bar->ArrowMouseMove(1); }, {25, 65}, qRgb(0, 0x80, 0)},
      {"pressed", [&] { Bar->ArrowMouseDown(1); }, {49, 65}, qRgb(0, 0, 0xC0)},
  };
  QImage sheet(3 * 16, 25, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  for (size_t i = 0; i < std::size(states); ++i) {
    SCOPED_TRACE(states[i].State);
    states[i].Do();
    const QImage arrow = arrowOf(1);
    painter.drawImage(int(i) * 16, 0, arrow);
    EXPECT_EQ(arrow.pixel(1, 1), Controls().pixel(states[i].Face.x(), states[i].Face.y()));
    bool drawn = false;
    for (int y = 0; y < arrow.height(); ++y)
      for (int x = 0; x < arrow.width(); ++x) drawn |= arrow.pixel(x, y) == states[i].Arrow;
    EXPECT_TRUE(drawn);
  }
  painter.end();
  Bar->ArrowMouseUp(1, false);
  EXPECT_TRUE(sheet.save(tavrino::test::OutputPath(QStringLiteral("skintoolbar-arrows.png"))));
  EXPECT_TRUE(Render(Bar).save(tavrino::test::OutputPath(QStringLiteral("skintoolbar-skinned.png"))));
}

// A button record without corner points paints no face: the arrow stands on a fresh white bitmap, not
// on whatever memory the face bitmap was given.
TEST_F(SampleSkinToolBar, AnArrowWhoseRecordPaintsNoFaceStandsOnWhite) {
  auto* record =
      dynamic_cast<TbsDataSkinButtonControl*>(Skin.CtrlList[Skin.GetControlIndex(QStringLiteral("resizebutton"))].get());
  ASSERT_NE(record, nullptr);
  record->LTPoint = record->RTPoint = record->LBPoint = record->RBPoint = TPoint();
  Row(4, 60);
  Bar->SetCanScroll(true);
  Bar->SetSkinData(&Skin);
  Bar->SetBounds(0, 0, 200, 25);
  ASSERT_TRUE(Bar->Buttons[1].Visible);
  Form.show();
  const QImage arrow = Render(Bar).copy(Bar->Buttons[1].R.ToQRect());
  EXPECT_EQ(arrow.pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_EQ(arrow.pixel(arrow.width() - 2, arrow.height() - 2), qRgb(255, 255, 255));
}

TEST_F(SampleSkinToolBar, ASidewaysSkinFillsTheWholeBarWithItsMiddleWhileTheArrowsShow) {
  Bar->SetSkinDataName(QStringLiteral("resizetoolpanel"));
  Bar->SetSkinData(&Skin);
  Bar->SetBounds(0, 0, 200, 25);
  EXPECT_EQ(Bar->ResizeMode, 2);
  EXPECT_EQ(Bar->height(), 24);  // the record's height
  const auto background = [&] {
    QImage B(Bar->width(), Bar->height(), QImage::Format_RGB32);
    Bar->DrawSkinImage(B);
    return B;
  };
  // The record's left edge, its middle (the same at every x) and its right edge.
  const QRgb edge = Controls().pixel(48, 96), middle = Controls().pixel(48 + 20, 96), right = Controls().pixel(95, 96);
  ASSERT_NE(edge, middle);
  QImage B = background();
  EXPECT_EQ(B.pixel(0, 10), edge);
  EXPECT_EQ(B.pixel(100, 10), middle);
  EXPECT_EQ(B.pixel(199, 10), right);

  Bar->SetCanScroll(true);
  Row(4, 60);
  Bar->SetBounds(0, 0, 200, 24);
  ASSERT_TRUE(Bar->Buttons[0].Visible);
  B = background();
  for (int x : {0, 100, 199}) EXPECT_EQ(B.pixel(x, 10), middle) << x;
  Form.show();
  EXPECT_TRUE(Render(Bar).save(tavrino::test::OutputPath(QStringLiteral("skintoolbar-sideways.png"))));
}

TEST_F(SkinToolBar, TheScreenViewsZoomBarAtRestHotAndPressed) {
  QWidget form;
  form.resize(300, 80);
  const auto images = gallery::CreateZoomImages();
  TbsSkinToolBar* bar = gallery::CreateScreenControlBar(&form, images.get());
  bar->SetBounds(0, 56, 300, 24);
  form.show();
  QTest::mouseMove(form.windowHandle(), QPoint(290, 10));
  auto* zoomIn = bar->findChild<TbsSkinSpeedButton*>(QStringLiteral("btnZoomIn"));
  ASSERT_NE(zoomIn, nullptr);
  EXPECT_EQ(zoomIn->geometry(), QRect(136, 0, 32, 24));  // previous, page text, next, original, zoom in
  EXPECT_TRUE(zoomIn->Flat());
  EXPECT_EQ(zoomIn->Hint(), QStringLiteral("放大"));
  int clicks = 0;
  zoomIn->OnClick = [&](QObject*) { ++clicks; };

  const QPoint centre = zoomIn->mapTo(&form, QPoint(16, 12));
  std::vector<QImage> states;
  auto shoot = [&] { states.push_back(bar->grab().toImage().convertToFormat(QImage::Format_RGB32)); };
  shoot();
  QTest::mouseMove(form.windowHandle(), centre);
  shoot();
  QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, centre);
  shoot();
  QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, centre);
  EXPECT_EQ(clicks, 1);

  EXPECT_EQ(PixelAt(states[0], 136, 0), Rgb(clBtnFace));  // at rest only the image shows
  EXPECT_EQ(PixelAt(states[1], 136, 0), 0x800000);
  EXPECT_EQ(PixelAt(states[1], 137, 1), 0xD2BDB6);
  EXPECT_EQ(PixelAt(states[2], 137, 1), 0xB59385);
  EXPECT_EQ(PixelAt(states[2], 150, 12), PixelAt(states[0], 150, 12));  // a pressed image does not move

  QImage sheet(300, 3 * 24 + 8, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  {
    QPainter p(&sheet);
    for (int i = 0; i < 3; ++i) p.drawImage(0, i * 28, states[static_cast<size_t>(i)]);
  }
  EXPECT_TRUE(sheet.save(tavrino::test::OutputPath(QStringLiteral("screencontrolbar.png"))));
}

}  // namespace
}  // namespace tavrino::skin
