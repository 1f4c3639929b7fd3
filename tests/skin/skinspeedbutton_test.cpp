#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "controls/base/actions.h"
#include "controls/base/imagelist.h"
#include "platform/base/timer.h"
#include "skin/controls/skinspeedbutton.h"
#include "skin/controls/skintoolbar.h"
#include "skinfixtures.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

using test::PixelAt;
using test::Render;
using test::Rgb;

constexpr TColor FormColor = 0x40C040;  // a green the faces never use

// 24 x 24 images, each a coloured shape on a white see-through ground: zoom in, zoom out, original
// size, spare, spare, previous page, next page.
std::unique_ptr<rz::TCustomImageList> BarImages() {
  auto list = std::make_unique<rz::TCustomImageList>(24, 24);
  const QColor colours[] = {Qt::darkBlue, Qt::darkRed, Qt::darkCyan, Qt::gray, Qt::gray, Qt::darkMagenta,
                            Qt::darkYellow};
  for (int i = 0; i < 7; ++i) {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(colours[i], 2));
    switch (i) {
      case 0:  // +
        p.drawLine(6, 12, 18, 12);
        p.drawLine(12, 6, 12, 18);
        break;
      case 1: p.drawLine(6, 12, 18, 12); break;  // -
      case 2: p.drawRect(6, 6, 12, 12); break;
      case 5: p.drawPolyline(QPolygon({QPoint(15, 5), QPoint(8, 12), QPoint(15, 19)})); break;
      case 6: p.drawPolyline(QPolygon({QPoint(9, 5), QPoint(16, 12), QPoint(9, 19)})); break;
      default: p.drawEllipse(6, 6, 12, 12); break;
    }
    p.end();
    list->AddMasked(image, clWhite);
  }
  return list;
}

// A form in a colour of its own, so that see-through faces show it.
struct TButtonForm {
  QWidget Form;
  TButtonForm() {
    Form.resize(300, 120);
    QPalette palette = Form.palette();
    palette.setColor(QPalette::Window, ToQColor(FormColor));
    Form.setPalette(palette);
    Form.setAutoFillBackground(true);
  }
  TbsSkinSpeedButton* Button(int X, int Y = 10) {
    auto* b = new TbsSkinSpeedButton(&Form);
    b->SetBounds(X, Y, 32, 24);
    return b;
  }
  QWindow* Window() { return Form.windowHandle(); }
  // Shown, with the mouse resting on the form away from every button.
  void Show() {
    Form.show();
    MoveAway();
  }
  QPoint At(QWidget* W, QPoint P = {16, 12}) { return W->mapTo(&Form, P); }
  void MoveTo(QWidget* W, QPoint P = {16, 12}) { QTest::mouseMove(Window(), At(W, P)); }
  void MoveAway() { QTest::mouseMove(Window(), QPoint(290, 110)); }
  void Press(QWidget* W) { QTest::mousePress(Window(), Qt::LeftButton, {}, At(W)); }
  void Release(QPoint P) { QTest::mouseRelease(Window(), Qt::LeftButton, {}, P); }
};

class SkinSpeedButton : public ::testing::Test {
 protected:
  void SetUp() override { TTimer::UseManualClock(true); }
  void TearDown() override { TTimer::UseManualClock(false); }
};

TEST_F(SkinSpeedButton, SkinlessFacesShowRestHotAndPressed) {
  TButtonForm f;
  f.Button(10);
  TbsSkinSpeedButton* flat = f.Button(60);
  flat->SetFlat(true);
  f.Show();

  QImage shot = Render(&f.Form);
  EXPECT_EQ(PixelAt(shot, 10, 10), Rgb(clBtnShadow));  // a plain button at rest: framed button face
  EXPECT_EQ(PixelAt(shot, 20, 20), Rgb(clBtnFace));
  EXPECT_EQ(PixelAt(shot, 60, 10), FormColor);  // flat and see-through at rest: nothing of its own
  EXPECT_EQ(PixelAt(shot, 75, 20), FormColor);

  f.MoveTo(flat);
  EXPECT_TRUE(flat->MouseIn());
  EXPECT_FALSE(flat->Transparent());
  shot = Render(&f.Form);
  EXPECT_EQ(PixelAt(shot, 60, 10), 0x800000);  // hot: navy frame, light fill
  EXPECT_EQ(PixelAt(shot, 75, 20), 0xD2BDB6);

  f.Press(flat);
  shot = Render(&f.Form);
  EXPECT_EQ(PixelAt(shot, 91, 33), 0x800000);  // pressed: navy frame, darker fill
  EXPECT_EQ(PixelAt(shot, 75, 20), 0xB59385);

  f.Release(f.At(flat));
  shot = Render(&f.Form);
  EXPECT_EQ(PixelAt(shot, 75, 20), 0xD2BDB6);  // hot again after the release over it

  f.MoveAway();
  EXPECT_TRUE(flat->Transparent());
  shot = Render(&f.Form);
  EXPECT_EQ(PixelAt(shot, 75, 20), FormColor);

  flat->SetTransparent(false);  // flat and opaque: button face without a frame
  shot = Render(&f.Form);
  EXPECT_EQ(PixelAt(shot, 60, 10), Rgb(clBtnFace));
}

