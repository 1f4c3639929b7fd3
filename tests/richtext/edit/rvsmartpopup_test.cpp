/*
 * Tests the small button an editor shows at the corner of the caret's item, which opens a menu or,
 * without one, fires a callback. Typically a test fills and formats a TEditor, calls
 * ShowSmartPopup and then reaches the button through ShownButton. The settings object is linked to
 * its editor, its button and an image list, and several tests free or replace one of these while
 * the others live on. A click by Click or by the shortcut is checked after processEvents, since
 * the action runs from the event loop. The rest covers size, position, colours and keeping the
 * mouse away from the text below.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <tuple>

#include "richtext/base/rvbitmap.h"
#include "richtext/viewer/rvpopup.h"
#include "richtext/viewer/rvrvdata.h"
#include "realinput.h"
#include "rvedithost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

namespace x11 = tavrino::test::x11;

// The downcast is unchecked, so it holds only for a control whose RVData is a TDaruZadeRVData. The
// button still belongs to the control; tests must not delete it or use the pointer after hiding
// it.
TRVSmartPopupButton* ShownButton(TCustomDaruZade& control) {
  return static_cast<TDaruZadeRVData*>(control.RVData.get())->FSmartPopupButton;
}

// One word with the caret in it, and a one-entry menu on the smart popup.
void WithWordAndMenu(TEditor& ed, QMenu& menu) {
  // The caret goes between "po" and "pup", inside the item, so that the button has an item to
  // stand at. The button itself is not shown yet; a test does that when it needs it.
  ed.Data().AddNL("popup", 0, 0);
  ed.Format();
  ed.Caret(0, 3);
  menu.addAction(QStringLiteral("Choose"));
  ed.SmartPopupProperties()->SetMenu(&menu);
}

TEST(SmartPopup, AFreshControlHasTheDefaultSettings) {
  TEditor ed;
  const TRVSmartPopupProperties& p = *ed.SmartPopupProperties();
  EXPECT_EQ(p.ImageIndex(), 0);
  EXPECT_EQ(p.ImageList(), nullptr);
  EXPECT_EQ(p.Color(), clWindow);
  EXPECT_EQ(p.HoverColor(), clInfoBk);
  EXPECT_EQ(p.LineColor(), clHighlight);
  EXPECT_EQ(p.HoverLineColor(), clInfoText);
  // The low byte is the key code and the bits above it are the modifiers. The last check of this
  // test ties the number to a key press: it is Ctrl+Shift+Down.
  EXPECT_EQ(p.ShortCut(), 0x6028);
  EXPECT_EQ(p.ButtonType(), rvsptDropDown);
  EXPECT_EQ(p.Position(), rvsppBottomRight);
  EXPECT_EQ(p.Menu(), nullptr);
  EXPECT_TRUE(p.Hint().isEmpty());
  // Nobody has set a hint yet. Once one is assigned this turns true, as the test that copies
  // settings checks.
  EXPECT_FALSE(p.HintStored());
  EXPECT_EQ(p.DaruZade, &ed);
  EXPECT_EQ(ShortCutOfQtKey(Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier), p.ShortCut());
}

// A shortcut names a key, not the character it types: Qt reports Shift+1 as "!" and the keypad's digits as
// digits, so each must come back to the key the shortcut stores.
TEST(SmartPopup, AShortcutIsTheKeyWhateverCharacterItTypes) {
  struct Case {
    int key;
    Qt::KeyboardModifiers shift;
    TShortCut expected;
  };
  // A default-constructed flag set is empty, so the first of these means no modifier at all.
  const Qt::KeyboardModifiers none, shift = Qt::ShiftModifier, ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  // Shifted characters go back to their key on a US keyboard, such as ":" to the key of ";". The
  // keypad flag gives digits and operators codes of their own, 0x65 for its 5, but changes nothing
  // for an arrow, and a modifier key alone gives 0.
  const Case cases[] = {
      {Qt::Key_1, none, 0x31},
      {Qt::Key_Exclam, shift, scShift | 0x31},
      {Qt::Key_ParenRight, ctrlShift, scCtrl | scShift | 0x30},
      {Qt::Key_At, shift, scShift | 0x32},
      {Qt::Key_Semicolon, none, 0xBA},
      {Qt::Key_Colon, shift, scShift | 0xBA},
      {Qt::Key_Equal, none, 0xBB},
      {Qt::Key_Plus, shift, scShift | 0xBB},
      {Qt::Key_Comma, Qt::ControlModifier, scCtrl | 0xBC},
      {Qt::Key_Less, shift, scShift | 0xBC},
      {Qt::Key_Minus, none, 0xBD},
      {Qt::Key_Underscore, shift, scShift | 0xBD},
      {Qt::Key_Period, none, 0xBE},
      {Qt::Key_Question, shift, scShift | 0xBF},
      {Qt::Key_QuoteLeft, none, 0xC0},
      {Qt::Key_AsciiTilde, shift, scShift | 0xC0},
      {Qt::Key_BracketLeft, none, 0xDB},
      {Qt::Key_Bar, shift, scShift | 0xDC},
      {Qt::Key_BraceRight, shift, scShift | 0xDD},
      {Qt::Key_Apostrophe, none, 0xDE},
      {Qt::Key_QuoteDbl, shift, scShift | 0xDE},
      {Qt::Key_5, Qt::KeypadModifier, 0x65},
      {Qt::Key_Asterisk, Qt::KeypadModifier, 0x6A},
      {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
      {Qt::Key_Minus, Qt::KeypadModifier | Qt::ControlModifier, scCtrl | 0x6D},
      {Qt::Key_Slash, Qt::KeypadModifier, 0x6F},
      {Qt::Key_Down, Qt::KeypadModifier | ctrlShift, 0x6028},
      {Qt::Key_Shift, shift, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.key);
    EXPECT_EQ(ShortCutOfQtKey(c.key, c.shift), c.expected);
  }

  TEditor ed;
  QMenu menu;
  WithWordAndMenu(ed, menu);
  // With a menu set the click would open it; taking it away sends the click to the callback, where
  // it can be counted.
  ed.SmartPopupProperties()->SetMenu(nullptr);
  ed.SmartPopupProperties()->SetShortCut(scCtrl | scShift | 0x31);
  ed.ShowSmartPopup();
  int clicks = 0;
  ed.OnSmartPopupClick = [&](TCustomDaruZade*, QWidget*) { ++clicks; };
  QTest::keyClick(&ed, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_EQ(clicks, 1) << "Ctrl+Shift+1 as the keyboard reports it";
}

TEST(SmartPopup, TheButtonWidensWhileHotUnlessItIsSimple) {
  struct Case {
    TRVSmartPopupType type;
    int images;  // image size, 0 for none
    QSize normal, hot;
  };
  // The normal side is the image size plus 4: 24 gives 28, and 16 gives 20, the same as without an
  // image. Being hot adds 10 to the width only, and a simple button gains nothing.
  const Case cases[] = {
      {rvsptDropDown, 0, {20, 20}, {30, 20}},
      {rvsptShowDialog, 0, {20, 20}, {30, 20}},
      {rvsptSimple, 0, {20, 20}, {20, 20}},
      {rvsptDropDown, 16, {20, 20}, {30, 20}},
      {rvsptDropDown, 24, {28, 28}, {38, 28}},
  };
  for (const Case& c : cases) {
    TRVSmartPopupProperties settings;
    settings.SetButtonType(c.type);
    // The list is built even for size 0 but attached only when the row has an image. Locals go in
    // reverse order, so the button is destroyed before the list and the settings it uses.
    TCustomImageList images(c.images, c.images);
    if (c.images) settings.SetImageList(&images);
    TRVSmartPopupButton button;
    button.SetSmartPopupProperties(&settings);
    EXPECT_EQ(button.size(), c.normal) << c.type << " " << c.images;
    button.MouseEnter();
    button.MouseEnter();  // entering again does not widen twice
    EXPECT_EQ(button.size(), c.hot) << c.type << " " << c.images;
    EXPECT_TRUE(button.Hot());
    // Leaving twice must not take the ten pixels off twice, which would make the button narrower
    // than it began.
    button.MouseLeave();
    button.MouseLeave();
    EXPECT_EQ(button.size(), c.normal) << c.type << " " << c.images;
    EXPECT_FALSE(button.Hot());
  }
}

TEST(SmartPopup, WhileTheMenuIsOpenTheButtonStaysHot) {
  TEditor ed;
  QMenu menu;
  WithWordAndMenu(ed, menu);
  ed.ShowSmartPopup();
  TRVSmartPopupButton* button = ShownButton(ed);
  ASSERT_NE(button, nullptr);
  bool wasHotAndWide = false, shown = false;
  QObject::connect(&menu, &QMenu::aboutToShow, [&] {
    shown = true;
    // aboutToShow is sent before the menu is on screen, so the check and the closing wait for the
    // next turn of the event loop, when the menu is open. Without the close the test would wait in
    // the open menu.
    QTimer::singleShot(0, &menu, [&] {
      button->MouseLeave();  // the mouse went into the menu
      wasHotAndWide = button->Hot() && button->width() == 30;
      menu.close();
    });
  });
  button->Click();
  // Click has only queued the action. This call runs it, and with it the opening of the menu, the
  // check inside it and its closing.
  QApplication::processEvents();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(wasHotAndWide);
  EXPECT_FALSE(button->Hot());
  EXPECT_FALSE(button->AlwaysHot());
  EXPECT_EQ(button->width(), 20);
}

TEST(SmartPopup, CtrlShiftDownOpensTheMenuAndAClickWithoutOneFiresTheCallback) {
  TEditor ed;
  QMenu menu;
  WithWordAndMenu(ed, menu);
  int opened = 0;
  QObject::connect(&menu, &QMenu::aboutToShow, [&] {
    ++opened;
    QTimer::singleShot(0, &menu, [&] { menu.close(); });
  });
  // The shortcut belongs to the shown button: pressed before ShowSmartPopup it opens nothing, and
  // the same key afterwards opens the menu once.
  QTest::keyClick(&ed, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_EQ(opened, 0) << "no button, no menu";
  ed.ShowSmartPopup();
  QTest::keyClick(&ed, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_EQ(opened, 1);

  ed.SmartPopupProperties()->SetMenu(nullptr);
  TCustomDaruZade* sender = nullptr;
  QWidget* clicked = nullptr;
  ed.OnSmartPopupClick = [&](TCustomDaruZade* s, QWidget* b) {
    sender = s;
    clicked = b;
  };
  // The callback does not run inside Click. Its arguments are still null right after the call and
  // are filled only by processEvents, with the editor as sender and the button as the widget.
  ShownButton(ed)->Click();
  EXPECT_EQ(clicked, nullptr) << "the click runs after the mouse handling";
  QApplication::processEvents();
  EXPECT_EQ(sender, &ed);
  EXPECT_EQ(clicked, ShownButton(ed));
}

// A shortcut of 0 is none: no key opens the button then, not even one without a code of its own (a modifier
// alone).
TEST(SmartPopup, WithoutAShortcutNoKeyClicksTheButton) {
  TEditor ed;
  QMenu menu;
  WithWordAndMenu(ed, menu);
  ed.SmartPopupProperties()->SetMenu(nullptr);
  ed.ShowSmartPopup();
  int clicks = 0;
  ed.OnSmartPopupClick = [&](TCustomDaruZade*, QWidget*) { ++clicks; };
  // A modifier key alone also translates to 0, as the key table above shows for Shift. Comparing
  // the codes without ruling out 0 would let such a key press click the button.
  ed.SmartPopupProperties()->SetShortCut(0);
  for (const auto& [key, shift] : {std::pair{Qt::Key_Control, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                   {Qt::Key_Shift, Qt::ShiftModifier},
                                   {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier},
                                   {Qt::Key_Comma, Qt::NoModifier}}) {
    // The comma types, which hides the button: it is pressed last.
    ASSERT_NE(ShownButton(ed), nullptr);
    QTest::keyClick(&ed, key, shift);
    QApplication::processEvents();
    EXPECT_EQ(clicks, 0) << key;
  }
}

TEST(SmartPopup, WritingSettingsCopiesThemWithoutTheButtonLink) {
  TEditor ed;
  TRVSmartPopupProperties* own = ed.SmartPopupProperties();
  own->SetColor(clRed);
  // Writing the settings onto themselves must keep both the object and its values, so the copy may
  // not clear its target before reading the source.
  ed.SetSmartPopupProperties(own);
  EXPECT_EQ(ed.SmartPopupProperties(), own);
  EXPECT_EQ(own->Color(), clRed);

  TRVSmartPopupProperties other;
  other.SetColor(clBlue);
  other.SetHint(QStringLiteral("提示"));
  other.SetPosition(rvsppTopLeft);
  TRVSmartPopupButton otherButton;
  // The source gets a button of its own, so that a copied link would show: afterwards each
  // settings object must still name the button it had before.
  otherButton.SetSmartPopupProperties(&other);
  ed.Data().AddNL("popup", 0, 0);
  ed.Format();
  ed.ShowSmartPopup();
  TRVSmartPopupButton* button = ShownButton(ed);
  // The values go into the editor's existing object and its address stays the same, so the shown
  // button's link to its settings remains valid.
  ed.SetSmartPopupProperties(&other);
  EXPECT_EQ(ed.SmartPopupProperties(), own);
  EXPECT_EQ(own->Color(), clBlue);
  EXPECT_EQ(own->Hint(), QStringLiteral("提示"));
  EXPECT_TRUE(own->HintStored());
  EXPECT_EQ(own->Position(), rvsppTopLeft);
  EXPECT_EQ(own->Button(), button);
  EXPECT_EQ(own->DaruZade, &ed);
  EXPECT_EQ(other.Button(), &otherButton);
}

TEST(SmartPopup, FreeingTheSettingsUnderAShownButtonLeavesItWithoutThem) {
  TEditor ed;
  ed.Data().AddNL("popup", 0, 0);
  ed.Format();
  ed.ShowSmartPopup();
  TRVSmartPopupButton* button = ShownButton(ed);
  ASSERT_EQ(button->SmartPopupProperties(), ed.SmartPopupProperties());
  // Writing null frees the settings while the button is still on screen. The button holds a
  // pointer to them, so it has to be cleared in the same step.
  ed.SetSmartPopupProperties(nullptr);
  EXPECT_EQ(button->SmartPopupProperties(), nullptr);
  EXPECT_FALSE(ed.SmartPopupPropertiesAssigned());
  // Painting, hovering and clicking go on without settings.
  button->MouseEnter();
  button->MouseLeave();
  button->repaint();
  // Called directly, the action runs here and now with no settings to take a menu from, instead of
  // waiting for the event loop.
  button->ClickAction();
}

// An image list freed while the button shows its glyph is forgotten: the button paints on without it. Settings
// freed before their image list leave nothing for the list to tell.
TEST(SmartPopup, AFreedImageListIsForgottenAndFreedSettingsAreNotTold) {
  TEditor ed;
  ed.Data().AddNL("popup", 0, 0);
  ed.Format();
  // Held by pointer so that the test can free the list in the middle, while the button and two
  // settings objects still refer to it.
  auto images = std::make_unique<TCustomImageList>(16, 16);
  QImage glyph(16, 16, QImage::Format_ARGB32);
  glyph.fill(Qt::red);
  images->Add(glyph);
  ed.SmartPopupProperties()->SetImageList(images.get());
  ed.ShowSmartPopup();
  TRVSmartPopupButton* button = ShownButton(ed);
  ASSERT_NE(button, nullptr);
  // Counts pure red pixels in a fresh painting of the button. The glyph is a solid 16 by 16
  // square, 256 pixels, so more than 100 shows that it was drawn, and 0 that nothing of it is
  // left.
  const auto redPixels = [button] {
    const QImage picture = button->grab().toImage();
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) red += picture.pixelColor(x, y) == QColor(Qt::red);
    return red;
  };
  EXPECT_GT(redPixels(), 100) << "the glyph shows";
  // Assign copies the list pointer too, so the copy must also be told when the list goes; its
  // pointer is checked for null below.
  TRVSmartPopupProperties copy;
  copy.Assign(*ed.SmartPopupProperties());
  EXPECT_EQ(copy.ImageList(), images.get());
  images.reset();
  EXPECT_EQ(ed.SmartPopupProperties()->ImageList(), nullptr);
  EXPECT_EQ(copy.ImageList(), nullptr);
  EXPECT_EQ(redPixels(), 0) << "painted without the freed list";

  auto other = std::make_unique<TCustomImageList>(16, 16);
  ed.SmartPopupProperties()->SetImageList(other.get());
  // Now the other order: the settings go first and must take themselves off the list, or freeing
  // the list would call an object that no longer exists.
  ed.SetSmartPopupProperties(nullptr);
  other.reset();  // the freed settings are not called
}

TEST(SmartPopup, ShowingTwiceKeepsOneButtonAndHidingWithoutOneDoesNothing) {
  TEditor ed;
  ed.HideSmartPopup();
  EXPECT_FALSE(ed.SmartPopupVisible());
  ed.Data().AddNL("popup", 0, 0);
  ed.Format();
  ed.SetSmartPopupVisible(true);
  TRVSmartPopupButton* first = ShownButton(ed);
  ed.ShowSmartPopup();
  EXPECT_EQ(ShownButton(ed), first);
  // Counts the buttons among the viewport's children, since a second button left there would not
  // show through ShownButton, which returns just one.
  EXPECT_EQ(ed.viewport()->findChildren<TRVSmartPopupButton*>().size(), 1);
  ed.SetSmartPopupVisible(false);
  EXPECT_FALSE(ed.SmartPopupVisible());
  // Hiding removes the button from the viewport at once, without a turn of the event loop, rather
  // than leaving it there invisible.
  EXPECT_TRUE(ed.viewport()->findChildren<TRVSmartPopupButton*>().isEmpty());
  ed.HideSmartPopup();
}

TEST(SmartPopup, TheButtonStandsAtTheCaretItemsCornerInsideTheArea) {
  TEditor ed;  // 8 px a character, margins 5
  TRVEditRVData& data = ed.Data();
  data.AddNL("one", 0, 0);
  data.AddNL("second", 0, 0);
  data.AddNL(QString(34, u'w'), 0, 0);  // reaches the right edge
  ed.Format();
  struct Case {
    int item;
    TRVSmartPopupPosition position;
  };
  for (const Case& c : {Case{1, rvsppBottomRight}, Case{1, rvsppTopLeft}, Case{0, rvsppTopLeft},
                        Case{2, rvsppBottomRight}, Case{1, rvsppBottomLeft}, Case{1, rvsppTopRight}}) {
    ed.SmartPopupProperties()->SetPosition(c.position);
    ed.Caret(c.item, 1);
    ed.ShowSmartPopup();
    TRVSmartPopupButton* button = ShownButton(ed);
    ASSERT_NE(button, nullptr);
    const TRVDrawLineInfo* d = (*data.DrawItems)[data.GetItem(c.item)->DrawItemNo];
    // A draw item has document coordinates, while the button is placed in the viewport, so the
    // scroll offsets are taken off.
    const QRect item = QRect(d->Left, d->Top, d->Width, d->Height).translated(-data.GetHOffs(), -data.GetVOffs());
    QPoint expected;
    switch (c.position) {
      case rvsppTopLeft: expected = {item.left() - 20, item.top() - 20}; break;
      // The edge is left plus width because QRect::right() gives one pixel less. The 20 taken off
      // on the other sides is the size of a button that is not hot and has no image.
      case rvsppTopRight: expected = {item.left() + item.width(), item.top() - 20}; break;
      case rvsppBottomRight: expected = {item.left() + item.width(), item.top() + item.height()}; break;
      case rvsppBottomLeft: expected = {item.left() - 20, item.top() + item.height()}; break;
    }
    const int xLimit = std::max(ed.AreaWidth(), ed.viewport()->width());
    // The button is held inside the area on the left, right and top, but not at the bottom. Item 0
    // with the top-left position starts at the margin of 5, so 5 - 20 = -15 becomes 0.
    expected.setX(std::max(0, std::min(expected.x(), xLimit - 20)));
    expected.setY(std::max(0, expected.y()));
    EXPECT_EQ(button->pos(), expected) << c.item << " " << c.position;
    EXPECT_EQ(button->RVData, &data);
    EXPECT_EQ(button->ItemNo, c.item);
    EXPECT_EQ(button->Item, data.GetItem(c.item));
    // Hidden after each case so that the next ShowSmartPopup places the button anew for the new
    // caret item and position.
    ed.HideSmartPopup();
  }
  // The edge cases moved the button inside.
  ed.SmartPopupProperties()->SetPosition(rvsppTopLeft);
  ed.Caret(0, 1);
  ed.ShowSmartPopup();
  EXPECT_EQ(ShownButton(ed)->pos(), QPoint(0, 0));
}

// In a short document shown in the middle of the editor the button still stands at its item's corner.
TEST(SmartPopup, TheButtonFollowsItsItemDownTheMiddleOfTheEditor) {
  TEditor ed;
  ed.VAlign = rvveraMiddle;
  TRVEditRVData& data = ed.Data();
  data.AddNL("one", 0, 0);
  ed.Format();
  ed.Caret(0, 1);
  ed.ShowSmartPopup();
  TRVSmartPopupButton* button = ShownButton(ed);
  ASSERT_NE(button, nullptr);
  int left = 0, top = 0;
  ASSERT_TRUE(ed.GetItemClientCoords(0, left, top));
  // At the top of the editor the item would stand at the margin of 5. A larger value proves that
  // the shift is in effect, without which the position check would say nothing about it.
  ASSERT_GT(top, 5) << "shifted down";
  const TRVDrawLineInfo* d = (*data.DrawItems)[0];
  // The draw item supplies only the width and height; the shifted corner comes from
  // GetItemClientCoords. The position is the default one, bottom right.
  EXPECT_EQ(button->pos(), QPoint(left + d->Width, top + d->Height));
}

TEST(SmartPopup, TheButtonPaintsNormalAndHot) {
  TEditor ed;
  ed.Data().AddNL("popup", 0, 0);
  ed.Format();
  ed.ShowSmartPopup();
  TRVSmartPopupButton* button = ShownButton(ed);
  const QImage normal = button->grab().toImage();
  ASSERT_TRUE(normal.save(tavrino::test::OutputPath("smartpopup_normal.png")));
  button->MouseEnter();
  const QImage hot = button->grab().toImage();
  ASSERT_TRUE(hot.save(tavrino::test::OutputPath("smartpopup_hot.png")));
  const TRVSmartPopupProperties& p = *ed.SmartPopupProperties();
  EXPECT_EQ(normal.size(), QSize(20, 20));
  EXPECT_EQ(normal.pixelColor(10, 10), ToQColor(p.Color()));
  EXPECT_EQ(normal.pixelColor(0, 10), ToQColor(p.LineColor()));
  EXPECT_EQ(hot.size(), QSize(30, 20));
  EXPECT_EQ(hot.pixelColor(5, 5), ToQColor(p.HoverColor()));
  EXPECT_EQ(hot.pixelColor(0, 10), ToQColor(p.HoverLineColor()));
  // The triangle points down in the ten pixels gained.
  EXPECT_EQ(hot.pixelColor(23, 9), ToQColor(p.HoverLineColor()));
  // The gained pixels are columns 20 to 29. In column 23 the triangle's colour is there at row 9
  // and the background at row 14, so the shape has narrowed towards the bottom.
  EXPECT_EQ(hot.pixelColor(23, 14), ToQColor(p.HoverColor()));
}

TEST(SmartPopup, AnEditIsHidingTheButton) {
  TEditor ed;
  ed.Data().AddNL("popup", 0, 0);
  ed.Format();
  // Offset 6 is behind the last letter of "popup", so the key press adds a character to the item
  // the button stands at.
  ed.Caret(0, 6);
  ed.ShowSmartPopup();
  ASSERT_TRUE(ed.SmartPopupVisible());
  QTest::keyClick(&ed, 'x');
  EXPECT_FALSE(ed.SmartPopupVisible());
}


// The button is a control of its own over the document: a click on it is not also a click on the text below,
// which would move the caret there and leave the editor selecting with no release to come.
TEST(SmartPopup, TheMouseOverTheButtonStaysOnTheButton) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> gesture;
    int clicks;
  };
  const QPoint at(5, 5);
  const Case cases[] = {
      {"click", [&](QWidget* b) { x11::Click(b, at); }, 1},
      // As X11 delivers it: a click, then the second press only as the double-click event, then its release.
      {"double click", [&](QWidget* b) { x11::DoubleClick(b, at); }, 1},
      // The third press of a triple click is a press again.
      {"triple click", [&](QWidget* b) { x11::TripleClick(b, at); }, 2},
      // Its context-menu event comes between the press and the release; the editor's menu opens on no button.
      {"right click", [&](QWidget* b) { x11::RightClick(b, at); }, 0},
      {"move", [&](QWidget* b) { QTest::mouseMove(b, at); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditor ed;
    ed.Data().AddNL("popup words here", 0, 0);
    ed.Data().AddNL("second line of text", 0, 0);
    ed.Format();
    ed.Caret(0, 3);
    ed.ShowSmartPopup();
    TRVSmartPopupButton* button = ShownButton(ed);
    ASSERT_NE(button, nullptr);
    const QPoint under = button->mapTo(ed.viewport(), at);
    TCustomRVFormattedData* data = nullptr;
    int itemNo = -1, offs = 0;
    // Makes sure there is text below the point that gets the gesture. Over empty space the editor
    // might have nothing to react to, and the checks below would prove little.
    ASSERT_TRUE(ed.GetItemAt(under.x(), under.y(), data, itemNo, offs, true)) << "text lies under the button";
    int documentEvents = 0, clicks = 0;
    // The generic lambdas accept whatever arguments an event passes. A mouse event that reaches
    // the document is counted here, and each gesture must leave that count at 0.
    ed.OnMouseDown = ed.OnMouseUp = [&](auto...) { ++documentEvents; };
    ed.OnMouseMove = [&](auto...) { ++documentEvents; };
    ed.OnSmartPopupClick = [&](auto...) { ++clicks; };
    QApplication::processEvents();
    c.gesture(button);
    QApplication::processEvents();
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(documentEvents, 0);
    int startNo = 0, startOffs = 0, endNo = 0, endOffs = 0;
    // A caret without a selection gives equal bounds, so (0,3)-(0,3) shows both that the caret did
    // not move and that no selection was begun.
    ed.Data().GetSelectionBounds(startNo, startOffs, endNo, endOffs, true);
    EXPECT_EQ(std::tuple(startNo, startOffs, endNo, endOffs), std::tuple(0, 3, 0, 3)) << "the caret stays";
  }
}

}  // namespace
}  // namespace tavrino::rv::test
