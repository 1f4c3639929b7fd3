#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <functional>

#include "controls/base/imagelist.h"
#include "platform/base/timer.h"
#include "skin/base/skinplatform.h"
#include "skin/controls/skinhint.h"
#include "skin/controls/skinimagesmenu.h"
#include "skin/data/skindata.h"
#include "skinfixtures.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

using test::PixelAt;
using test::Rgb;

// Sixteen 16 x 16 images in shades of blue.
std::unique_ptr<rz::TCustomImageList> Images() {
  auto list = std::make_unique<rz::TCustomImageList>(16, 16);
  for (int i = 0; i < 16; ++i) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(2, 2, 12, 12, QColor(0, 8 * i, 255 - 8 * i));
    list->AddMasked(image, clWhite);
  }
  return list;
}

class SkinImagesMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    TTimer::UseManualClock(true);
    Menu.SetImages(List.get());
    Menu.SetColumnsCount(4);
    Menu.OnItemClick = [this](QObject*) { Log.push_back("itemclick"); };
    Menu.OnChange = [this](QObject*) { Log.push_back("change"); };
    Menu.OnMenuClose = [this](QObject*) { Log.push_back("close"); };
  }
  void TearDown() override {
    Menu.Hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TTimer::UseManualClock(false);
  }
  void AddCells(int Count) {
    for (int i = 0; i < Count; ++i) Menu.ImagesItems().Add().SetImageIndex(i);
  }
  // A header, seven cells and a button item with the caption; the fourth cell chosen.
  void AddColourMenu(const QString& ButtonCaption) {
    TbsImagesMenuItem& header = Menu.ImagesItems().Add();
    header.Header = true;
    header.SetCaption(QStringLiteral("Colours"));
    AddCells(7);
    TbsImagesMenuItem& button = Menu.ImagesItems().Add();
    button.Button = true;
    button.SetImageIndex(12);
    button.SetCaption(ButtonCaption);
    Menu.SetItemIndex(3);
  }
  TbsSkinImagesMenuPopupWindow* Open() {
    Menu.Popup(100, 100);
    return Menu.PopupWindow();
  }
  std::vector<TRect> Rects() {
    std::vector<TRect> rects;
    for (int i = 0; i < Menu.ImagesItems().Count(); ++i) rects.push_back(Menu.ImagesItems()[i].ItemRect);
    return rects;
  }

  std::unique_ptr<rz::TCustomImageList> List = Images();
  TbsSkinImagesMenu Menu;
  std::vector<QString> Log;
};

TEST_F(SkinImagesMenu, CellsAreLaidOutInRowsWithHeadersAndButtonsAcross) {
  AddCells(10);
  TbsSkinImagesMenuPopupWindow* popup = Open();
  ASSERT_NE(popup, nullptr);
  const std::vector<TRect> r = Rects();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i], (TRect{5 + 26 * i, 5, 31 + 26 * i, 31}));
  EXPECT_EQ(r[4].Top, 32);
  EXPECT_EQ(r[8], (TRect{5, 59, 31, 85}));
  EXPECT_EQ(r[9].Left, 31);
  EXPECT_EQ(popup->size(), QSize(114, 90));
  EXPECT_EQ(popup->pos(), QPoint(100, 100));
  Menu.Hide();

  // A header after two cells and a button item each start a row of their own.
  Menu.ImagesItems().Clear();
  AddCells(2);
  TbsImagesMenuItem& header = Menu.ImagesItems().Add();
  header.Header = true;
  header.SetCaption(QStringLiteral("Header"));
  AddCells(1);
  TbsImagesMenuItem& button = Menu.ImagesItems().Add();
  button.Button = true;
  button.SetCaption(QStringLiteral("More"));
  Open();
  const std::vector<TRect> h = Rects();
  EXPECT_EQ(h[2], (TRect{5, 32, 109, 58}));
  EXPECT_EQ(h[3], (TRect{5, 59, 31, 85}));
  EXPECT_EQ(h[4], (TRect{5, 86, 109, 112}));
}

