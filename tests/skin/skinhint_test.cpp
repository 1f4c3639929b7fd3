/*
 * Exercises the hint component from the outside: each test shows a hint, then reads back the
 * window's geometry, caption, opacity or grabbed pixels. Timers run on a manual clock, so pauses
 * and fades move on only when a test calls TTimer::Advance, and the results do not depend on real
 * time. Expected sizes come from measuring the same text with the hint's own font, which keeps the
 * numbers independent of the fonts installed. The clock setting and the active hint component are
 * shared by the whole process, so the tests put the clock back when they finish.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>

#include "controls/base/imagelist.h"
#include "platform/base/timer.h"
#include "skin/base/skinplatform.h"
#include "skin/controls/skincontrol.h"
#include "skin/controls/skinhint.h"
#include "skinfixtures.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

using test::PixelAt;
using test::Rgb;

// GoogleTest builds a new fixture for each test, so every test starts with its own Hint in its
// default state.
class SkinHint : public ::testing::Test {
 protected:
  void SetUp() override {
    TTimer::UseManualClock(true);
    GetScreenArea(false, Screen);
  }
  void TearDown() override { TTimer::UseManualClock(false); }

  // DT_CALCRECT makes DrawText grow the empty rectangle to fit the text instead of drawing it. The
  // result is the bare text size, without the hint's margin.
  QSize TextSize(const QString& Text) {
    auto canvas = TCanvas::CreateMeasuringCanvas();
    canvas->Font = Hint.DefaultFont;
    QRect r;
    canvas->DrawText(Text, r, DT_CALCRECT);
    return r.size();
  }
  // Asks the component for its window at every call, so no test holds on to a window pointer
  // between showings. HintWindow() must not be null here.
  TbsSkinHintWindow& Window() { return *Hint.HintWindow(); }

  TRect Screen;
  TbsSkinHint Hint;
};

// The bounding box of the pixels in Ink.
QRect InkBox(const QImage& Image, TColor Ink) {
  // A default QRect is null, and uniting it with a pixel gives just that pixel. If no pixel
  // matches, the box stays null and isEmpty() tells the caller so. Only exact matches count: a
  // smoothed text edge of a blended colour is left out.
  QRect box;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if (PixelAt(Image, x, y) == Ink) box |= QRect(x, y, 1, 1);
  return box;
}

TEST_F(SkinHint, APlainHintIsTheTextSizePlusFourWithTheTextAtTwoTwo) {
  const QString text = QStringLiteral("Next page");
  const QSize size = TextSize(text);
  Hint.ActivateHint(QPoint(100, 100), text);
  EXPECT_TRUE(Hint.IsVisible());
  // The margin is two pixels on each side: a text of 60 x 13 gives a window of 64 x 17.
  EXPECT_EQ(Window().geometry(), QRect(100, 100, size.width() + 4, size.height() + 4));

  const QImage shot = Window().grab().toImage();
  EXPECT_EQ(PixelAt(shot, 0, 0), Rgb(clBtnShadow));
  EXPECT_EQ(PixelAt(shot, 1, 1), Rgb(clInfoBk));
  // The same text drawn at (0, 0) on its own: the hint's ink is that, two pixels in.
  QImage alone(size, QImage::Format_RGB32);
  // The ground must be the hint's own background colour, so that smoothed glyph edges blend the
  // same way in both pictures.
  alone.fill(ToQColor(clInfoBk));
  {
    // The inner scope ends the canvas's work on the image before its pixels are read.
    TCanvas canvas(&alone);
    canvas.Font = Hint.DefaultFont;
    canvas.Font.Color = clInfoText;
    canvas.Brush.Style = bsClear;
    QRect r(QPoint(0, 0), size);
    canvas.DrawText(text, r, 0);
  }
  const QRect ink = InkBox(alone, Rgb(clInfoText));
  // Without any ink the comparison of the two boxes would prove nothing about where the text
  // stands.
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_EQ(InkBox(shot, Rgb(clInfoText)), ink.translated(2, 2));

  Hint.HideHint();
  EXPECT_FALSE(Hint.IsVisible());
}

TEST_F(SkinHint, AHintPassingTheAreaMovesToTheOtherSideOfThePoint) {
  const QString text = QStringLiteral("Zoom out");
  const QSize size = TextSize(text) + QSize(4, 4);
  Hint.ActivateHint(QPoint(Screen.Right - 10, Screen.Bottom - 5), text);
  // The hint needs more than the 10 and 5 pixels left, so it flips on both axes and ends two
  // pixels short of the point. With Right at 1000 and a hint 64 wide, x is 1000 - 10 - 64 - 2 =
  // 924.
  EXPECT_EQ(Window().pos(), QPoint(Screen.Right - 10 - size.width() - 2, Screen.Bottom - 5 - size.height() - 2));

  // Next to a rectangle: centred on it, above it with ATop.
  Hint.HintWindow()->ActivateHintFromRect({200, 200, 300, 220}, text, true);
  // The rectangle's middle is (200 + 300) / 2 = 250. A hint of 64 x 17 stands at x = 250 - 32 =
  // 218 and y = 200 - 17 = 183, so its lower edge touches the rectangle's top.
  EXPECT_EQ(Window().geometry(), QRect(250 - size.width() / 2, 200 - size.height(), size.width(), size.height()));
  Hint.HintWindow()->ActivateHintFromRect({200, 200, 300, 220}, text, false);
  EXPECT_EQ(Window().y(), 220);
}

// The step is a whole number: 200 / 15 gives 13. Fifteen steps reach 195, and one shorter step
// then lands exactly on 200.
TEST_F(SkinHint, TheFadeRisesInFifteenthsOfTheFinalOpacity) {
  Hint.AlphaBlend = true;
  Hint.AlphaBlendAnimation = true;
  Hint.AlphaBlendValue = 200;
  Hint.ActivateHint(QPoint(50, 50), QStringLiteral("fade"));
  // The first reading is taken before the clock moves, so it records the fully transparent start
  // of the fade. Each Advance(4) below then brings one step.
  std::vector<int> steps{qRound(Window().windowOpacity() * 255)};
  while (Window().Fading()) {
    TTimer::Advance(4);
    steps.push_back(qRound(Window().windowOpacity() * 255));
  }
  std::vector<int> expected{0};
  for (int v = 13; v < 200; v += 13) expected.push_back(v);
  expected.push_back(200);
  EXPECT_EQ(steps, expected);

  Hint.AlphaBlendAnimation = false;
  Hint.AlphaBlendValue = 120;
  Hint.ActivateHint(QPoint(50, 50), QStringLiteral("half"));
  EXPECT_EQ(qRound(Window().windowOpacity() * 255), 120);
}

// The opacity asked for holds whatever came before: a translucency switched off and on again, or a fade
// cut short by hiding the hint.
TEST_F(SkinHint, EachShowingHasTheOpacityItAsksFor) {
  // Turns Qt's 0 to 1 opacity back into the 0 to 255 scale of AlphaBlendValue; rounding absorbs
  // the loss of the conversion.
  const auto opacity = [&] { return qRound(Window().windowOpacity() * 255); };
  Hint.AlphaBlend = true;
  Hint.AlphaBlendValue = 120;
  Hint.ActivateHint(QPoint(50, 50), QStringLiteral("translucent"));
  EXPECT_EQ(opacity(), 120);
  Hint.AlphaBlend = false;
  Hint.ActivateHint(QPoint(50, 50), QStringLiteral("opaque"));
  EXPECT_EQ(opacity(), 255);
  Hint.AlphaBlend = true;
  Hint.ActivateHint(QPoint(50, 50), QStringLiteral("translucent again"));
  EXPECT_EQ(opacity(), 120);

  Hint.AlphaBlendAnimation = true;
  Hint.AlphaBlendValue = 200;
  Hint.ActivateHint(QPoint(50, 50), QStringLiteral("fading"));
  TTimer::Advance(4);
  TTimer::Advance(4);
  // Two steps of 13 bring the fade to about 26 of 200, so hiding the hint now really interrupts
  // it.
  ASSERT_TRUE(Window().Fading());
  Hint.HideHint();
  Hint.AlphaBlendAnimation = false;
  Hint.ActivateHint(QPoint(50, 50), QStringLiteral("no fade"));
  EXPECT_EQ(opacity(), 200);

  // A fade cut short by the next showing leaves no part opacity either.
  Hint.AlphaBlendAnimation = true;
  Hint.ActivateHint(QPoint(50, 50), QStringLiteral("fading"));
  TTimer::Advance(4);
  Hint.AlphaBlendAnimation = false;
  Hint.ActivateHint(QPoint(50, 50), QStringLiteral("no fade"));
  EXPECT_EQ(opacity(), 200);
  // The opacity alone would not show a fade timer still running, which could change it later.
  EXPECT_FALSE(Window().Fading());
}

// The hint keeps to the monitor of the active form, else of the visible main form, else to the whole screen.
TEST_F(SkinHint, TheHintKeepsToTheActiveFormOrTheVisibleMainForm) {
  QWidget main, active;
  SetApplicationMainForm(&main);
  main.show();
  active.show();
  QApplication::setActiveWindow(&active);
  EXPECT_EQ(Window().ReferenceForm(), &active);
  QApplication::setActiveWindow(nullptr);
  EXPECT_EQ(Window().ReferenceForm(), &main);
  main.hide();
  EXPECT_EQ(Window().ReferenceForm(), nullptr);
  // The named main form is a local of this test, so the application must let go of it before it is
  // destroyed.
  SetApplicationMainForm(nullptr);
  main.show();
  EXPECT_EQ(Window().ReferenceForm(), nullptr) << "a form the application did not name is not its main form";
}

// A separator becomes a line feed followed by a carriage return. As the replacement itself holds
// both characters, text already inserted must not be searched again: "a\nb" with separator "\n"
// gives "a\n\rb" and stops there. An empty separator leaves the text as it is.
TEST_F(SkinHint, LineSeparatorsBecomeLineBreaksInOnePass) {
  struct Case {
    QString separator, text, caption;
  } cases[] = {
      {"@", "a@b@c", "a\n\rb\n\rc"},
      {"\n", "a\nb", "a\n\rb"},  // a separator holding a line break no longer comes back for ever
      {"\r", "a\rb", "a\n\rb"},
      {"", "a@b", "a@b"},
  };
  for (const Case& c : cases) {
    Hint.LineSeparator = c.separator;
    Hint.ActivateHint(QPoint(10, 10), c.text);
    EXPECT_EQ(Window().Caption(), c.caption);
  }
  // Each separator is one line break.
  Hint.LineSeparator = QStringLiteral("@");
  Hint.ActivateHint(QPoint(10, 10), QStringLiteral("line@line"));
  // The pair of characters must count as one break: the height is that of two lines plus the
  // margin, not three.
  EXPECT_EQ(Window().height(), TextSize(QStringLiteral("line\nline")).height() + 4);
}

// The second call comes at 300. At 600 its pause has run for 300 and nothing shows; at 800 it has
// run for 500 and the hint appears. Had the first pause gone on, the hint would already be there
// at 600.
TEST_F(SkinHint, DelayedHintsShowTheLastTextOnceAndCanBeCancelled) {
  Hint.ActivateHint2(QStringLiteral("first"));
  TTimer::Advance(300);
  Hint.ActivateHint2(QStringLiteral("second"));
  TTimer::Advance(300);
  EXPECT_FALSE(Hint.IsVisible());  // the pause starts again with the second call
  TTimer::Advance(200);
  EXPECT_TRUE(Hint.IsVisible());
  EXPECT_EQ(Window().Caption(), QStringLiteral("second"));
  TTimer::Advance(TbsSkinHint::HintHidePause);
  EXPECT_FALSE(Hint.IsVisible());
  TTimer::Advance(5000);
  EXPECT_FALSE(Hint.IsVisible());

  Hint.ActivateHint3({100, 100, 200, 120}, QStringLiteral("third"), false);
  Hint.HideHint();
  // Well past the pause, so a pending showing that HideHint had failed to cancel would appear by
  // now.
  TTimer::Advance(1000);
  EXPECT_FALSE(Hint.IsVisible());
}

TEST_F(SkinHint, OnlyTheFirstActiveComponentShowsHints) {
  auto second = std::make_unique<TbsSkinHint>();
  EXPECT_EQ(TbsSkinHint::FindActiveSkinHint(), &Hint);
  second->SetActive(true);
  EXPECT_FALSE(Hint.Active());
  EXPECT_EQ(TbsSkinHint::FindActiveSkinHint(), second.get());
  second.reset();
  // Activating the second component switched the first one off, and destroying the second does not
  // switch it on again.
  EXPECT_EQ(TbsSkinHint::FindActiveSkinHint(), nullptr);
  Hint.ActivateHint(QPoint(10, 10), QStringLiteral("nobody shows me"));
  EXPECT_FALSE(Hint.IsVisible());
  Hint.SetActive(true);
}

// Does without the fixture, whose own Hint would still be alive when the last component is meant
// to be gone. It therefore has to switch the manual clock on and off itself.
TEST(SkinHintApplication, ToolTipsShowInTheSkinnedWindowWhileAComponentLives) {
  TTimer::UseManualClock(true);
  QWidget form;
  form.resize(200, 100);
  TbsSkinCustomControl control(&form);
  control.SetBounds(10, 10, 50, 30);
  control.SetHint(QStringLiteral("Original size"));
  control.HintTitle = QStringLiteral("Zoom");
  form.show();
  QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), control.mapToGlobal(QPoint(5, 5)));
  auto hint = std::make_unique<TbsSkinHint>();
  QString shown;
  // The handler gets the text and the permission by reference and can change both. Here it allows
  // the hint only if the control passed in is the one the event was sent to.
  hint->OnShowHint = [&](QString& text, bool& canShow, QWidget* c) {
    shown = text;
    canShow = c == &control;
  };
  // sendEvent delivers at once, and the window is expected without any move of the clock: the tool
  // tip event adds no pause of its own.
  QApplication::sendEvent(&control, &tip);
  TbsSkinHintWindow* window = TbsSkinHint::ApplicationHintWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Caption(), QStringLiteral("Original size"));
  EXPECT_EQ(shown, QStringLiteral("Original size"));
  EXPECT_TRUE(window->AExtendedStyle);  // the control's title asks for the extended layout
  EXPECT_EQ(hint->FHintTitle, QStringLiteral("Zoom"));
  EXPECT_EQ(window->pos(), control.mapToGlobal(QPoint(5, 5)) + QPoint(0, 32));
  TTimer::Advance(TbsSkinHint::HintHidePause);
  EXPECT_FALSE(window->isVisible());

  // When the last component goes, so does its hold on the application's tool tips.
  hint.reset();
  EXPECT_EQ(TbsSkinHint::ApplicationHintWindow(), nullptr);
  // Checks only that a tool tip event can still be delivered with no component left.
  QApplication::sendEvent(&control, &tip);
  TTimer::UseManualClock(false);
}

TEST_F(SkinHint, LooksRight) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  rz::TCustomImageList images(16, 16);
  images.Add(image);
  Hint.ActivateHint(QPoint(10, 10), QStringLiteral("Previous page@Page Up"));
  const QImage plain = Window().grab().toImage();
  Hint.ActivateHintEx(QPoint(10, 10), QStringLiteral("Zoom in"), QStringLiteral("Makes the screen larger"), 0,
                      &images);
  const QImage extended = Window().grab().toImage();
  QImage both(std::max(plain.width(), extended.width()), plain.height() + extended.height() + 4,
              QImage::Format_RGB32);
  both.fill(Qt::white);
  {
    // The painter must be finished before the picture is saved, hence the scope.
    QPainter p(&both);
    p.drawImage(0, 0, plain);
    p.drawImage(0, plain.height() + 4, extended);
  }
  EXPECT_TRUE(both.save(tavrino::test::OutputPath(QStringLiteral("skinhint.png"))));
  // 0x008000 is Qt::darkGreen, the fill of the list's image. A width of 16 shows that the image is
  // drawn whole and unscaled.
  EXPECT_EQ(InkBox(extended, 0x008000).width(), 16);
}

// A skin whose hint picture is the sample's popup-window picture.
void UseWindowPictureForHints(TbsSkinData& Skin) {
  // Both records must exist, so the skin has to be loaded first. Only the picture's index is
  // copied; the picture stays in the skin's list.
  const TbsDataSkinPopupWindow& popup = *Skin.PopupWindow;
  TbsDataSkinHintWindow& hint = *Skin.HintWindow;
  hint.WindowPictureIndex = popup.WindowPictureIndex;
  hint.LTPoint = popup.LTPoint;
  hint.RTPoint = popup.RTPoint;
  hint.LBPoint = popup.LBPoint;
  hint.RBPoint = popup.RBPoint;
  hint.ClRect = popup.ItemsRect;
}

// A showing keeps the skin it was measured and shaped for; a skin cleared meanwhile, or a hint record
// whose picture the skin lacks, must not leave the window unpainted.
TEST_F(SkinHint, AGroundIsPaintedWhateverTheSkinDoesWhileShown) {
  const QString sample = tavrino::test::DataPath(QStringLiteral("skin/sample/skin.ini"));
  const QString text = QStringLiteral("Next page");
  {
    TbsSkinData skin;
    skin.LoadFromFile(sample);
    UseWindowPictureForHints(skin);
    // Copied before the skin is cleared, because the list it comes from does not outlast ClearSkin
    // as a source for the comparison.
    const QImage picture = skin.FActivePictures[size_t(skin.HintWindow->WindowPictureIndex)];
    Hint.SetSkinData(&skin);
    Hint.ActivateHint(QPoint(100, 100), text);
    ASSERT_TRUE(Hint.IsVisible());
    skin.ClearSkin();
    Window().repaint();
    const QImage shot = Window().grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(shot.save(tavrino::test::OutputPath(QStringLiteral("skinhint-skin-cleared-while-shown.png"))));
    EXPECT_EQ(shot.pixel(2, 2), picture.pixel(2, 2));
    // Corners are not stretched, so they are compared by their distance from the far edge: in a
    // picture of 60 x 50 this is the pixel (57, 47), whatever the window's size.
    EXPECT_EQ(shot.pixel(shot.width() - 3, shot.height() - 3),
              picture.pixel(picture.width() - 3, picture.height() - 3));
    Hint.HideHint();
    // Hint outlives this block's skin, so it must be detached before the skin is destroyed.
    Hint.SetSkinData(nullptr);
  }
  {
    TbsSkinData skin;
    skin.LoadFromFile(sample);
    UseWindowPictureForHints(skin);
    // No picture has this index, so the hint must fall back to the plain look in its measuring as
    // well as its painting: text size plus four, with the plain border and background.
    skin.HintWindow->WindowPictureIndex = 99;
    Hint.SetSkinData(&skin);
    Hint.ActivateHint(QPoint(100, 100), text);
    const QSize size = TextSize(text);
    EXPECT_EQ(Window().size(), QSize(size.width() + 4, size.height() + 4));
    const QImage shot = Window().grab().toImage();
    EXPECT_EQ(PixelAt(shot, 0, 0), Rgb(clBtnShadow));
    EXPECT_EQ(PixelAt(shot, 1, 1), Rgb(clInfoBk));
    Hint.HideHint();
    Hint.SetSkinData(nullptr);
  }
  {
    // A record without corner points paints no ground: the text stands on a fresh white bitmap.
    TbsSkinData skin;
    skin.LoadFromFile(sample);
    UseWindowPictureForHints(skin);
    TbsDataSkinHintWindow& hint = *skin.HintWindow;
    hint.LTPoint = hint.RTPoint = hint.LBPoint = hint.RBPoint = TPoint();
    Hint.SetSkinData(&skin);
    Hint.ActivateHint(QPoint(100, 100), text);
    const QImage shot = Window().grab().toImage();
    EXPECT_EQ(PixelAt(shot, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(shot, shot.width() - 1, shot.height() - 1), 0xFFFFFFu);
    Hint.HideHint();
    Hint.SetSkinData(nullptr);
  }
}

}  // namespace
}  // namespace tavrino::skin
