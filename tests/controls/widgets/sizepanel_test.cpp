#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <vector>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/base/controlerrors.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/sizepanel.h"
#include "platform/base/componentstream.h"

namespace tavrino::rz {
namespace {

void Move(QWidget* w, QPoint p) {
  QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

// A left size panel 179 wide with a 5-pixel bar in a 400-wide window.
class SizePanelTest : public ::testing::Test {
 protected:
  SizePanelTest() {
    Window.resize(400, 300);
    Panel = new TRzSizePanel(&Window);
    Panel->setGeometry(0, 0, 179, 300);
    Panel->SetSizeBarWidth(5);
  }
  void Show() {
    Window.Show();
    QCoreApplication::processEvents();
  }
  // Presses the bar, moves by Dx and releases there.
  void Drag(int dx, bool release = true) {
    const QPoint start(Panel->width() - 2, 150);
    QTest::mousePress(Panel, Qt::LeftButton, {}, start);
    Move(Panel, start + QPoint(dx, 0));
    if (release) QTest::mouseRelease(Panel, Qt::LeftButton, {}, start + QPoint(dx, 0));
  }

  test::ControlWindow Window;
  TRzSizePanel* Panel;
};

TEST_F(SizePanelTest, BarOnTheInnerEdge) {
  EXPECT_EQ(Panel->GetSizeBarRect().ToQRect(), QRect(174, 0, 5, 300));
  EXPECT_EQ(Panel->GetClientRect().Width(), 173);
  const struct {
    TAlign Align;
    QRect Bar;
  } cases[] = {{alRight, {0, 0, 5, 300}}, {alTop, {0, 295, 179, 5}}, {alBottom, {0, 0, 179, 5}}, {alClient, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Align));
    Panel->SetAlign(c.Align);
    Panel->setGeometry(0, 0, 179, 300);
    EXPECT_EQ(Panel->GetSizeBarRect().ToQRect(), c.Bar);
  }
}

TEST_F(SizePanelTest, DraggingStaysWithinTheMargins) {
  Panel->SetMarginMin(50);
  Panel->SetMarginMax(100);
  Show();
  Drag(-150);
  EXPECT_EQ(Panel->width(), 56);  // 50 + 5 + 1
  Drag(400);
  EXPECT_EQ(Panel->width(), 300);  // 100 of the 400 left free
  Drag(-20);
  EXPECT_EQ(Panel->width(), 280);
}

TEST_F(SizePanelTest, EscapeCancelsTheDrag) {
  Show();
  Drag(-60, false);
  ASSERT_NE(Panel->DragLine(), nullptr);
  EXPECT_TRUE(Panel->DragLine()->isVisible());
  EXPECT_EQ(Panel->DragLine()->geometry(), QRect(119 - 5, 0, 5, 300));  // at the new width
  QPointer<QWidget> line = Panel->DragLine();
  QTest::keyClick(Panel, Qt::Key_Escape);
  EXPECT_FALSE(Panel->Resizing());
  EXPECT_EQ(Panel->DragLine(), nullptr);
  // Gone from the screen at once, not only once the event loop frees it.
  EXPECT_TRUE(!line || line->isHidden());
  QTest::mouseRelease(Panel, Qt::LeftButton, {}, {117, 150});
  EXPECT_EQ(Panel->width(), 179);

  Drag(-60, false);
  line = Panel->DragLine();
  ASSERT_NE(line, nullptr);
  QTest::mouseRelease(Panel, Qt::LeftButton, {}, {117, 150});
  EXPECT_EQ(Panel->width(), 119);
  EXPECT_TRUE(!line || line->isHidden());
}

TEST_F(SizePanelTest, CanResizeDecidesTheWidth) {
  Panel->OnCanResize = [](QObject*, int& newWidth, int&, bool& resize) {
    if (newWidth < 180) newWidth = 180;
    resize = true;
  };
  Show();
  Drag(-100);
  EXPECT_EQ(Panel->width(), 180);
  Panel->OnCanResize = [](QObject*, int&, int&, bool& resize) { resize = false; };
  Drag(50);
  EXPECT_EQ(Panel->width(), 180);
  // Closing the hot spot asks too, with the whole new size.
  Panel->CloseHotSpot();
  EXPECT_EQ(Panel->width(), 180);
  std::vector<QSize> asked;
  Panel->OnCanResize = [&](QObject*, int& newWidth, int& newHeight, bool&) { asked.push_back({newWidth, newHeight}); };
  Panel->RestoreHotSpot();
  Panel->CloseHotSpot();
  EXPECT_EQ(asked.back(), QSize(Panel->SizeBarWidth() + 1, Panel->height()));
  EXPECT_EQ(Panel->width(), Panel->SizeBarWidth() + 1);
}

TEST_F(SizePanelTest, HotSpotCollapsesAndRestores) {
  Panel->SetHotSpotVisible(true);
  EXPECT_EQ(Panel->SizeBarWidth(), 7);
  Panel->SetSizeBarWidth(5);
  int clicks = 0;
  Panel->OnHotSpotClick = [&](QObject*) { ++clicks; };
  Show();
  for (int marginMin : {0, 50}) {
    SCOPED_TRACE(marginMin);
    Panel->SetMarginMin(marginMin);
    const QPoint spot = Panel->HotSpotRect().ToQRect().center();
    QTest::mouseClick(Panel, Qt::LeftButton, {}, spot);
    EXPECT_TRUE(Panel->HotSpotClosed());
    EXPECT_EQ(Panel->width(), 6 + marginMin);
    QTest::mouseClick(Panel, Qt::LeftButton, {}, Panel->GetSizeBarRect().ToQRect().center());
    EXPECT_FALSE(Panel->HotSpotClosed());
    EXPECT_EQ(Panel->width(), 179);
  }
  EXPECT_EQ(clicks, 4);
  test::SavePicture(*Panel, QStringLiteral("sizepanel-hotspot.png"));
  // Dragging a collapsed panel wider opens it.
  Panel->CloseHotSpot();
  Drag(100);
  EXPECT_FALSE(Panel->HotSpotClosed());
}

// The panel's own share of a form stream: only a collapsed panel writes "HotSpotClosed" and
// "HotSpotPosition", and reading them back gives a collapsed panel that restores the stored extent.
TEST_F(SizePanelTest, ACollapsedPanelIsStoredAndReloadsCollapsed) {
  const auto stream = [](const TRzCustomSizePanel& panel) {
    QByteArray bytes;
    TComponentWriter w(bytes);
    TRzCustomSizePanel::StreamProperties().Write(panel, w);
    return bytes;
  };
  Panel->SetHotSpotVisible(true);
  Show();
  EXPECT_TRUE(stream(*Panel).isEmpty()) << "open: nothing of its own";
  Panel->CloseHotSpot();
  QByteArray expected;
  TComponentWriter w(expected);
  w.WritePropName("HotSpotClosed");
  w.WriteBoolean(true);
  w.WritePropName("HotSpotPosition");
  w.WriteInteger(179);
  QByteArray bytes = stream(*Panel);
  EXPECT_EQ(bytes, expected);

  auto* read = new TRzSizePanel(&Window);
  read->setGeometry(0, 0, Panel->width(), 300);
  read->SetHotSpotVisible(true);
  bytes.append('\0');  // the end of the properties
  TComponentReader r(bytes);
  TRzCustomSizePanel::StreamProperties().Read(*read, r);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_TRUE(read->HotSpotClosed());
  EXPECT_EQ(read->HotSpotPosition(), 179);
  read->RestoreHotSpot();
  EXPECT_EQ(read->width(), 179);
}

TEST_F(SizePanelTest, BarStylesWidenTheBar) {
  Panel->SetSizeBarWidth(4);
  Panel->SetSizeBarStyle(ssBump);
  EXPECT_EQ(Panel->SizeBarWidth(), 6);
}

// Built in code, a panel gets its margins before its parent: they apply once it has one.
TEST(SizePanel, MarginsBeforeParenting) {
  test::ControlWindow window;
  window.resize(400, 300);
  auto* panel = new TRzSizePanel;
  EXPECT_NO_THROW(panel->SetMarginMin(50));
  EXPECT_NO_THROW(panel->SetMarginMax(100));
  try {
    panel->GetParentAvailableRect();
    ADD_FAILURE() << "no error without a parent";
  } catch (const EControlError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("No parent specified"));
  }
  panel->setParent(&window);
  panel->setGeometry(0, 0, 179, 300);
  panel->SetSizeBarWidth(5);
  EXPECT_EQ(panel->MarginMin(), 50);
  EXPECT_EQ(panel->MarginMax(), 100);
  int p = 10;
  panel->ConstrainSize(p);
  EXPECT_EQ(p, 56);
  p = 390;
  panel->ConstrainSize(p);
  EXPECT_EQ(p, 300);
}

// The twin of the left panel: a right-aligned panel grows to the left, and its hot-spot arrows point right.
TEST(SizePanel, ARightPanelSizesFromItsLeftEdge) {
  test::ControlWindow window;
  window.resize(400, 300);
  auto* frame = new TRzPanel(&window);
  frame->setGeometry(0, 0, 400, 300);
  frame->SetBorderOuter(fsNone);
  auto* panel = new TRzSizePanel(frame);
  panel->SetAlign(alRight);
  panel->resize(150, 300);
  panel->SetSizeBarWidth(5);
  window.Show();
  EXPECT_EQ(panel->geometry(), QRect(250, 0, 150, 300));
  EXPECT_EQ(panel->GetSizeBarRect().ToQRect(), QRect(0, 0, 5, 300));
  QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(2, 100));
  Move(panel, QPoint(-48, 100));
  QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(-48, 100));
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->geometry(), QRect(200, 0, 200, 300));

  panel->SetHotSpotVisible(true);
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->HotSpotRect().ToQRect().center());
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->geometry(), QRect(392, 0, 8, 300));
  QTest::mouseClick(panel, Qt::LeftButton, {}, panel->HotSpotRect().ToQRect().center());
  QCoreApplication::processEvents();
  EXPECT_EQ(panel->geometry(), QRect(200, 0, 200, 300));
  test::SavePicture(window, QStringLiteral("sizepanel-right.png"));
}

