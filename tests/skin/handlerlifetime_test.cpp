// A skinned control's handler may free the control (or the menu) that called it, or change its items:
// afterwards the caller touches nothing freed. A row that breaks this shows under the address sanitizer.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <functional>
#include <string>

#include "controls/base/imagelist.h"
#include "platform/base/timer.h"
#include "skin/controls/skinimagesmenu.h"
#include "skin/controls/skinpanel.h"
#include "skin/controls/skinspeedbutton.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

// An images menu of six 16 x 16 cells in four columns; a click at (40, 40) of its pop-up picks the sixth.
struct TMenuOnForm {
  // SetImages() gets this list's address, so the list has to outlive the menu; the destructor body
  // deletes the menu before the members go.
  rz::TCustomImageList List{16, 16};
  // QPointer turns null as soon as the menu is destroyed, so a row can ask isNull() whether its
  // handler freed it, and a later delete through it does nothing.
  QPointer<TbsSkinImagesMenu> Menu = new TbsSkinImagesMenu;
  TMenuOnForm() {
    for (int i = 0; i < 6; ++i) {
      QImage image(16, 16, QImage::Format_RGB32);
      image.fill(QColor(0, 30 * i, 200));
      List.AddMasked(image, clWhite);
      Menu->ImagesItems().Add().SetImageIndex(i);
    }
    Menu->SetImages(&List);
    // Six items in four columns give rows of four and two; index 5 = 4 * 1 + 1 is the second cell
    // of the second row, where (40, 40) falls.
    Menu->SetColumnsCount(4);
  }
  ~TMenuOnForm() {
    delete Menu.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Deletes at once, not through deleteLater(), so when a handler calls it the menu is gone while
  // the code that called the handler is still on the stack.
  void Free() { delete Menu.data(); }
  // Needs a menu that survives Popup(), since PopupWindow() is read through it next. The click
  // itself may free the menu, so Menu isn't used after it; deferred deletions run before the row
  // checks its results.
  void ClickSixth() {
    Menu->Popup(100, 100);
    QWindow* window = Menu->PopupWindow()->windowHandle();
    QTest::mouseMove(window, QPoint(40, 40));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(40, 40));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

// A shown form holding one control; the row's handler frees the control.
struct TControlOnForm {
  QWidget Form;
  TControlOnForm() { Form.resize(200, 100); }
  // Null until the form has a native window, so mouse events can be sent only after Show().
  QWindow* Window() { return Form.windowHandle(); }
  void Show() {
    Form.show();
    // Parks the pointer near the far corner of the 200 x 100 form, outside the bounds each row
    // gives its control.
    QTest::mouseMove(Window(), QPoint(190, 90));
  }
};

TEST(HandlerLifetime, SkinnedControlsFreedOrChangedFromInsideTheirHandlers) {
  // The manual clock is on for the whole table. Rows fail through EXPECT, which doesn't leave the
  // function, so the switch back at the end is still reached.
  TTimer::UseManualClock(true);
  const struct {
    const char* Name;
    std::function<void()> Run;
  } cases[] = {
      {"images menu: OnItemClick frees the menu (a changed choice follows)",
       [] {
         TMenuOnForm m;
         int changes = 0;
         m.Menu->OnItemClick = [&](QObject*) { m.Free(); };
         // A pick that changes the choice would call OnChange after OnItemClick; with the menu
         // freed in between, the count has to stay 0.
         m.Menu->OnChange = [&](QObject*) { ++changes; };
         m.ClickSixth();
         EXPECT_TRUE(m.Menu.isNull());
         EXPECT_EQ(changes, 0);
       }},
      {"images menu: OnMenuClose frees the menu",
       [] {
         TMenuOnForm m;
         m.Menu->OnMenuClose = [&](QObject*) { m.Free(); };
         m.ClickSixth();
         EXPECT_TRUE(m.Menu.isNull());
       }},
      {"images menu: an item's OnClick clears the items, then reads what it holds",
       [] {
         TMenuOnForm m;
         std::string seen;
         int itemClicks = 0;
         m.Menu->OnItemClick = [&](QObject*) { ++itemClicks; };
         // Clear() destroys the item that owns this handler. The 64-character tag is captured by
         // value and is too long for the usual in-place string storage, so it sits on the heap
         // with the closure; reading it afterwards works only if the caller keeps the handler
         // alive during the call.
         m.Menu->ImagesItems()[5].OnClick = [&m, &seen, tag = std::string(64, 'x')](QObject*) {
           m.Menu->ImagesItems().Clear();
           seen = tag;
         };
         m.ClickSixth();
         EXPECT_EQ(seen, std::string(64, 'x'));
         EXPECT_EQ(m.Menu->ImagesItems().Count(), 0);
         EXPECT_EQ(itemClicks, 1);
       }},
      {"images menu: an item's OnClick frees the menu",
       [] {
         TMenuOnForm m;
         m.Menu->ImagesItems()[5].OnClick = [&](QObject*) { m.Free(); };
         m.ClickSixth();
         EXPECT_TRUE(m.Menu.isNull());
       }},
      {"images menu: OnMenuPopup frees the menu",
       [] {
         TMenuOnForm m;
         m.Menu->OnMenuPopup = [&](QObject*) { m.Free(); };
         // Popup() is called directly because ClickSixth() would go on to use the menu that this
         // handler has just freed.
         m.Menu->Popup(100, 100);
         EXPECT_TRUE(m.Menu.isNull());
       }},
      {"speed button: a press in checked mode clicks, and the click frees it",
       [] {
         TControlOnForm f;
         QPointer<TbsSkinSpeedButton> button = new TbsSkinSpeedButton(&f.Form);
         button->SetBounds(10, 10, 32, 24);
         button->SetCheckedMode(true);
         button->OnClick = [&](QObject*) { delete button.data(); };
         f.Show();
         QTest::mousePress(f.Window(), Qt::LeftButton, {}, QPoint(20, 20));
         EXPECT_TRUE(button.isNull());
         QTest::mouseRelease(f.Window(), Qt::LeftButton, {}, QPoint(20, 20));
       }},
      {"speed button: a press on a grouped button clicks, and the click frees it",
       [] {
         TControlOnForm f;
         QPointer<TbsSkinSpeedButton> button = new TbsSkinSpeedButton(&f.Form);
         button->SetBounds(10, 10, 32, 24);
         button->SetGroupIndex(1);
         button->OnClick = [&](QObject*) { delete button.data(); };
         f.Show();
         QTest::mousePress(f.Window(), Qt::LeftButton, {}, QPoint(20, 20));
         EXPECT_TRUE(button.isNull());
         QTest::mouseRelease(f.Window(), Qt::LeftButton, {}, QPoint(20, 20));
       }},
      {"speed button: in checked mode the release that clicks it up, away from it, frees it",
       [] {
         TControlOnForm f;
         QPointer<TbsSkinSpeedButton> button = new TbsSkinSpeedButton(&f.Form);
         button->SetBounds(10, 10, 32, 24);
         button->SetCheckedMode(true);
         int clicks = 0;
         button->OnClick = [&](QObject*) {
           // The first click's press counts 1. The second press is released at (150, 80), outside
           // the button's 10..42 by 10..34, and that release counts 2, so the button is freed
           // during the release.
           if (++clicks == 2) delete button.data();
         };
         f.Show();
         QTest::mouseClick(f.Window(), Qt::LeftButton, {}, QPoint(20, 20));
         QTest::mousePress(f.Window(), Qt::LeftButton, {}, QPoint(20, 20));
         QTest::mouseMove(f.Window(), QPoint(150, 80));
         QTest::mouseRelease(f.Window(), Qt::LeftButton, {}, QPoint(150, 80));
         EXPECT_EQ(clicks, 2);
         EXPECT_TRUE(button.isNull());
       }},
      {"speed button: OnMouseDown frees it",
       [] {
         TControlOnForm f;
         QPointer<TbsSkinSpeedButton> button = new TbsSkinSpeedButton(&f.Form);
         button->SetBounds(10, 10, 32, 24);
         button->OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { delete button.data(); };
         f.Show();
         QTest::mousePress(f.Window(), Qt::LeftButton, {}, QPoint(20, 20));
         EXPECT_TRUE(button.isNull());
         QTest::mouseRelease(f.Window(), Qt::LeftButton, {}, QPoint(20, 20));
       }},
      {"speed button: OnMouseUp frees it",
       [] {
         TControlOnForm f;
         QPointer<TbsSkinSpeedButton> button = new TbsSkinSpeedButton(&f.Form);
         button->SetBounds(10, 10, 32, 24);
         button->OnMouseUp = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { delete button.data(); };
         f.Show();
         QTest::mouseClick(f.Window(), Qt::LeftButton, {}, QPoint(20, 20));
         EXPECT_TRUE(button.isNull());
       }},
      {"panel: a click on its check box whose OnChecked frees it",
       [] {
         TControlOnForm f;
         QPointer<TbsSkinPanel> panel = new TbsSkinPanel(&f.Form);
         panel->SetBounds(0, 0, 150, 80);
         panel->SetCaptionMode(true);
         panel->SetCheckedMode(true);
         panel->OnChecked = [&](QObject*) { delete panel.data(); };
         f.Show();
         QTest::mouseClick(f.Window(), Qt::LeftButton, {}, QPoint(10, 10));
         EXPECT_TRUE(panel.isNull());
       }},
  };
  for (const auto& c : cases) {
    // The expectations sit inside the row's lambda, so this trace is what puts the row's name in a
    // failure message.
    SCOPED_TRACE(c.Name);
    c.Run();
  }
  TTimer::UseManualClock(false);
}

}  // namespace
}  // namespace tavrino::skin