// A strip of four 12 x 12 cells on an olive key ground, each with a 6 x 6 square of its own colour.
QImage StateStrip() {
  QImage strip(48, 12, QImage::Format_RGB32);
  strip.fill(ToQColor(clOlive));
  const TColor squares[] = {clRed, clGray, clBlue, clGreen};
  QPainter p(&strip);
  for (int i = 0; i < 4; ++i) p.fillRect(12 * i + 3, 3, 6, 6, ToQColor(squares[i]));
  return strip;
}

TEST_F(SkinSpeedButton, GlyphStripShowsTheCellOfEachStateWithItsGroundSeeThrough) {
  TButtonForm f;
  TbsSkinSpeedButton* rest = f.Button(10);
  TbsSkinSpeedButton* disabled = f.Button(50);
  TbsSkinSpeedButton* hot = f.Button(90);
  TbsSkinSpeedButton* pressed = f.Button(130);
  for (TbsSkinSpeedButton* b : {rest, disabled, hot, pressed}) {
    b->SetGlyph(StateStrip());
    b->SetNumGlyphs(4);
  }
  disabled->setEnabled(false);
  f.Show();
  // The glyph's place in a 32 x 24 face, as the layout puts a caption-less glyph.
  int tx = 0, ty = 0, gx = 0, gy = 0;
  LayoutGlyphAndText(rest->Layout(), {0, 0, 32, 24}, 12, 12, 0, 0, rest->Spacing(), rest->Margin(), tx, ty, gx, gy);
  auto square = [&](const QImage& Shot, QWidget* B) { return PixelAt(Shot, B->x() + gx + 5, B->y() + gy + 5); };
  auto ground = [&](const QImage& Shot, QWidget* B) { return PixelAt(Shot, B->x() + gx, B->y() + gy + 11); };

  QImage shot = Render(&f.Form);
  EXPECT_EQ(square(shot, rest), Rgb(clRed)) << "cell 1 at rest";
  EXPECT_EQ(ground(shot, rest), Rgb(clBtnFace)) << "the key ground shows the face";
  EXPECT_EQ(square(shot, disabled), Rgb(clGray)) << "cell 2 when disabled";
  EXPECT_EQ(ground(shot, disabled), Rgb(clBtnFace));
  // Straight to the buttons: the cursor's way in depends on windows earlier tests left behind.
  QEnterEvent enter(QPointF(16, 12), QPointF(16, 12), QPointF(16, 12));
  QCoreApplication::sendEvent(hot, &enter);
  QImage hotShot = Render(&f.Form);
  EXPECT_EQ(square(hotShot, hot), Rgb(clGreen)) << "cell 4 when hot";
  EXPECT_EQ(ground(hotShot, hot), 0xD2BDB6);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(hot, &leave);
  QCoreApplication::sendEvent(pressed, &enter);
  QTest::mousePress(pressed, Qt::LeftButton, {}, QPoint(16, 12));
  QImage downShot = Render(&f.Form);
  EXPECT_EQ(square(downShot, pressed), Rgb(clBlue)) << "cell 3 when pressed";
  EXPECT_EQ(ground(downShot, pressed), 0xB59385);

  QImage sheet(f.Form.width(), 3 * 44, QImage::Format_RGB32);
  QPainter p(&sheet);
  p.drawImage(0, 0, shot.copy(0, 0, sheet.width(), 44));
  p.drawImage(0, 44, hotShot.copy(0, 0, sheet.width(), 44));
  p.drawImage(0, 88, downShot.copy(0, 0, sheet.width(), 44));
  p.end();
  EXPECT_TRUE(sheet.save(tavrino::test::OutputPath(QStringLiteral("skinspeedbutton-glyphstates.png"))));
  QTest::mouseRelease(pressed, Qt::LeftButton, {}, QPoint(16, 12));
}

