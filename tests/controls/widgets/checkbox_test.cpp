/*
 * Drives TRzCheckBox, and TRzRadioButton in places, with simulated mouse and key events and with
 * property calls, then checks the state, the click count, the size and single rendered pixels. The
 * fixture builds a new window, box and line edit for each of its tests; the line edit is there to
 * take the focus away and to receive the accelerator key. OnClick feeds the Clicks counter, which
 * tells a user's click from a silent change of state. Tests that send input or read pixels call
 * Show() first. The last test stands outside the fixture and saves pictures for a person to look
 * at.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <cstdlib>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/framecontroller.h"
#include "controls/base/imagelist.h"
#include "controls/base/texthelpers.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/radiobutton.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

using test::PixelAt;

// Box and Edit are plain pointers because Window, their Qt parent, deletes them. Clicks starts at
// 0 for each test, since the framework builds a new fixture object every time.
class CheckBoxTest : public ::testing::Test {
 protected:
  CheckBoxTest() {
    Box = new TRzCheckBox(&Window);
    Box->move(10, 10);
    Box->setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    // The ampersand makes Alt+C the accelerator, which the keyboard tests send to Edit rather than
    // to the box.
    Box->SetCaption(QStringLiteral("&Check"));
    Box->OnClick = [this](QObject*) { ++Clicks; };
    Edit = new QLineEdit(&Window);
    Edit->setGeometry(10, 60, 80, 21);
  }
  // Handles the pending events once after showing, so that the window has settled before a test
  // sends input. Tests that need a property in place at the first show set it before this call.
  void Show() {
    Window.Show();
    QCoreApplication::processEvents();
  }
  // The point lies on the glyph, which is 13 pixels square and starts at (0, 2) in the box.
  void ClickBox() { QTest::mouseClick(Box, Qt::LeftButton, {}, {5, 5}); }

  test::ControlWindow Window;
  TRzCheckBox* Box;
  QLineEdit* Edit;
  int Clicks = 0;
};

TEST_F(CheckBoxTest, ClicksCycleThroughTheStates) {
  Show();
  // States lists what each of three clicks must give, starting from unchecked. With grayed allowed
  // the order is unchecked, grayed, checked, unchecked; without it the third click is back at
  // checked.
  const struct {
    bool AllowGrayed;
    std::vector<TCheckBoxState> States;
  } cases[] = {{true, {cbGrayed, cbChecked, cbUnchecked}}, {false, {cbChecked, cbUnchecked, cbChecked}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.AllowGrayed);
    Box->InitState(cbUnchecked);
    Box->SetAllowGrayed(c.AllowGrayed);
    // Reset after the setup calls, so that the count below covers the three mouse clicks alone.
    Clicks = 0;
    for (TCheckBoxState expected : c.States) {
      ClickBox();
      EXPECT_EQ(Box->State(), expected);
    }
    EXPECT_EQ(Clicks, 3);
  }
}

TEST_F(CheckBoxTest, KeyboardAndAccelerator) {
  Show();
  Box->setFocus();
  // The press alone must leave the state as it is; the toggle comes with the release.
  QTest::keyPress(Box, Qt::Key_Space);
  EXPECT_FALSE(Box->Checked());
  QTest::keyRelease(Box, Qt::Key_Space);
  EXPECT_TRUE(Box->Checked());
  // Escape while the space is held cancels the press.
  QTest::keyPress(Box, Qt::Key_Space);
  QTest::keyClick(Box, Qt::Key_Escape);
  QTest::keyRelease(Box, Qt::Key_Space);
  EXPECT_TRUE(Box->Checked());
  // The accelerator works while another control has the focus: it toggles the box and also moves
  // the focus to it.
  Edit->setFocus();
  QTest::keyClick(Edit, Qt::Key_C, Qt::AltModifier);
  EXPECT_FALSE(Box->Checked());
  EXPECT_TRUE(Box->hasFocus());
  // One click came from the first space and one from Alt+C; the press cancelled by Escape added
  // none.
  EXPECT_EQ(Clicks, 2);
}

// A space held while the focus leaves is no press any more: a space released here after coming back (held on
// another control that handed the focus over) toggles nothing.
TEST_F(CheckBoxTest, SpaceHeldWhileLeavingIsForgotten) {
  Show();
  Box->setFocus();
  QTest::keyPress(Box, Qt::Key_Space);
  Edit->setFocus();
  Box->setFocus();
  QTest::keyRelease(Box, Qt::Key_Space);
  EXPECT_FALSE(Box->Checked());
  EXPECT_EQ(Clicks, 0);
}

TEST_F(CheckBoxTest, ReadOnlyIgnoresTheUser) {
  // Each way a user can toggle is tried in turn: the mouse, the space key and the accelerator.
  // None may change the state or run OnClick.
  Box->SetReadOnly(true);
  Show();
  ClickBox();
  Box->setFocus();
  QTest::keyClick(Box, Qt::Key_Space);
  Edit->setFocus();
  QTest::keyClick(Edit, Qt::Key_C, Qt::AltModifier);
  EXPECT_EQ(Box->State(), cbUnchecked);
  EXPECT_EQ(Clicks, 0);
  // The program still sets it.
  Box->SetChecked(true);
  EXPECT_TRUE(Box->Checked());
}

// Setting the value the box already has is no change, so the count goes 1, 1, 2 over the three
// calls.
TEST_F(CheckBoxTest, CheckedFromTheProgramRunsOnClickOnlyOnAChange) {
  Box->SetChecked(true);
  EXPECT_EQ(Clicks, 1);
  Box->SetChecked(true);
  EXPECT_EQ(Clicks, 1);
  Box->SetChecked(false);
  EXPECT_EQ(Clicks, 2);

  // A linked action sets the state without a click.
  QAction action(QStringLiteral("&Linked"));
  action.setCheckable(true);
  Box->SetAction(&action);
  EXPECT_EQ(Box->Caption(), QStringLiteral("&Check"));  // linking keeps a caption the box has
  action.setChecked(true);
  EXPECT_TRUE(Box->Checked());
  EXPECT_EQ(Box->Caption(), QStringLiteral("&Linked"));  // a change of the action brings all of it
  action.setChecked(false);
  EXPECT_FALSE(Box->Checked());
  // Still the 2 from the SetChecked calls above: the action changed the state twice without adding
  // a click.
  EXPECT_EQ(Clicks, 2);
}

TEST_F(CheckBoxTest, AutoSizeFitsCaptionAndGlyph) {
  // Measures the text apart from the control but in the same font, so that the expected size holds
  // whatever font the machine supplies.
  auto measure = TCanvas::CreateMeasuringCanvas();
  measure->Font = ControlCanvasFont(Box);
  const struct {
    const char* Caption;
    TAlignment Alignment;
  } cases[] = {{"Short", taRightJustify}, {"A longer caption", taRightJustify}, {"Left side", taLeftJustify}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Caption);
    Box->SetAlignment(c.Alignment);
    // Taken before the caption changes, because the alignment decides which edge stays put while
    // the width changes: the right edge for taLeftJustify, the left edge otherwise.
    const QRect before = Box->geometry();
    Box->SetCaption(QString::fromLatin1(c.Caption));
    QRect text(0, 0, 1000, 100);
    // With DT_CALCRECT nothing is drawn; the rectangle is set to the size the text needs.
    measure->DrawText(QString::fromLatin1(c.Caption), text, DT_CALCRECT | DT_EXPANDTABS);
    // The glyph takes 13 pixels and the spacing 6, so a text 30 wide gives a box 49 wide. The
    // height is that of the taller part plus 2: a text 20 high gives 22, a text 10 high gives 15
    // because the glyph sets the limit.
    EXPECT_EQ(Box->width(), text.width() + 13 + 6);
    EXPECT_EQ(Box->height(), std::max(13 + 2, text.height() + 2));
    if (c.Alignment == taLeftJustify)
      EXPECT_EQ(Box->geometry().right(), before.right());
    else
      EXPECT_EQ(Box->x(), before.x());
  }
  // With automatic sizing off, a new caption must leave the size the program chose.
  Box->SetAutoSize(false);
  Box->resize(200, 40);
  Box->SetCaption(QStringLiteral("x"));
  EXPECT_EQ(Box->size(), QSize(200, 40));
}

TEST_F(CheckBoxTest, FixedHeightTallerThanALineWrapsAtFirstShow) {
  auto* tall = new TRzCheckBox(&Window);
  tall->SetAutoSize(false);
  tall->setFont(Box->font());
  // Both heights come from the measured line, so the test doesn't depend on the font's metrics.
  // Four pixels more than a line is enough to turn wrapping on, while exactly one line is not.
  const int line = FontLineHeight(ControlCanvasFont(tall));
  tall->setGeometry(10, 100, 120, line + 4);
  auto* single = new TRzCheckBox(&Window);
  single->SetAutoSize(false);
  single->setFont(Box->font());
  single->setGeometry(10, 140, 120, line);
  // The geometry has to be set by now, since the first show is where the height decides about
  // wrapping.
  Show();
  EXPECT_TRUE(tall->WordWrap());
  EXPECT_FALSE(single->WordWrap());
}

TEST_F(CheckBoxTest, CustomStripGivesTheCellSize) {
  // The same strip gives different cells in the two controls: 117 / 9 = 13 for the check box, and
  // 117 / 6 = 19 with the rest dropped for the radio button.
  QImage strip(117, 13, QImage::Format_RGB32);
  strip.fill(Qt::white);
  Box->SetCustomGlyphs(strip);
  EXPECT_TRUE(Box->UseCustomGlyphs());
  EXPECT_EQ(Box->GlyphWidth(), 13);
  TRzRadioButton radio;
  radio.SetCustomGlyphs(strip);
  EXPECT_EQ(radio.GlyphWidth(), 19);
  EXPECT_EQ(radio.GlyphHeight(), 13);
  // A null image goes back to the built-in glyph, which is 13 wide as well, so here
  // UseCustomGlyphs is what shows the change.
  Box->SetCustomGlyphs(QImage());
  EXPECT_FALSE(Box->UseCustomGlyphs());
  EXPECT_EQ(Box->GlyphWidth(), 13);
}

// An image list of twelve cells, each a colour of its own, with the mask and transparent colours in a corner.
TEST_F(CheckBoxTest, CustomImagesForEachState) {
  TImageList list(13, 13);
  for (int i = 0; i < 12; ++i) {
    QImage cell(13, 13, QImage::Format_RGB32);
    // The red value carries the cell number: cell 10 has red 200, and 200 / 20 gives 10 again. The
    // highest, 20 * 11 = 220, still fits a colour channel.
    cell.fill(QColor(20 * i, 100, 200));
    cell.setPixel(0, 0, ToQRgb(clLime));
    cell.setPixel(1, 0, ToQRgb(clOlive));
    list.Add(cell);
  }
  // Yellow keeps the control's colour apart from the window colour, so the two replaced corner
  // pixels can be told from each other.
  Box->SetColor(clYellow);
  Box->SetCustomGlyphImages(&list);
  Show();
  // Renders the box and reads the cell number at the glyph's centre, (6, 2 + 6). The corner pixels
  // are checked on each call, so the colour replacement is tested for each state as well.
  auto cellShown = [&] {
    const QImage image = test::Render(*Box);
    const QRgb c = ToQRgb(PixelAt(image, 6, 8));
    EXPECT_EQ(PixelAt(image, 0, 2), ColorToRGB(clWindow));  // the mask colour
    EXPECT_EQ(PixelAt(image, 1, 2), clYellow);               // the transparent colour
    return qRed(c) / 20;
  };
  EXPECT_EQ(cellShown(), 0);
  Box->SetChecked(true);
  EXPECT_EQ(cellShown(), 1);
  // The cells seen in this test fit groups of three, ordered unchecked, checked, grayed within a
  // group: normal from 0, pressed from 3, disabled from 6, hot from 9. Checked is therefore 1, 10
  // when hot and 4 when pressed, so a press wins over hot; grayed and disabled is 6 + 2 = 8.
  test::Hover(*Box, true);
  EXPECT_EQ(cellShown(), 1);  // hot images only while hot-tracking
  Box->SetHotTrack(true);
  EXPECT_EQ(cellShown(), 10);
  QTest::mousePress(Box, Qt::LeftButton, {}, {5, 5});
  EXPECT_EQ(cellShown(), 4);
  QTest::mouseRelease(Box, Qt::LeftButton, {}, {40, 40});
  Box->SetAllowGrayed(true);
  Box->SetState(cbGrayed);
  Box->setEnabled(false);
  EXPECT_EQ(cellShown(), 8);
}

TEST_F(CheckBoxTest, ClassicGlyph) {
  Box->SetColor(clYellow);
  Show();
  const struct {
    const char* Name;
    TCheckBoxState State;
    bool Enabled;
    // Mark is the colour expected on the tick. The unchecked case has no tick, so the check below
    // uses Inside for it.
    TColor Inside, Mark;
  } cases[] = {{"unchecked", cbUnchecked, true, clWindow, clWindow},
               {"checked", cbChecked, true, clWindow, clWindowText},
               {"grayed", cbGrayed, true, clBtnFace, clBtnShadow},  // a grey tick on the button face
               {"checked, disabled", cbChecked, false, clBtnFace, clBtnShadow}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Box->InitState(c.State);
    Box->setEnabled(c.Enabled);
    const QImage image = test::Render(*Box);
    // The glyph lies at (0, 2): a sunken edge, then the inside.
    EXPECT_EQ(PixelAt(image, 0, 2), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelAt(image, 1, 3), ColorToRGB(cl3DDkShadow));
    // The glyph's last pixel: it covers columns 0 to 12 and rows 2 to 14.
    EXPECT_EQ(PixelAt(image, 12, 14), ColorToRGB(clBtnHighlight));
    // The first pixel inside the two edge rings.
    EXPECT_EQ(PixelAt(image, 2, 4), ColorToRGB(c.Inside));
    EXPECT_EQ(PixelAt(image, 9, 2 + 3), ColorToRGB(c.State != cbUnchecked ? c.Mark : c.Inside));  // on the tick
    EXPECT_EQ(PixelAt(image, 6, 2 + 4), ColorToRGB(c.Inside));  // off the tick
  }
}

TEST_F(CheckBoxTest, HotGlyphColours) {
  Box->SetHotTrack(true);
  Show();
  // The expected colours are worked out from the box's own hot colour with the shared colour
  // helpers, so the test holds for any default hot colour.
  const TColor hot = Box->HotTrackColor();
  const TColor light = BlendColors(clWhite, hot, 190);
  const TColor complement = ComplementaryColor(hot, 180);
  const struct {
    const char* Name;
    TRzButtonHotTrackStyle Style;
    TRzHotTrackColorType Type;
    QPoint At;  // in the glyph, which lies at (0, 2)
    TColor Expected;
  } cases[] = {
      // The frame style draws the outer ring and the ring inside it in the end colour.
      {"frame, actual colour", htsFrame, htctActual, {0, 0}, light},
      {"frame, complement", htsFrame, htctComplement, {0, 0}, complement},
      // The interior style runs a gradient ring from the start colour at the top left.
      {"interior, actual colour", htsInterior, htctActual, {1, 1}, hot},
      {"interior, complement", htsInterior, htctComplement, {1, 1}, DarkenColor(complement, 30)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Box->SetHotTrackStyle(c.Style);
    Box->SetHotTrackColorType(c.Type);
    test::Hover(*Box, true);
    const QImage image = test::Render(*Box);
    image.save(test::OutputPath(QStringLiteral("checkbox-hot-%1-%2.png").arg(int(c.Style)).arg(int(c.Type))));
    // The gradient's first pixel lies a step into it.
    const QColor got = ToQColor(PixelAt(image, c.At.x(), 2 + c.At.y())), want = ToQColor(ColorToRGB(c.Expected));
    // The limit is on the sum of the three channel differences. The frame colours must match
    // exactly; the interior gets 16 because its sampled pixel is already a little way along the
    // gradient.
    const int tolerance = c.Style == htsInterior ? 16 : 0;
    EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) + std::abs(got.blue() - want.blue()),
              tolerance)
        << got.name().toStdString() << " " << want.name().toStdString();
    // Leaves the box again, so that the next case sets its style and colour type before the
    // pointer enters.
    test::Hover(*Box, false);
  }
}

TEST_F(CheckBoxTest, FrameControllerTurnsHotTrackingOn) {
  TRzFrameController controller;
  controller.SetFrameHotTrack(true);
  controller.SetFrameHotColor(clRed);
  controller.SetColor(clAqua);
  Box->SetFrameController(&controller);
  EXPECT_TRUE(Box->HotTrack());
  EXPECT_EQ(Box->HotTrackStyle(), htsFrame);
  EXPECT_EQ(Box->HotTrackColor(), clRed);
  EXPECT_EQ(Box->FillColor(), clAqua);
  // Takes the colour bit out of the notification mask. The controller's change to yellow then no
  // longer reaches the box, which keeps the aqua it had received before.
  Box->SetFrameControllerNotifications(fcpAllNotifications & ~(1u << fcpColor));
  controller.SetColor(clYellow);
  EXPECT_EQ(Box->FillColor(), clAqua);
}

// Each look of both controls, for a person to compare with the classic and hot-track designs.
TEST(GlyphButtonLooks, SavedForReview) {
  test::ControlWindow window;
  window.Show();
  for (bool hot : {false, true}) {
    // Declared after the window, so both controls are destroyed before their parent and are not
    // deleted twice. A new pair for each value of hot also starts from clean properties.
    TRzCheckBox box(&window);
    TRzRadioButton radio(&window);
    for (TRzCustomGlyphButton* b : {static_cast<TRzCustomGlyphButton*>(&box), static_cast<TRzCustomGlyphButton*>(&radio)}) {
      b->SetHotTrack(hot);
      b->SetCaption(QStringLiteral("Option"));
      b->SetChecked(true);
      // The window is already visible, and Qt doesn't show children added to a visible window by
      // itself.
      b->show();
    }
    radio.move(0, 30);
    const QString kind = hot ? QStringLiteral("hottrack") : QStringLiteral("classic");
    // Reset undoes what Set did, because the same two controls go through all the looks. The press
    // ends with a release at (300, 300), far outside the control, since a release on the check box
    // would uncheck it for the looks that follow.
    const struct {
      const char* Look;
      std::function<void(TRzCustomGlyphButton&)> Set, Reset;
    } looks[] = {
        {"normal", [](auto&) {}, [](auto&) {}},
        {"hot", [](auto& b) { test::Hover(b, true); }, [](auto& b) { test::Hover(b, false); }},
        {"pressed", [](auto& b) { QTest::mousePress(&b, Qt::LeftButton, {}, {3, 3}); },
         [](auto& b) { QTest::mouseRelease(&b, Qt::LeftButton, {}, {300, 300}); }},
        {"focused", [](auto& b) { b.setFocus(); }, [](auto& b) { b.clearFocus(); }},
        {"readonly", [](auto& b) { b.SetReadOnly(true); }, [](auto& b) { b.SetReadOnly(false); }},
        {"disabled", [](auto& b) { b.setEnabled(false); }, [](auto& b) { b.setEnabled(true); }},
    };
    for (const auto& look : looks) {
      for (TRzCustomGlyphButton* b : {static_cast<TRzCustomGlyphButton*>(&box), static_cast<TRzCustomGlyphButton*>(&radio)}) {
        look.Set(*b);
        // Gives names such as checkbox-hottrack-pressed.png.
        const QString name = QStringLiteral("%1-%2-%3.png")
                                 .arg(b == &box ? QStringLiteral("checkbox") : QStringLiteral("radio"), kind,
                                      QString::fromLatin1(look.Look));
        test::SavePicture(*b, name);
        look.Reset(*b);
      }
    }
  }
  // The saved pictures are the result; no pixel is compared here.
  SUCCEED();
}

}  // namespace
}  // namespace tavrino::rz