TEST_F(SkinImagesMenu, KeysMoveTheHotItemAndChooseOrCancel) {
  AddCells(10);
  TbsSkinImagesMenuPopupWindow* popup = Open();
  QTest::keyClick(popup, Qt::Key_Down);
  EXPECT_EQ(popup->MouseInItem, 0);
  QTest::keyClick(popup, Qt::Key_Down);
  EXPECT_EQ(popup->MouseInItem, 4);
  QTest::keyClick(popup, Qt::Key_Right);
  EXPECT_EQ(popup->MouseInItem, 5);
  QTest::keyClick(popup, Qt::Key_Up);
  EXPECT_EQ(popup->MouseInItem, 1);
  QTest::keyClick(popup, Qt::Key_Left);
  QTest::keyClick(popup, Qt::Key_Left);
  EXPECT_EQ(popup->MouseInItem, 9);  // from the first item round to the last
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_EQ(Menu.PopupWindow(), nullptr);
  EXPECT_EQ(Menu.ItemIndex(), 9);
  EXPECT_EQ(Log, (std::vector<QString>{"close", "itemclick", "change"}));

  // Esc closes without a choice.
  Log.clear();
  popup = Open();
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Escape);
  EXPECT_EQ(Menu.PopupWindow(), nullptr);
  EXPECT_EQ(Menu.ItemIndex(), 9);
  EXPECT_EQ(Log, (std::vector<QString>{"close"}));

  // Enter with nothing hot accepts the item chosen before: its events again, but no change.
  Log.clear();
  int itemClicks = 0;
  Menu.ImagesItems()[9].OnClick = [&](QObject* s) { itemClicks += s == &Menu; };
  popup = Open();
  QTest::keyClick(popup, Qt::Key_Space);
  EXPECT_EQ(Log, (std::vector<QString>{"close", "itemclick"}));
  EXPECT_EQ(itemClicks, 1);
}

// A key with Alt held closes the menu without a choice, whatever key it is and whichever cell is hot: the
// key goes on to the closed window, which must not take it as a choice then or later.
TEST_F(SkinImagesMenu, AKeyWithAltClosesWithoutAChoice) {
  AddCells(6);
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Down, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    Log.clear();
    Menu.SetItemIndex(-1);
    TbsSkinImagesMenuPopupWindow* popup = Open();
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Right);
    ASSERT_EQ(popup->MouseInItem, 1);
    QTest::keyClick(popup, key, Qt::AltModifier);
    EXPECT_EQ(Menu.PopupWindow(), nullptr);
    EXPECT_EQ(Menu.ItemIndex(), -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Log, (std::vector<QString>{"close"}));

    // The next Enter with nothing hot accepts no cell: none was chosen.
    popup = Open();
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(Menu.ItemIndex(), -1);
    EXPECT_EQ(Log, (std::vector<QString>{"close", "close"}));
  }
}

TEST_F(SkinImagesMenu, DownSkipsALeadingHeader) {
  TbsImagesMenuItem& header = Menu.ImagesItems().Add();
  header.Header = true;
  AddCells(3);
  TbsSkinImagesMenuPopupWindow* popup = Open();
  QTest::keyClick(popup, Qt::Key_Down);
  EXPECT_EQ(popup->MouseInItem, 1);
  EXPECT_EQ(popup->ItemAtPoint(QPoint(50, 10)), -1);  // headers are never hit
}

TEST_F(SkinImagesMenu, TheMouseChoosesAnItemAndAClickOutsideCancels) {
  AddCells(6);
  TbsSkinImagesMenuPopupWindow* popup = Open();
  QTest::mouseMove(popup, QPoint(40, 40));
  EXPECT_EQ(popup->MouseInItem, 5);
  QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_EQ(Menu.ItemIndex(), 5);
  EXPECT_EQ(Log, (std::vector<QString>{"close", "itemclick", "change"}));

  Log.clear();
  popup = Open();
  QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(300, 300));
  EXPECT_EQ(Menu.PopupWindow(), nullptr);
  EXPECT_EQ(Log, (std::vector<QString>{"close"}));
}