TEST_F(SkinSpeedButton, AClickFiresDownUpAndClickInOrderAndNotWhenReleasedOutside) {
  TButtonForm f;
  TbsSkinSpeedButton* b = f.Button(10);
  std::vector<QString> log;
  b->OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    log.push_back(b->Down() ? "down(pressed)" : "down");
  };
  b->OnMouseUp = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { log.push_back("up"); };
  b->OnClick = [&](QObject* s) { log.push_back(s == b ? "click" : "?"); };
  f.Show();

  f.MoveTo(b);
  f.Press(b);
  f.Release(f.At(b));
  EXPECT_EQ(log, (std::vector<QString>{"down", "up", "click"}));
  EXPECT_FALSE(b->Down());

  log.clear();
  f.Press(b);
  EXPECT_TRUE(b->Down());
  QTest::mouseMove(f.Window(), QPoint(200, 100));  // leaves while held
  EXPECT_FALSE(b->MouseIn());
  f.Release(QPoint(200, 100));
  EXPECT_EQ(log, (std::vector<QString>{"down", "up"}));
  EXPECT_FALSE(b->Down());
}

TEST_F(SkinSpeedButton, AnActionBringsItsImageAndRunsOnTheClick) {
  TButtonForm f;
  auto images = BarImages();
  QAction zoomIn;  // no caption: the image alone, as on the main window's bar
  zoomIn.setToolTip(QStringLiteral("放大"));
  rz::SetActionImages(&zoomIn, images.get());
  rz::SetActionImageIndex(&zoomIn, 0);
  int runs = 0;
  QObject::connect(&zoomIn, &QAction::triggered, [&] { ++runs; });
  TbsSkinSpeedButton* b = f.Button(10);
  b->SetAction(&zoomIn);
  f.Show();
  EXPECT_EQ(b->ImageList(), images.get());
  EXPECT_EQ(b->ImageIndex(), 0);
  EXPECT_EQ(b->toolTip(), QStringLiteral("放大"));
  QImage shot = Render(&f.Form);
  shot.save(tavrino::test::OutputPath(QStringLiteral("skinspeedbutton-action.png")));
  // The middle of the + sign, in the image's dark blue.
  EXPECT_EQ(PixelAt(shot, 10 + 16, 10 + 12), Rgb(FromQRgb(QColor(Qt::darkBlue).rgb())));

  f.MoveTo(b);
  f.Press(b);
  f.Release(f.At(b));
  EXPECT_EQ(runs, 1);
  // A later change of the action reaches the button; a handler of the button's own wins over the action.
  rz::SetActionImageIndex(&zoomIn, 1);
  EXPECT_EQ(b->ImageIndex(), 1);
  zoomIn.setEnabled(false);
  EXPECT_FALSE(b->isEnabled());
  zoomIn.setEnabled(true);
  int own = 0;
  b->OnClick = [&](QObject*) { ++own; };
  f.Press(b);
  f.Release(f.At(b));
  EXPECT_EQ(own, 1);
  EXPECT_EQ(runs, 1);
}

// The action's hint is the button's hint: it follows the action and shows only while ShowHint is on.
TEST_F(SkinSpeedButton, AnActionsHintIsTheButtonsHintAndObeysShowHint) {
  TButtonForm f;
  TbsSkinSpeedButton* b = f.Button(10);
  QAction zoomIn;
  zoomIn.setToolTip(QStringLiteral("放大"));
  b->SetAction(&zoomIn);
  EXPECT_EQ(b->Hint(), QStringLiteral("放大"));
  b->SetShowHint(false);
  EXPECT_EQ(b->toolTip(), QString());
  zoomIn.setToolTip(QStringLiteral("放大一级"));
  EXPECT_EQ(b->toolTip(), QString()) << "a later change of the action shows nothing while ShowHint is off";
  EXPECT_EQ(b->Hint(), QStringLiteral("放大一级"));
  b->SetShowHint(true);
  EXPECT_EQ(b->toolTip(), QStringLiteral("放大一级"));

  // Linked afresh, a hint the button has of its own stays.
  TbsSkinSpeedButton* own = f.Button(60);
  own->SetHint(QStringLiteral("缩小"));
  own->SetShowHint(false);
  own->SetAction(&zoomIn);
  EXPECT_EQ(own->Hint(), QStringLiteral("缩小"));
  EXPECT_EQ(own->toolTip(), QString());
}

