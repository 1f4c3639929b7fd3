#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QTest>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/base/controlfont.h"
#include "controls/composite/statusbar.h"
#include "controls/composite/statuspane.h"
#include "platform/graphics/canvas.h"
#include "platform/base/timer.h"

namespace tavrino::rz {
namespace {

using test::PixelAt;

// A status bar along the bottom of a sizeable window, with two left-aligned panes; size requests of
// the grip are recorded instead of reaching the window system.
class StatusBarTest : public ::testing::Test {
 protected:
  StatusBarTest() {
    SetSystemResizeHook([this](QWidget* window, Qt::Edges edges) { Requests.emplace_back(window, edges); });
    Window.resize(400, 300);
    Bar = new TRzStatusBar(&Window);
    Bar->setGeometry(0, 281, 400, 19);
    for (int i = 0; i < 2; ++i) {
      Panes[i] = new TRzStatusPane(Bar);
      SetChildAlign(Panes[i], alLeft);
      Panes[i]->SetCaption(QStringLiteral("Pane %1").arg(i));
    }
  }
  ~StatusBarTest() override { SetSystemResizeHook({}); }
  void Show() {
    Window.Show();
    QCoreApplication::processEvents();
  }

  test::ControlWindow Window;
  TRzStatusBar* Bar;
  TRzStatusPane* Panes[2];
  std::vector<std::pair<QWidget*, Qt::Edges>> Requests;
};

TEST_F(StatusBarTest, AutoSizePaneFitsItsCaption) {
  TRzStatusPane& pane = *Panes[0];
  pane.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(&pane);
  const QString caption = QStringLiteral("Connected");
  const int text = canvas->TextWidth(caption);
  const struct {
    int BorderWidth, CaptionOffset;
    QString Caption;
    int Width;
  } cases[] = {
      {1, 2, caption, text + 10},  // 2 x 1 + the text + 2 + 6
      {3, 0, caption, text + 12},
      {1, 2, QString(), 40},       // DefaultWidth
  };
  pane.SetAutoSize(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.BorderWidth);
    pane.SetBorderWidth(c.BorderWidth);
    pane.SetCaptionOffset(c.CaptionOffset);
    pane.SetCaption(c.Caption);
    EXPECT_EQ(pane.width(), c.Width);
  }
  pane.SetDefaultWidth(55);
  EXPECT_EQ(pane.width(), 55);
}

TEST_F(StatusBarTest, BlinkingPanesSwitchTogether) {
  for (TRzStatusPane* pane : Panes) {
    pane->SetFontColor(clBlack);
    pane->SetBlinkColor(clRed);
    pane->SetBlinking(true);
  }
  Show();
  // The first phase shows the font colour; then each colour holds for 500 ms.
  TTimer::Advance(500);
  std::vector<TColor> seen;
  for (int step = 0; step < 8; ++step) {
    TTimer::Advance(250);
    EXPECT_EQ(Panes[0]->CurrentColor(), Panes[1]->CurrentColor());
    seen.push_back(Panes[0]->CurrentColor());
  }
  EXPECT_EQ(seen, (std::vector<TColor>{clBlack, clRed, clRed, clBlack, clBlack, clRed, clRed, clBlack}));
  TTimer::Advance(500);
  ASSERT_EQ(Panes[0]->CurrentColor(), clRed);
  Panes[0]->SetBlinking(false);  // the font colour at once
  EXPECT_EQ(Panes[0]->CurrentColor(), clBlack);
  EXPECT_EQ(Panes[1]->CurrentColor(), clRed);
  TTimer::Advance(1000);
  EXPECT_EQ(Panes[0]->CurrentColor(), clBlack);
  EXPECT_EQ(Panes[1]->CurrentColor(), clRed);
}

TEST_F(StatusBarTest, GripSizesTheWindowFromItsCorner) {
  Show();
  QTest::mouseClick(Bar, Qt::LeftButton, {}, {390, 10});
  ASSERT_EQ(Requests.size(), 1u);
  EXPECT_EQ(Requests[0].first, &Window);
  EXPECT_EQ(Requests[0].second, Qt::BottomEdge | Qt::RightEdge);
  QTest::mouseClick(Bar, Qt::LeftButton, {}, {380, 10});  // left of the grip
  EXPECT_EQ(Requests.size(), 1u);

  // A pane that reaches the right edge passes its last pixels on to the grip.
  SetChildAlign(Panes[1], alClient);
  QCoreApplication::processEvents();
  QTest::mouseClick(Panes[1], Qt::LeftButton, {}, Panes[1]->mapFrom(Bar, QPoint(395, 10)));
  EXPECT_EQ(Requests.size(), 2u);

  Window.showMaximized();
  QTest::mouseClick(Bar, Qt::LeftButton, {}, {Bar->width() - 5, 10});
  Window.showNormal();
  Window.setFixedSize(400, 300);
  QTest::mouseClick(Bar, Qt::LeftButton, {}, {395, 10});
  EXPECT_EQ(Requests.size(), 2u);
}

// A pane over the grip leaves the grip's whole width to it: the press sizes the window, the pointer
// shows the sizing cursor, as over the bare grip.
TEST_F(StatusBarTest, APaneOverTheGripLeavesItTheGrip) {
  SetChildAlign(Panes[1], alClient);
  Show();
  TRzStatusPane* pane = Panes[1];
  const struct {
    int BarX;
    bool Sizes;
  } cases[] = {{387, true}, {388, true}, {399, true}, {386, false}, {300, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.BarX);
    const QPoint at = pane->mapFrom(Bar, QPoint(c.BarX, 10));
    QMouseEvent move(QEvent::MouseMove, at, pane->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pane, &move);
    EXPECT_EQ(pane->cursor().shape(), c.Sizes ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    Requests.clear();
    QTest::mouseClick(pane, Qt::LeftButton, {}, at);
    EXPECT_EQ(Requests.size(), c.Sizes ? 1u : 0u);
  }
}

// The grip is drawn after the panes: an opaque pane that reaches the right edge leaves it showing.
TEST_F(StatusBarTest, GripSquares) {
  const struct {
    const char* Name;
    bool OpaquePane;
    TColor Ground;
  } cases[] = {{"bare", false, clBtnFace}, {"over-pane", true, clYellow}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (TRzStatusPane* pane : Panes) pane->setVisible(false);
    if (c.OpaquePane) {
      SetChildAlign(Panes[1], alClient);
      Panes[1]->SetTransparent(false);
      Panes[1]->SetColor(c.Ground);
      Panes[1]->show();
    }
    Show();
    const QImage image = test::Render(*Bar);
    image.save(test::OutputPath(QStringLiteral("statusbar-grip-%1.png").arg(QLatin1String(c.Name))));
    // Client rectangle (-1, 1, 401, 20) less its bottom row: the grip hangs from (401, 19).
    const int x = 401, y = 19;
    const QPoint squares[] = {{5, 12}, {5, 8}, {5, 4}, {9, 8}, {9, 4}, {13, 4}};
    for (QPoint s : squares) {
      SCOPED_TRACE(s.x() * 100 + s.y());
      const int left = x - s.x(), top = y - s.y();
      EXPECT_EQ(PixelAt(image, left + 1, top + 1), ColorToRGB(clBtnHighlight));
      EXPECT_EQ(PixelAt(image, left, top), ColorToRGB(clBtnShadow));
      EXPECT_EQ(PixelAt(image, left - 1, top - 1), ColorToRGB(clBtnShadow));
      EXPECT_EQ(PixelAt(image, left + 1, top - 1), ColorToRGB(c.Ground));
    }
    EXPECT_EQ(PixelAt(image, x - 7, y - 6), ColorToRGB(c.Ground));
  }
}

TEST_F(StatusBarTest, PanesScaleWithTheBar) {
  Bar->SetAutoScalePanes(true);
  Panes[0]->resize(100, 20);
  Panes[1]->resize(60, 20);
  Show();
  Bar->resize(500, 19);
  EXPECT_EQ(Panes[0]->width(), 125);
  EXPECT_EQ(Panes[1]->width(), 75);
  Bar->resize(40, 19);  // too narrow: nothing scales
  EXPECT_EQ(Panes[0]->width(), 125);
}

TEST_F(StatusBarTest, SimpleStatusHidesEveryPane) {
  Panes[1]->hide();
  Show();
  Bar->SetSimpleCaption(QStringLiteral("Ready"));
  Bar->SetSimpleStatus(true);
  EXPECT_FALSE(Panes[0]->isVisible());
  test::SavePicture(*Bar, QStringLiteral("statusbar-simple.png"));
  Bar->SetSimpleStatus(false);
  EXPECT_TRUE(Panes[0]->isVisible());
  EXPECT_TRUE(Panes[1]->isVisible());
}

// A fill that stops following the pane's colour keeps the colour it showed, whether that colour was
// the pane's own or its bar's; the opaque pane still paints it.
TEST_F(StatusBarTest, AFillThatStopsFollowingTheColourKeepsIt) {
  Show();
  Panes[0]->SetColor(clRed);
  Bar->SetColor(clYellow);
  const struct {
    TRzStatusPane* Pane;
    TColor Fill;
  } cases[] = {{Panes[0], clRed}, {Panes[1], clYellow}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fill);
    c.Pane->SetTransparent(false);
    c.Pane->SetParentFillColor(false);
    EXPECT_EQ(c.Pane->FillColor(), c.Fill);
    const QImage image = test::Render(*c.Pane);
    const TRect text = TRect{0, 0, c.Pane->width(), c.Pane->height()}.Inflated(-2, -2);
    EXPECT_EQ(PixelAt(image, text.Right - 2, text.Top + 1), ColorToRGB(c.Fill));
  }
  Panes[1]->SetParentFillColor(true);
  Bar->SetColor(clAqua);
  EXPECT_EQ(Panes[1]->FillColor(), clAqua);
}

TEST_F(StatusBarTest, AutoHintShowsStatusTips) {
  auto* button = new QWidget(&Window);
  Show();
  QStatusTipEvent before(QStringLiteral("Sends the programs"));
  QApplication::sendEvent(button, &before);
  EXPECT_EQ(Panes[0]->Caption(), QStringLiteral("Pane 0"));  // not without AutoHint
  Panes[0]->SetAutoHint(true);
  QStatusTipEvent tip(QStringLiteral("Sends the programs"));
  QApplication::sendEvent(button, &tip);
  EXPECT_EQ(Panes[0]->Caption(), QStringLiteral("Sends the programs"));
  EXPECT_EQ(Panes[1]->Caption(), QStringLiteral("Pane 1"));
}

TEST_F(StatusBarTest, LooksSavedForReview) {
  Panes[1]->SetFontColor(clRed);
  auto* third = new TRzStatusPane(Bar);
  SetChildAlign(third, alLeft);
  third->SetCaption(QStringLiteral("Raised"));
  third->SetFrameStyle(fsPopup);
  Show();
  test::SavePicture(*Bar, QStringLiteral("statusbar-classic.png"));
  Bar->SetVisualStyle(vsGradient);
  Bar->SetGradientColorStyle(gcsCustom);
  Bar->SetGradientColorStart(clBtnFace);
  Bar->SetGradientColorStop(clWhite);
  const QImage gradient = test::Render(Window).copy(Bar->geometry());
  gradient.save(test::OutputPath(QStringLiteral("statusbar-gradient.png")));
  // The first pane has no separator, the next ones a line at their left edge.
  TColor light, dark;
  Bar->GetGripColors(light, dark);
  const int second = Panes[1]->x() + Panes[1]->BorderWidth();
  EXPECT_EQ(PixelAt(gradient, second, 10), ColorToRGB(dark));
  EXPECT_NE(PixelAt(gradient, Panes[0]->x() + 1, 10), ColorToRGB(dark));
}

}  // namespace
}  // namespace tavrino::rz