TEST_F(SkinImagesMenu, AnItemsHintShowsAfterThePauseWhileTheMouseRestsOnIt) {
  TbsSkinHint hint;
  Menu.SetSkinHint(&hint);
  AddCells(6);
  for (int i = 0; i < 6; ++i)
    if (i != 2) Menu.ImagesItems()[i].Hint = QStringLiteral("cell %1").arg(i);
  TbsSkinImagesMenuPopupWindow* popup = Open();
  const auto centre = [&](int i) { return Menu.ImagesItems()[i].ItemRect.ToQRect().center(); };

  QTest::mouseMove(popup, centre(5));
  EXPECT_FALSE(hint.IsVisible()) << "not before the pause";
  TTimer::Advance(TbsSkinHint::HintPause);
  ASSERT_TRUE(hint.IsVisible());
  EXPECT_EQ(hint.HintWindow()->Caption(), QStringLiteral("cell 5"));
  hint.HintWindow()->grab().save(tavrino::test::OutputPath(QStringLiteral("skinimagesmenu-hint.png")));

  // Another item's hint replaces it after its own pause; an item without one shows none.
  QTest::mouseMove(popup, centre(1));
  EXPECT_FALSE(hint.IsVisible());
  TTimer::Advance(TbsSkinHint::HintPause);
  EXPECT_EQ(hint.HintWindow()->Caption(), QStringLiteral("cell 1"));
  QTest::mouseMove(popup, centre(2));
  TTimer::Advance(TbsSkinHint::HintPause);
  EXPECT_FALSE(hint.IsVisible());

  // Without ShowHints no hint shows at all.
  Menu.ShowHints = false;
  QTest::mouseMove(popup, centre(0));
  TTimer::Advance(TbsSkinHint::HintPause);
  EXPECT_FALSE(hint.IsVisible());
  Menu.ShowHints = true;

  // Off the items, leaving the menu and a click each hide it.
  const struct {
    const char* What;
    std::function<void()> Do;
  } hiders[] = {
      {"off the items", [&] { QTest::mouseMove(popup, QPoint(popup->width() - 1, popup->height() - 1)); }},
      {"leaving", [&] {
         QEvent leave(QEvent::Leave);
         QCoreApplication::sendEvent(popup, &leave);
       }},
      // Off the items, so that the release chooses nothing.
      {"a click", [&] {
         const QPoint corner(popup->width() - 1, popup->height() - 1);
         QTest::mousePress(popup, Qt::LeftButton, {}, corner);
         QTest::mouseRelease(popup, Qt::LeftButton, {}, corner);
       }},
  };
  for (const auto& h : hiders) {
    SCOPED_TRACE(h.What);
    QTest::mouseMove(popup, centre(3));
    QTest::mouseMove(popup, centre(4));
    TTimer::Advance(TbsSkinHint::HintPause);
    ASSERT_TRUE(hint.IsVisible());
    h.Do();
    EXPECT_FALSE(hint.IsVisible());
  }
}

TEST_F(SkinImagesMenu, ThePopupStaysInsideTheWorkArea) {
  AddCells(10);
  TRect area;
  GetMonitorArea(nullptr, true, area);
  Menu.Popup(area.Right - 20, area.Bottom - 10);
  TbsSkinImagesMenuPopupWindow* popup = Menu.PopupWindow();
  EXPECT_EQ(popup->pos(), QPoint(area.Right - 114, area.Bottom - 10 - 90));
  Menu.Hide();
  Menu.PopupFromRect({area.Left - 50, area.Bottom - 40, area.Left - 30, area.Bottom - 20});
  EXPECT_EQ(Menu.PopupWindow()->pos(), QPoint(area.Left, area.Bottom - 40 - 90));
}

TEST_F(SkinImagesMenu, OpacityIsSetOrFadedInStepsOfTen) {
  AddCells(3);
  Menu.AlphaBlend = true;
  TbsSkinImagesMenuPopupWindow* popup = Open();
  EXPECT_EQ(qRound(popup->windowOpacity() * 255), 200);
  Menu.Hide();

  Menu.AlphaBlendAnimation = true;
  popup = Open();
  std::vector<int> steps{qRound(popup->windowOpacity() * 255)};
  while (popup->Fading()) {
    TTimer::Advance(6);
    steps.push_back(qRound(popup->windowOpacity() * 255));
  }
  std::vector<int> expected;
  for (int v = 10; v <= 200; v += 10) expected.push_back(v);
  EXPECT_EQ(steps, expected);
}