TEST_F(SkinSpeedButton, AHeldRepeatButtonClicksEveryIntervalAfterHalfASecond) {
  TButtonForm f;
  TbsSkinSpeedButton* b = f.Button(10);
  b->RepeatMode = true;
  b->RepeatInterval = 100;
  int clicks = 0;
  b->OnClick = [&](QObject*) { ++clicks; };
  f.Show();
  f.MoveTo(b);
  f.Press(b);
  TTimer::Advance(499);
  EXPECT_EQ(clicks, 0);
  TTimer::Advance(501);  // one second held
  EXPECT_EQ(clicks, 5);
  f.Release(f.At(b));
  EXPECT_EQ(clicks, 6);
  TTimer::Advance(1000);
  EXPECT_EQ(clicks, 6);

  // Leaving stops the repeat; coming back while held starts it afresh.
  f.Press(b);
  QTest::mouseMove(f.Window(), QPoint(200, 100));
  TTimer::Advance(1000);
  EXPECT_EQ(clicks, 6);
  f.MoveTo(b);
  TTimer::Advance(600);
  EXPECT_EQ(clicks, 7);
  f.Release(f.At(b));
  EXPECT_EQ(clicks, 8);
}

// A click handler that disables or hides its own repeat button (the last page reached) while the mouse
// holds it: the repeating stops at the release (or at once when hidden), without a click, and the
// button is up.
TEST_F(SkinSpeedButton, ARepeatButtonDisabledOrHiddenWhileHeldStopsRepeating) {
  const struct {
    const char* Name;
    std::function<void(QWidget*)> Take, Give;
  } routes[] = {{"disabled", [](QWidget* w) { w->setEnabled(false); }, [](QWidget* w) { w->setEnabled(true); }},
                {"hidden", [](QWidget* w) { w->hide(); }, [](QWidget* w) { w->show(); }}};
  for (const auto& route : routes) {
    SCOPED_TRACE(route.Name);
    TButtonForm f;
    TbsSkinSpeedButton* b = f.Button(10);
    b->RepeatMode = true;
    int clicks = 0;
    b->OnClick = [&](QObject*) {
      if (++clicks == 3) route.Take(b);
    };
    f.Show();
    f.MoveTo(b);
    f.Press(b);
    TTimer::Advance(800);
    ASSERT_EQ(clicks, 3);
    f.Release(f.At(b));
    EXPECT_FALSE(b->Down());
    TTimer::Advance(1000);
    EXPECT_EQ(clicks, 3);
    route.Give(b);
    TTimer::Advance(1000);
    EXPECT_EQ(clicks, 3);
    f.MoveAway();
    f.MoveTo(b);
    f.Press(b);
    f.Release(f.At(b));
    EXPECT_EQ(clicks, 4) << "given back, it clicks as before";
  }
}

// A modal window that opens while the left button holds a button (a message shown meanwhile, or by the
// repeat's own click) blocks the form, which then hears no release, and a menu that opens meanwhile takes
// it: the button comes back up, a repeat stops, and the mouse coming over it again neither starts the
// repeat again nor finishes the press.
TEST_F(SkinSpeedButton, AModalWindowOrMenuTakingTheReleaseEndsThePress) {
  const struct {
    const char* Name;
    bool Repeat, Menu;
  } routes[] = {{"plain", false, false}, {"repeat", true, false}, {"menu", false, true}};
  for (const auto& route : routes) {
    SCOPED_TRACE(route.Name);
    TButtonForm f;
    TbsSkinSpeedButton* b = f.Button(10);
    b->RepeatMode = route.Repeat;
    int clicks = 0, messages = 0;
    const auto message = [&] {
      ++messages;
      if (route.Menu) {
        QMenu menu;
        menu.addAction(QStringLiteral("One"));
        menu.popup(f.Form.mapToGlobal(QPoint(200, 60)));
        QCoreApplication::processEvents();
        f.Release(f.At(b));
        menu.close();
        QCoreApplication::processEvents();
        return;
      }
      QDialog dialog(&f.Form);
      QTimer::singleShot(0, &dialog, [&] {
        f.Release(f.At(b));
        dialog.reject();
      });
      dialog.exec();
    };
    b->OnClick = [&](QObject*) {
      ++clicks;
      if (route.Repeat) message();
    };
    f.Show();
    f.MoveTo(b);
    f.Press(b);
    if (!route.Repeat) message();
    TTimer::Advance(1000);
    EXPECT_EQ(messages, 1);
    EXPECT_FALSE(b->Down());
    f.MoveAway();
    f.MoveTo(b);
    TTimer::Advance(1000);
    f.Release(f.At(b));
    EXPECT_EQ(messages, 1);
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(clicks, route.Repeat ? 1 : 0);
  }
}

