#include <gtest/gtest.h>

#include <QAction>
#include <functional>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include "../base/controlwindow.h"
#include "../base/focuswindow.h"
#include "../base/popuprelease.h"
#include "../base/widgetimage.h"
#include "controls/base/controlfont.h"
#include "controls/base/imagelist.h"
#include "controls/base/popupmenu.h"
#include "controls/widgets/toolbutton.h"
#include "platform/graphics/canvas.h"
#include "platform/base/clock.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::PixelAt;
using tavrino::test::Render;

namespace {

// A container with the toolbar's button settings.
struct Host : QWidget, IRzToolButtonHost {
  TCustomImageList* Images = nullptr;
  bool Captions = false;
  TButtonLayout Layout = blGlyphLeft;
  int Width = 25, Height = 25;
  TRzVisualStyle Style = vsWinXP;
  TCustomImageList* HostImages() const override { return Images; }
  bool HostShowButtonCaptions() const override { return Captions; }
  TButtonLayout HostButtonLayout() const override { return Layout; }
  int HostButtonWidth() const override { return Width; }
  int HostButtonHeight() const override { return Height; }
  TRzVisualStyle HostVisualStyle() const override { return Style; }
  TRzGradientColorStyle HostGradientColorStyle() const override { return gcsSystem; }
};

// Records where the menu would show instead of running it.
struct RecordingMenu : TPopupMenu {
  std::vector<QPoint> Shown;
  void Popup(int x, int y) override { Shown.push_back({x, y}); }
};

struct FixedClock {
  uint32_t Now = 5000;
  FixedClock() {
    SetTickSource([this] { return Now; });
  }
  ~FixedClock() { SetTickSource({}); }
};

int CaptionWidth(QWidget& w, const QString& text) {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(&w);
  return canvas->TextWidth(text);
}

TEST(ToolButton, TakesItsSizeFromTheToolbar) {
  Host host;
  TCustomImageList images(16, 16);
  host.Images = &images;
  host.Width = 50;
  host.Height = 30;
  host.Captions = true;
  const QString caption = QStringLiteral("Send the program");
  auto* button = new TRzToolButton(&host);
  button->SetCaption(caption);
  const int w = CaptionWidth(*button, caption);
  ASSERT_GT(16 + w + 12, 50);
  EXPECT_TRUE(button->ShowCaption());
  EXPECT_EQ(button->size(), QSize(16 + w + 12, 30));  // a 70-pixel caption gives 98

  host.Layout = blGlyphTop;
  button->ToolbarButtonLayoutChanged();
  button->ToolbarButtonSizeChanged();
  EXPECT_EQ(button->width(), std::max(50, w + 8));
  button->SetCaption(QStringLiteral("Go"));
  EXPECT_EQ(button->width(), 50);

  button->SetToolStyle(tsDropDown);
  EXPECT_EQ(button->width(), 64);
  EXPECT_TRUE(button->UseToolbarButtonSize());
  button->ToolbarButtonSizeChanged();
  EXPECT_EQ(button->width(), 64);

  button->SetWidth(40);  // its own size from now on
  EXPECT_FALSE(button->UseToolbarButtonSize());
  host.Width = 70;
  button->ToolbarButtonSizeChanged();
  EXPECT_EQ(button->width(), 40);
  button->SetUseToolbarButtonSize(true);
  EXPECT_EQ(button->width(), 84);
}

TEST(ToolButton, DropDownStyleLeavesItsGroupAndWidens) {
  TRzToolButton button;
  button.SetGroupIndex(3);
  button.SetToolStyle(tsDropDown);
  EXPECT_EQ(button.GroupIndex(), 0);
  EXPECT_EQ(button.width(), 39);
  button.SetGroupIndex(2);
  EXPECT_EQ(button.GroupIndex(), 0);
  button.SetToolStyle(tsButton);
  EXPECT_EQ(button.width(), 25);
}

TEST(ToolButton, SplitButtonOpensItsMenuOnlyFromTheArrowPart) {
  FixedClock clock;
  RecordingMenu menu;
  TRzToolButton button;
  button.resize(40, 25);
  button.SetToolStyle(tsDropDown);  // 54 wide: the arrow part is x >= 40
  button.SetDropDownMenu(&menu);
  int clicks = 0, dropDowns = 0;
  button.OnClick = [&clicks](QObject*) { ++clicks; };
  button.OnDropDown = [&dropDowns, &menu](QObject* sender) {
    EXPECT_EQ(sender, &menu);
    ++dropDowns;
  };
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(menu.Shown.empty());
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(41, 10));
  EXPECT_EQ(menu.Shown.size(), 1u);
  EXPECT_EQ(dropDowns, 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(button.State(), tbsUp);
  EXPECT_EQ(menu.PopupComponent(), &button);

  // Without a click handler every press is a drop-down.
  button.OnClick = nullptr;
  clock.Now += 1000;
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_EQ(menu.Shown.size(), 2u);
}

TEST(ToolButton, PressRightAfterTheMenuClosedOnlyClosesIt) {
  FixedClock clock;
  RecordingMenu menu;
  TRzToolButton button;
  button.SetToolStyle(tsDropDown);
  button.SetDropDownMenu(&menu);
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_EQ(menu.Shown.size(), 1u);
  EXPECT_EQ(button.DropTime(), 5000u);
  clock.Now += 99;
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(menu.Shown.size(), 1u);
  EXPECT_EQ(button.DropTime(), 0u);
  clock.Now += 1;
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(menu.Shown.size(), 2u);
  clock.Now += 100;  // 100 ms on: a new drop-down
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(menu.Shown.size(), 3u);
}

TEST(ToolButton, MenuIsKeptOnTheMonitor) {
  RecordingMenu menu;
  menu.addAction(QStringLiteral("A rather long menu item"));
  QWidget window;
  window.setGeometry(0, 0, 800, 600);
  auto* button = new TRzToolButton(&window);
  button->SetToolStyle(tsDropDown);
  button->SetDropDownMenu(&menu);
  window.show();
  button->move(780, 10);
  button->ShowDropDownMenu();
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(menu.Shown.size(), 1u);
  EXPECT_EQ(menu.Shown[0], QPoint(work.right() + 1, button->mapToGlobal(QPoint(0, button->height())).y()));
  button->move(100, 10);
  button->ShowDropDownMenu();
  EXPECT_EQ(menu.Shown[1], button->mapToGlobal(QPoint(0, button->height())));
  menu.SetAlignment(paRight);
  button->move(5, 10);
  button->ShowDropDownMenu();
  EXPECT_EQ(menu.Shown[2].x(), work.left());
}

TEST(ToolButton, GroupsLatchOneButton) {
  QWidget bar;
  TRzToolButton* buttons[3];
  int clicks = 0;
  for (int i = 0; i < 3; ++i) {
    buttons[i] = new TRzToolButton(&bar);
    buttons[i]->SetGroupIndex(1);
    buttons[i]->OnClick = [&clicks](QObject*) { ++clicks; };
  }
  QTest::mouseClick(buttons[0], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(buttons[0]->Down());
  EXPECT_EQ(buttons[0]->State(), tbsExclusive);
  QTest::mouseClick(buttons[2], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(buttons[0]->Down());
  EXPECT_TRUE(buttons[2]->Down());
  EXPECT_EQ(clicks, 2);
  // The down button stays down and does not click while the group may not be all up.
  QTest::mouseClick(buttons[2], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(buttons[2]->Down());
  EXPECT_EQ(clicks, 2);
  buttons[1]->SetAllowAllUp(true);  // told to the whole group
  QTest::mouseClick(buttons[2], Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(buttons[2]->Down());
  EXPECT_EQ(clicks, 3);
  // Without a group nothing latches.
  TRzToolButton single;
  single.SetDown(true);
  EXPECT_FALSE(single.Down());
}

// A button latches only in a group: leaving its group, by the group index or by turning into a drop-down
// button, lets a down button go up, which nothing could do afterwards.
TEST(ToolButton, LeavingTheGroupReleasesALatchedButton) {
  const struct {
    const char* Way;
    std::function<void(TRzToolButton&)> Leave;
  } ways[] = {
      {"group index 0", [](TRzToolButton& b) { b.SetGroupIndex(0); }},
      {"drop-down style", [](TRzToolButton& b) { b.SetToolStyle(tsDropDown); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Way);
    QWidget bar;
    auto* button = new TRzToolButton(&bar);
    auto* other = new TRzToolButton(&bar);
    button->SetGroupIndex(3);
    other->SetGroupIndex(3);
    button->SetDown(true);
    way.Leave(*button);
    EXPECT_EQ(button->GroupIndex(), 0);
    EXPECT_FALSE(button->Down());
    EXPECT_EQ(button->State(), tbsUp);
    other->SetDown(true);  // the group it left goes on without it
    EXPECT_TRUE(other->Down());
  }
}

TEST(ToolButton, ReleaseOutsideDoesNotClick) {
  TRzToolButton button;
  int clicks = 0;
  button.OnClick = [&clicks](QObject*) { ++clicks; };
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(button.State(), tbsDown);
  QMouseEvent move(QEvent::MouseMove, QPointF(40, 40), QPointF(40, 40), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(&button, &move);
  EXPECT_EQ(button.State(), tbsUp);
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_EQ(clicks, 0);
}

// Only the left button's press on the button and its release there click, also in a group: a right release
// does not end a left press, and a left press outside that Qt hands over because the right button went
// down on the button first presses nothing.
TEST(ToolButton, OnlyTheLeftButtonPressedOnItClicks) {
  for (int group : {0, 1}) {
    SCOPED_TRACE(group ? "in a group" : "alone");
    tavrino::test::ControlWindow window;
    auto* button = new TRzToolButton(&window);
    button->setGeometry(10, 10, 40, 25);
    button->SetGroupIndex(group);
    button->SetAllowAllUp(true);
    int clicks = 0;
    button->OnClick = [&clicks](QObject*) { ++clicks; };
    window.Show();
    QWindow* w = window.windowHandle();
    const QPoint on(20, 20), outside(200, 150);
    QTest::mousePress(w, Qt::RightButton, {}, on);
    QTest::mousePress(w, Qt::LeftButton, {}, outside);
    EXPECT_NE(button->State(), tbsDown);
    QTest::mouseRelease(w, Qt::RightButton, {}, on);
    QTest::mouseRelease(w, Qt::LeftButton, {}, outside);
    EXPECT_EQ(clicks, 0) << "a right release after a left press outside";
    EXPECT_FALSE(button->Down());
    QTest::mousePress(w, Qt::LeftButton, {}, on);
    QTest::mouseClick(w, Qt::RightButton, {}, on);
    EXPECT_EQ(clicks, 0) << "a right release while the left is held";
    EXPECT_EQ(button->State(), tbsDown);
    QTest::mouseRelease(w, Qt::LeftButton, {}, on);
    EXPECT_EQ(clicks, 1) << "the left release";
  }
}

// A tool button at (10, 10) on a shown window, counting its clicks.
struct TCountingToolButton {
  TCountingToolButton() {
    button->setGeometry(10, 10, 40, 25);
    button->OnClick = [this](QObject*) { ++clicks; };
    window.Show();
  }
  tavrino::test::ControlWindow window;
  TRzToolButton* button = new TRzToolButton(&window);
  int clicks = 0;
};

// A pop-up that opens while the left button holds the button takes the release: the button comes back
// up, and a later right click does not finish the press.
TEST(ToolButton, APopupTakingTheReleaseEndsThePress) {
  TCountingToolButton t;
  tavrino::test::PressWhileAPopupTakesTheRelease(t.window, {20, 20});
  EXPECT_EQ(t.button->State(), tbsUp);
  QTest::mouseClick(t.window.windowHandle(), Qt::RightButton, {}, {20, 20});
  EXPECT_EQ(t.clicks, 0);
}

// A modal window that opens while the left button holds the button (a message shown meanwhile) takes the
// release: the button comes back up, stays up as the mouse passes over it, and a later release clicks nothing.
TEST(ToolButton, AModalWindowTakingTheReleaseEndsThePress) {
  TCountingToolButton t;
  tavrino::test::PressWhileAModalTakesTheRelease(t.window, {20, 20});
  EXPECT_EQ(t.button->State(), tbsUp);
  QTest::mouseMove(t.window.windowHandle(), {22, 22});
  EXPECT_EQ(t.button->State(), tbsUp);
  QTest::mouseRelease(t.window.windowHandle(), Qt::LeftButton, {}, {22, 22});
  EXPECT_EQ(t.clicks, 0);
  QTest::mouseClick(t.window.windowHandle(), Qt::LeftButton, {}, {20, 20});
  EXPECT_EQ(t.clicks, 1);
}

// A menu closed by a right press that stays held, then a double click on the button: Qt gives the button
// the second press (as a double click) but its release to no widget. The button comes back up once the
// release has gone by, and clicks on no later release.
TEST(ToolButton, AReleaseHandedToNoWidgetEndsThePress) {
  TCountingToolButton t;
  QWindow* w = t.window.windowHandle();
  QMenu menu;
  menu.addAction(QStringLiteral("One"));
  menu.popup(t.window.mapToGlobal(QPoint(200, 150)));
  QCoreApplication::processEvents();
  QTest::mousePress(w, Qt::RightButton, {}, {300, 50});
  QTest::mouseDClick(w, Qt::LeftButton, {}, {20, 20});
  QCoreApplication::processEvents();
  EXPECT_EQ(t.button->State(), tbsUp);
  QTest::mouseRelease(w, Qt::RightButton, {}, {300, 50});
  QTest::mouseClick(w, Qt::RightButton, {}, {20, 20});
  EXPECT_EQ(t.button->State(), tbsUp);
  EXPECT_EQ(t.clicks, 0);
}

QImage Square(TColor color) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(ToQRgb(color));
  return image;
}

TEST(ToolButton, PictureByStateAndTheArrow) {
  TCustomImageList images(16, 16);
  images.Add(Square(clRed));
  images.Add(Square(clLime));
  images.Add(Square(clBlue));
  TRzToolButton button;
  button.resize(40, 25);
  button.SetImages(&images);
  button.SetImageIndex(0);
  QImage image = Render(button);
  EXPECT_EQ(PixelAt(image, 20, 12), clRed);
  button.setEnabled(false);
  image = Render(button);
  EXPECT_NE(PixelAt(image, 20, 12), clRed);  // greyed
  button.SetDisabledIndex(2);
  image = Render(button);
  EXPECT_EQ(PixelAt(image, 20, 12), clBlue);  // its own picture, in colour
  button.setEnabled(true);

  button.SetImageIndex(-1);
  button.SetToolStyle(tsDropDown);  // 54 wide: the arrow's tip at (46, 14)
  image = Render(button);
  EXPECT_EQ(PixelAt(image, 46, 14), ColorToRGB(clWindowText));
  EXPECT_EQ(PixelAt(image, 44, 12), ColorToRGB(clWindowText));
  EXPECT_EQ(PixelAt(image, 48, 12), ColorToRGB(clWindowText));
  EXPECT_NE(PixelAt(image, 44, 13), ColorToRGB(clWindowText));
  EXPECT_NE(PixelAt(image, 46, 11), ColorToRGB(clWindowText));
}

TEST(ToolButton, ActionDrivesCaptionCheckAndClick) {
  QWidget bar;
  QAction action(QStringLiteral("&Send"));
  action.setCheckable(true);
  int triggered = 0;
  QObject::connect(&action, &QAction::triggered, [&triggered] { ++triggered; });
  auto* button = new TRzToolButton(&bar);
  button->SetGroupIndex(1);
  button->SetAllowAllUp(true);
  button->SetAction(&action);
  EXPECT_EQ(button->Caption(), QStringLiteral("&Send"));
  action.setChecked(true);
  EXPECT_TRUE(button->Down());
  action.setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  action.setEnabled(true);
  button->Click();
  EXPECT_EQ(triggered, 1);

  // Linking keeps a caption the button has, as every button of the library does; a change of the
  // action brings all of it. A freed action leaves the button unlinked.
  auto* own = new TRzToolButton(&bar);
  own->SetCaption(QStringLiteral("Own"));
  {
    QAction open(QStringLiteral("&Open"));
    own->SetAction(&open);
    EXPECT_EQ(own->Caption(), QStringLiteral("Own"));
    open.setToolTip(QStringLiteral("Opens"));
    EXPECT_EQ(own->Caption(), QStringLiteral("&Open"));
  }
  EXPECT_EQ(own->Action(), nullptr);
}

TEST(ToolButton, PicturesOfTheLooks) {
  QWidget window;
  window.resize(420, 40);
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, ToQColor(clBtnFace));
  window.setPalette(pal);
  window.setAutoFillBackground(true);
  TCustomImageList images(16, 16);
  test::AddGreenDot(images);
  RecordingMenu menu;
  const TRzVisualStyle styles[] = {vsClassic, vsWinXP, vsGradient};
  int x = 4;
  for (int i = 0; i < 8; ++i) {
    auto* b = new TRzToolButton(&window);
    b->SetImages(&images);
    b->SetImageIndex(0);
    b->SetCaption(QStringLiteral("Go"));
    b->SetShowCaption(true);
    b->SetVisualStyle(styles[i % 3]);
    b->SetWidth(i >= 6 ? 50 : 36);
    b->SetHeight(32);
    b->move(x, 4);
    if (i == 1 || i == 2) {
      b->SetGroupIndex(i);
      b->SetDown(true);
    }
    if (i == 3) b->SetFlat(false);
    if (i == 5) b->setEnabled(false);
    if (i >= 6) {
      b->SetDropDownMenu(&menu);
      b->SetToolStyle(tsDropDown);
    }
    x += b->width() + 4;
  }
  window.show();
  tavrino::test::SavePicture(window, QStringLiteral("toolbutton-looks.png"));
}

// A button disabled or hidden while the mouse holds it never sees the release: it must come back as it
// was before the press, and a later release must not click.
TEST(ToolButton, DisabledOrHiddenWhileHeldComesBackUp) {
  for (const auto& way : tavrino::test::TakeAwayWays()) {
    for (bool latched : {false, true}) {
      SCOPED_TRACE(std::string(way.Name) + (latched ? ", latched in a group" : ""));
      tavrino::test::FocusWindow window;
      auto* button = new TRzToolButton(&window);
      if (latched) {
        button->SetGroupIndex(1);
        button->SetAllowAllUp(true);
        button->SetDown(true);
      }
      int clicks = 0;
      button->OnClick = [&clicks](QObject*) { ++clicks; };
      button->show();
      QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
      ASSERT_EQ(button->State(), tbsDown);
      way.Take(*button);
      way.Give(*button);
      EXPECT_EQ(button->State(), latched ? tbsExclusive : tbsUp);
      QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
      EXPECT_EQ(clicks, 0);
      EXPECT_EQ(button->Down(), latched);
    }
  }
}

}  // namespace