TEST_F(SkinImagesMenu, WithoutImagesOrItemsTheMenuStaysSafe) {
  rz::TCustomImageList empty(16, 16);
  Menu.SetImages(&empty);
  int popups = 0;
  Menu.OnMenuPopup = [&](QObject*) { ++popups; };
  Menu.Popup(10, 10);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(Menu.PopupWindow(), nullptr);

  // Images but no items: a window without rows instead of reading past the item list.
  Menu.SetImages(List.get());
  TbsSkinImagesMenuPopupWindow* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->size(), QSize(114, 10));
  QTest::keyClick(popup, Qt::Key_Down);
  QTest::keyClick(popup, Qt::Key_Left);
  QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_EQ(Menu.ItemIndex(), -1);
  EXPECT_EQ(Menu.SelectedItem(), nullptr);

  Menu.SetColumnsCount(0);
  Menu.SetColumnsCount(51);
  EXPECT_EQ(Menu.ColumnsCount(), 4);
}

// Counts the key presses the application delivers.
class TKeyCounter : public QObject {
 public:
  int Keys = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++Keys;
    return false;
  }
};

TEST_F(SkinImagesMenu, ClosingOrFreeingTheMenuTakesOnlyItsOwnHookBack) {
  AddCells(4);
  QWidget other;
  other.show();
  TbsSkinImagesMenuPopupWindow* popup = Open();
  TKeyCounter counter;
  qApp->installEventFilter(&counter);  // another hook installed while the menu is open
  QTest::keyClick(popup, Qt::Key_Escape);
  QTest::keyClick(&other, Qt::Key_A);
  EXPECT_GE(counter.Keys, 1);  // still in place after the menu closed
  qApp->removeEventFilter(&counter);

  // A menu freed while open leaves no hook behind that would eat keys or reach freed memory.
  auto menu = std::make_unique<TbsSkinImagesMenu>();
  menu->SetImages(List.get());
  menu->ImagesItems().Add().SetImageIndex(0);
  menu->Popup(10, 10);
  ASSERT_NE(menu->PopupWindow(), nullptr);
  menu.reset();
  counter.Keys = 0;
  qApp->installEventFilter(&counter);
  QTest::keyClick(&other, Qt::Key_B);
  qApp->removeEventFilter(&counter);
  EXPECT_EQ(counter.Keys, 1);
}

TEST_F(SkinImagesMenu, LooksRight) {
  AddColourMenu(QStringLiteral("More colours"));
  TbsSkinImagesMenuPopupWindow* popup = Open();
  popup->MouseInItem = 6;
  const QImage shot = popup->grab().toImage();
  EXPECT_TRUE(shot.save(tavrino::test::OutputPath(QStringLiteral("skinimagesmenu.png"))));
  EXPECT_EQ(PixelAt(shot, 0, 0), Rgb(clBtnShadow));
  EXPECT_EQ(PixelAt(shot, 2, 2), Rgb(clWindow));
  const TRect selected = Menu.ImagesItems()[3].ItemRect, hot = Menu.ImagesItems()[6].ItemRect;
  EXPECT_EQ(PixelAt(shot, selected.Left, selected.Top), 0x800000);
  EXPECT_EQ(PixelAt(shot, selected.Left + 2, selected.Top + 2), 0xB59385);
  EXPECT_EQ(PixelAt(shot, hot.Left + 2, hot.Top + 2), 0xD2BDB6);
}

// Some pixel of Area is within a small distance of the colour (text edges are smoothed).
bool Shows(const QImage& Image, const QRect& Area, QRgb Colour) {
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x) {
      const QRgb p = Image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(Colour)) + std::abs(qGreen(p) - qGreen(Colour)) + std::abs(qBlue(p) - qBlue(Colour)) < 60)
        return true;
    }
  return false;
}