TEST_F(SkinSpeedButton, GroupsReleaseTheOtherButtonUnlessAllMayBeUp) {
  for (bool allowAllUp : {false, true}) {
    TButtonForm f;
    TbsSkinSpeedButton* first = f.Button(10);
    TbsSkinSpeedButton* second = f.Button(60);
    for (TbsSkinSpeedButton* b : {first, second}) {
      b->SetGroupIndex(1);
      b->AllowAllUp = allowAllUp;
    }
    int clicks = 0;
    second->OnClick = [&](QObject*) { ++clicks; };
    f.Show();
    first->SetDown(true);
    f.MoveTo(second);
    f.Press(second);
    EXPECT_EQ(clicks, 1);  // a grouped button clicks on the press
    f.Release(f.At(second));
    EXPECT_TRUE(second->Down());
    EXPECT_EQ(first->Down(), allowAllUp) << allowAllUp;

    // A second press on a down button releases it only when all may be up.
    f.Press(second);
    f.Release(f.At(second));
    EXPECT_EQ(second->Down(), !allowAllUp) << allowAllUp;
    EXPECT_EQ(clicks, allowAllUp ? 2 : 1);
  }
}

TEST_F(SkinSpeedButton, CheckedModeTogglesAndShowsThePressedFaceWithoutTheMouse) {
  TButtonForm f;
  TbsSkinSpeedButton* b = f.Button(10);
  b->SetCheckedMode(true);
  EXPECT_EQ(b->GroupIndex(), -1);
  int clicks = 0;
  b->OnClick = [&](QObject*) { ++clicks; };
  f.Show();
  f.MoveTo(b);
  f.Press(b);
  f.Release(f.At(b));
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(clicks, 1);
  f.MoveAway();
  EXPECT_EQ(PixelAt(Render(&f.Form), 25, 20), 0xB59385);
  f.MoveTo(b);
  f.Press(b);
  f.Release(f.At(b));
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(clicks, 2);
  b->SetCheckedMode(false);
  EXPECT_EQ(b->GroupIndex(), 0);
}

TEST_F(SkinSpeedButton, CaptionWidthsAndPaintHandlers) {
  TButtonForm f;
  TbsSkinSpeedButton* b = f.Button(10);
  b->SetCaption(QStringLiteral("Zoom"));
  b->WidthWithCaption = 80;
  b->WidthWithoutCaption = 30;
  b->SetShowCaption(false);
  EXPECT_EQ(b->width(), 30);
  b->SetShowCaption(true);
  EXPECT_EQ(b->width(), 80);

  // A handler that declines the default drawing leaves the background face alone.
  b->SetCaption(QString());
  auto images = BarImages();
  b->SetImageList(images.get());
  b->OnPaint = [](QObject*, QPainter&, TRect&, bool, bool, bool& drawDefault) { drawDefault = false; };
  f.Show();
  const QImage face = Render(b);
  for (int y = 1; y < 23; ++y)
    for (int x = 1; x < 79; ++x) ASSERT_EQ(PixelAt(face, x, y), Rgb(clBtnFace)) << x << "," << y;
}

TEST_F(SkinSpeedButton, OnAToolBarTheBarsImagesWinAndFlatReachesEveryButton) {
  QWidget form;
  form.resize(300, 60);
  auto* bar = new TbsSkinToolBar(&form);
  bar->SetBounds(0, 0, 300, 24);
  auto barImages = BarImages();
  rz::TCustomImageList own(24, 24);
  QImage red(24, 24, QImage::Format_RGB32);
  red.fill(Qt::red);
  own.Add(red);
  auto* b = new TbsSkinSpeedButton(bar);
  b->SetBounds(0, 0, 32, 24);
  b->SetImageList(&own);
  b->SetImageIndex(0);
  bar->SetImages(barImages.get());
  form.show();
  // Image 0 of the bar is a dark blue cross; the button's own image 0 is red all over.
  QImage face = Render(b);
  EXPECT_EQ(PixelAt(face, 16, 12), 0x800000);
  EXPECT_EQ(PixelAt(face, 6, 2), Rgb(clBtnFace));

  // On a bar the button's own list is never used, not even without the bar's; elsewhere it is.
  bar->SetImages(nullptr);
  face = Render(b);
  EXPECT_EQ(PixelAt(face, 16, 12), Rgb(clBtnFace));
  b->setParent(&form);
  face = Render(b);
  EXPECT_EQ(PixelAt(face, 6, 2), 0x0000FF);
  b->setParent(bar);

  // A freed list lets go of the bar.
  bar->SetImages(barImages.get());
  barImages.reset();
  EXPECT_EQ(bar->Images(), nullptr);

  bar->SetFlat(true);
  EXPECT_TRUE(b->Flat());
  EXPECT_TRUE(b->Transparent());
}

}  // namespace
}  // namespace tavrino::skin