// Dragged in real time, a panel's bar stays with the mouse on every side, also where each step moves
// the panel's near edge (right and bottom) and with it the coordinates the mouse is reported in.
TEST(SizePanel, ARealTimeDragFollowsTheMouseOnEverySide) {
  const struct {
    TAlign Align;
    int Direction;  // how the mouse goes to widen the panel, along the parent's x or y
  } cases[] = {{alLeft, +1}, {alTop, +1}, {alRight, -1}, {alBottom, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Align));
    test::ControlWindow window;
    window.resize(400, 400);
    auto* frame = new TRzPanel(&window);
    frame->setGeometry(0, 0, 400, 400);
    frame->SetBorderOuter(fsNone);
    auto* panel = new TRzSizePanel(frame);
    panel->SetAlign(c.Align);
    panel->resize(150, 150);
    panel->SetSizeBarWidth(5);
    panel->SetRealTimeDrag(true);
    window.Show();
    const bool horizontal = c.Align == alTop || c.Align == alBottom;
    const auto extent = [&] { return horizontal ? panel->height() : panel->width(); };
    ASSERT_EQ(extent(), 150);
    // The middle of the bar, in the frame's coordinates.
    const QPoint press = panel->mapTo(frame, panel->GetSizeBarRect().ToQRect().center());
    const auto along = [&](int d) { return horizontal ? QPoint(0, d * c.Direction) : QPoint(d * c.Direction, 0); };
    QTest::mousePress(panel, Qt::LeftButton, {}, panel->mapFrom(frame, press));
    std::vector<int> extents;
    for (int d : {10, 30, 50}) {
      Move(panel, panel->mapFrom(frame, press + along(d)));
      QCoreApplication::processEvents();
      extents.push_back(extent());
    }
    QTest::mouseRelease(panel, Qt::LeftButton, {}, panel->mapFrom(frame, press + along(50)));
    // Each step widens the panel by as much as the mouse went (the first step sets the bar one pixel off).
    EXPECT_EQ(extents[1] - extents[0], 20);
    EXPECT_EQ(extents[2] - extents[1], 20);
    EXPECT_NEAR(extents[0], 160, 1);
  }
}

TEST(SizePanel, LooksSavedForReview) {
  test::ControlWindow window;
  window.resize(420, 120);
  const TSplitterStyle styles[] = {ssStandard, ssGroove, ssBump, ssGroupBar};
  for (int i = 0; i < 4; ++i) {
    auto* p = new TRzSizePanel(&window);
    p->setGeometry(5 + 105 * i, 5, 95, 110);
    p->SetSizeBarStyle(styles[i]);
    p->SetHotSpotVisible(i % 2 == 1);
    p->SetColor(0x00F0E8E0);
  }
  window.Show();
  test::SavePicture(window, QStringLiteral("sizepanels.png"));
}

}  // namespace
}  // namespace tavrino::rz