TEST_F(SkinImagesMenu, TheSampleSkinGivesTheWindowItsShapeFramesHeadersAndCaptions) {
  TbsSkinData skin;
  skin.LoadFromFile(tavrino::test::DataPath(QStringLiteral("skin/sample/skin.ini")));
  ASSERT_FALSE(skin.Empty);
  Menu.SetSkinData(&skin);
  AddColourMenu(QStringLiteral("More"));
  TbsSkinImagesMenuPopupWindow* popup = Open();
  ASSERT_TRUE(popup->FSkinSupport);

  // The items start at the record's item rectangle; a header is as high as the label band.
  const std::vector<TRect> r = Rects();
  EXPECT_EQ(r[0], (TRect{5, 5, 109, 23}));
  EXPECT_EQ(r[1], (TRect{5, 24, 31, 50}));
  EXPECT_EQ(r[8], (TRect{5, 78, 109, 104}));
  // The window picture grows by what the rows need beyond its item rectangle.
  EXPECT_EQ(popup->size(), QSize(60 + 104 - 50, 50 + 99 - 40));
  EXPECT_EQ(popup->NewItemsRect, (TRect{5, 5, 109, 104}));
  // The mask cuts the corners off the window.
  ASSERT_TRUE(popup->FRgn.has_value());
  EXPECT_FALSE(popup->FRgn->contains(QPoint(0, 0)));
  EXPECT_FALSE(popup->FRgn->contains(QPoint(popup->width() - 1, popup->height() - 1)));
  EXPECT_TRUE(popup->FRgn->contains(QPoint(1, 2)));
  EXPECT_TRUE(popup->FRgn->contains(QPoint(popup->width() / 2, popup->height() / 2)));

  const QImage& controls = skin.FActivePictures[0];
  const QImage& window = skin.FActivePictures[1];
  const auto look = [&](const char* name) {
    popup->repaint();
    const QImage shot = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shot.save(tavrino::test::OutputPath(QString::fromLatin1(name))));
    return shot;
  };
  popup->MouseInItem = 6;
  QImage shot = look("skinimagesmenu-skinned.png");
  // The window's corners are the picture's.
  EXPECT_EQ(shot.pixel(2, 2), window.pixel(2, 2));
  EXPECT_EQ(shot.pixel(popup->width() - 3, popup->height() - 3), window.pixel(57, 47));
  // The chosen cell is framed by the resize button pressed, the hot one by it hot, both at the cell's size.
  const auto frameCorner = [&](int item) { return shot.pixel(r[item].Left + 1, r[item].Top + 1); };
  EXPECT_EQ(frameCorner(3), controls.pixel(49, 65));
  EXPECT_EQ(frameCorner(6), controls.pixel(25, 65));
  EXPECT_EQ(shot.pixel(r[3].Right - 2, r[3].Bottom - 2), controls.pixel(70, 84));
  // The header is the label band drawn across the row, with its caption in the label's white.
  EXPECT_EQ(shot.pixel(r[0].Left + 1, r[0].Top + 1), controls.pixel(1, 87));
  EXPECT_EQ(shot.pixel(r[0].Right - 2, r[0].Top + 1), controls.pixel(46, 87));
  EXPECT_TRUE(Shows(shot, r[0].ToQRect(), qRgb(255, 255, 255)));
  // The button's caption is in the menu item's colour at rest, the button's active colour hot and its
  // down colour chosen.
  const QRect caption = r[8].ToQRect().adjusted(List->Width() + 5, 2, -2, -2);
  EXPECT_TRUE(Shows(shot, caption, qRgb(0xC0, 0, 0)));
  popup->MouseInItem = 8;
  shot = look("skinimagesmenu-skinned-hot.png");
  EXPECT_TRUE(Shows(shot, caption, qRgb(0, 0x80, 0)));
  EXPECT_FALSE(Shows(shot, caption, qRgb(0xC0, 0, 0)));
  popup->MouseInItem = -1;
  Menu.SetItemIndex(8);
  shot = look("skinimagesmenu-skinned-chosen.png");
  EXPECT_TRUE(Shows(shot, caption, qRgb(0, 0, 0xC0)));

  // Without the skin's font the menu's own one draws, in the menu item's colour all the same.
  Menu.UseSkinFont = false;
  Menu.SetItemIndex(-1);
  shot = look("skinimagesmenu-skinned-ownfont.png");
  EXPECT_TRUE(Shows(shot, caption, qRgb(0xC0, 0, 0)));
}

TEST_F(SkinImagesMenu, ThePopupKeepsToTheActiveFormTheVisibleMainFormOrItsOwner) {
  QWidget owner, main, active;
  TbsSkinImagesMenu menu(&owner);
  menu.SetImages(List.get());
  menu.ImagesItems().Add().SetImageIndex(0);
  SetApplicationMainForm(&main);
  main.show();
  active.show();
  // Another window's activation closes the menu: each case opens it anew.
  const auto reference = [&] {
    menu.Popup(10, 10);
    QWidget* form = menu.PopupWindow() ? menu.PopupWindow()->ReferenceForm() : nullptr;
    menu.Hide();
    return form;
  };
  QApplication::setActiveWindow(&active);
  EXPECT_EQ(reference(), &active);
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(reference(), &main);
  main.hide();
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(reference(), &owner);
  SetApplicationMainForm(nullptr);
  main.show();
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(reference(), &owner) << "a form the application did not name is not its main form";
}


// The popup is sized, shaped and laid out for the skin it opened with; a skin that changes while it is
// open, or a popup record whose window picture is missing, must not leave it painting an unpainted ground.
TEST_F(SkinImagesMenu, AGroundIsPaintedWhateverTheSkinDoesWhileOpen) {
  const QString sample = tavrino::test::DataPath(QStringLiteral("skin/sample/skin.ini"));
  AddCells(3);
  const auto look = [](TbsSkinImagesMenuPopupWindow* popup, const char* name) {
    popup->repaint();
    const QImage shot = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shot.save(tavrino::test::OutputPath(QString::fromLatin1(name))));
    return shot;
  };

  // Opened plain, then a skin loads: the plain frame stays.
  {
    TbsSkinData skin;
    Menu.SetSkinData(&skin);
    TbsSkinImagesMenuPopupWindow* popup = Open();
    ASSERT_FALSE(popup->FSkinSupport);
    skin.LoadFromFile(sample);
    ASSERT_FALSE(skin.Empty);
    const QImage shot = look(popup, "skinimagesmenu-skin-loaded-while-open.png");
    EXPECT_EQ(PixelAt(shot, 0, 0), Rgb(clBtnShadow));
    EXPECT_EQ(PixelAt(shot, popup->width() - 2, popup->height() - 2), Rgb(clWindow));
    Menu.Hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Opened skinned, then the skin is cleared: the window keeps the picture it was shaped for.
  {
    TbsSkinData skin;
    skin.LoadFromFile(sample);
    Menu.SetSkinData(&skin);
    TbsSkinImagesMenuPopupWindow* popup = Open();
    ASSERT_TRUE(popup->FSkinSupport);
    const QImage window = skin.FActivePictures[1];
    skin.ClearSkin();
    const QImage shot = look(popup, "skinimagesmenu-skin-cleared-while-open.png");
    EXPECT_EQ(shot.pixel(2, 2), window.pixel(2, 2));
    EXPECT_EQ(shot.pixel(popup->width() - 3, popup->height() - 3), window.pixel(57, 47));
    Menu.Hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A popup record naming a picture the skin does not have: the plain look, laid out as such.
  {
    TbsSkinData skin;
    skin.LoadFromFile(sample);
    skin.PopupWindow->WindowPictureIndex = 99;
    Menu.SetSkinData(&skin);
    TbsSkinImagesMenuPopupWindow* popup = Open();
    EXPECT_FALSE(popup->FSkinSupport);
    EXPECT_EQ(Rects()[0], (TRect{5, 5, 31, 31}));
    EXPECT_EQ(popup->size(), QSize(4 * 26 + 10, 26 + 10));
    const QImage shot = look(popup, "skinimagesmenu-skin-without-window-picture.png");
    EXPECT_EQ(PixelAt(shot, 0, 0), Rgb(clBtnShadow));
    EXPECT_EQ(PixelAt(shot, popup->width() - 2, popup->height() - 2), Rgb(clWindow));
    Menu.Hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  Menu.SetSkinData(nullptr);
}

}  // namespace
}  // namespace tavrino::skin
