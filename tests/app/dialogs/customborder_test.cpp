// The custom border editor and its drawing pad.
#include "app/dialogs/customborder.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>

#include "controls/composite/toolbarbutton.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/spinedit.h"
#include "platform/system/dmservices.h"
#include "testsupport.h"

namespace tavrino::test {
namespace {

// Gives the pixel in the middle of a cell, for mouse events aimed at it. With the 18-pixel cells
// that the later literals use, cell (3, 5) starts at (54, 90) and its centre is (63, 99), well
// clear of the grid lines.
QPoint CellCentre(int x, int y) { return {TDrawPad::kCell * x + 9, TDrawPad::kCell * y + 9}; }

// Each test starts with a form limited to 8 x 8 dots. The service object is made before the form,
// and the tests that need wider limits call SetEditWH again on the same form.
class CustomBorder : public ::testing::Test {
 protected:
  void SetUp() override {
    dm = std::make_unique<TDMServices>(TempRoot() + QStringLiteral("/customborder.ini"));
    form = std::make_unique<TfmCustomBorderForm>();
    form->SetEditWH(8, 8);
  }
  // Declared before the form so that it is destroyed after it: members go in reverse order, and
  // the form still has its services while it closes.
  std::unique_ptr<TDMServices> dm;
  std::unique_ptr<TfmCustomBorderForm> form;
};

TEST_F(CustomBorder, PatternsAreFittedToTheLimits) {
  EXPECT_FALSE(form->RzSpinEdit1->isEnabled());
  EXPECT_TRUE(form->Panel2->isHidden());
  EXPECT_EQ(form->RzSpinEdit2->Max(), 8);
  // Too narrow and too low at once, yet the two sides are treated differently: the width is filled
  // up from 5 to 8 with black columns 5 to 7, while the height stays 3. The pad takes the same 8 x
  // 3 size.
  QImage narrow(5, 3, QImage::Format_RGB32);
  narrow.fill(qRgb(255, 0, 0));
  form->SetBitmap(narrow);
  EXPECT_EQ(form->Bitmap().size(), QSize(8, 3));
  EXPECT_EQ(form->Bitmap().pixel(4, 2), qRgb(255, 0, 0));
  EXPECT_EQ(form->Bitmap().pixel(5, 0), qRgb(0, 0, 0));
  EXPECT_EQ(form->DrawPad1->MartrixWidth(), 8);
  EXPECT_EQ(form->DrawPad1->MartrixHeight(), 3);
  EXPECT_EQ(form->DrawPad1->GetCellColor(4, 2), clRed);
  EXPECT_EQ(form->DrawPad1->GetCellColor(5, 2), clBlack);

  // Two dots too large each way, so the pattern is cut to 8 x 8 and not scaled or refused.
  QImage big(10, 10, QImage::Format_RGB32);
  big.fill(qRgb(0, 255, 0));
  form->SetBitmap(big);
  EXPECT_EQ(form->Bitmap().size(), QSize(8, 8));
  EXPECT_EQ(form->DrawPad1->MartrixHeight(), 8);

  // Wide limits: 8 .. 96 dots, 16 high, and the rich-text panel.
  form->SetEditWH(96, 32);
  EXPECT_TRUE(form->RzSpinEdit1->isEnabled());
  EXPECT_FALSE(form->Panel2->isHidden());
  EXPECT_EQ(form->RzSpinEdit1->Max(), 96);
  // SetEditWH was given a height of 32, but the spin box still stops at 16.
  EXPECT_EQ(form->RzSpinEdit2->Max(), 16);
}

TEST_F(CustomBorder, DraggingPaintsEveryCellPassedAndTheButtonsEndTheDialog) {
  QImage blank(8, 8, QImage::Format_RGB32);
  blank.fill(Qt::black);
  form->SetBitmap(blank);
  form->show();
  TDrawPad* pad = form->DrawPad1;
  // No colour button has been pressed yet, so this also shows that the pad starts out drawing in
  // red.
  QTest::mouseClick(pad, Qt::LeftButton, {}, CellCentre(1, 1));
  EXPECT_EQ(pad->GetCellColor(1, 1), clRed);
  EXPECT_EQ(pad->GetCellColor(2, 1), clBlack);
  form->SpeedButton1->OnClick(form->SpeedButton1);  // green
  QTest::mousePress(pad, Qt::LeftButton, {}, CellCentre(0, 5));
  for (int x = 1; x <= 6; ++x) {
    // The move is built by hand because a drag is told by the held buttons: a move event names no
    // button of its own (NoButton) and carries LeftButton as its state.
    QMouseEvent move(QEvent::MouseMove, CellCentre(x, 5), pad->mapToGlobal(CellCentre(x, 5)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(pad, &move);
  }
  QTest::mouseRelease(pad, Qt::LeftButton, {}, CellCentre(6, 5));
  for (int x = 0; x <= 6; ++x) EXPECT_EQ(pad->GetCellColor(x, 5), clLime) << x;
  EXPECT_EQ(pad->GetCellColor(7, 5), clBlack);
  // The colour is read in the middle of the cell.
  EXPECT_EQ(FromQRgb(pad->BackBuffer().pixel(18 * 3 + 9, 18 * 5 + 9)), clLime);
  // x = 54 is the first pixel column of cell 3. It stays grey although the cells on both sides of
  // it are painted, so a colour must not be read at a cell's edge.
  EXPECT_EQ(pad->BackBuffer().pixel(18 * 3, 18 * 5 + 9), 0xFF555555u);  // the grid line
  form->grab().save(OutputPath(QStringLiteral("customborder.png")));

  form->SpeedButton5Click();
  EXPECT_EQ(form->result(), TfmCustomBorderForm::kResultReplace);
  // The drawing is in the form's bitmap once the dialog has ended, one pixel for each cell.
  EXPECT_EQ(form->Bitmap().pixel(3, 5), qRgb(0, 255, 0));
  EXPECT_EQ(form->Bitmap().pixel(1, 1), qRgb(255, 0, 0));
  form->show();
  form->SpeedButton6Click();
  EXPECT_EQ(form->result(), TfmCustomBorderForm::kResultAdd);
  form->show();
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_EQ(form->result(), TfmCustomBorderForm::kResultCancel);
}

// The editor opens in the middle of the screen, and its two ending buttons are drawn as buttons.
TEST_F(CustomBorder, OpensInTheMiddleOfTheScreenWithRaisedEndingButtons) {
  QImage pattern(8, 2, QImage::Format_RGB32);
  pattern.fill(Qt::red);
  form->SetBitmap(pattern);
  form->show();
  QCoreApplication::processEvents();
  const QRect screen = form->screen()->availableGeometry();
  // One pixel of tolerance, since halving an odd height or width rounds down.
  EXPECT_LE(std::abs(form->y() + form->height() / 2 - (screen.y() + screen.height() / 2)), 1);
  EXPECT_LE(std::abs(form->x() + form->width() / 2 - (screen.x() + screen.width() / 2)), 1);
  for (QWidget* button : {static_cast<QWidget*>(form->SpeedButton5), static_cast<QWidget*>(form->SpeedButton6)}) {
    // A raised button's lower edge is darker than its face; a flat one is all face until hovered.
    const QImage shot = button->grab().toImage();
    const QColor face = shot.pixelColor(3, shot.height() / 2), edge = shot.pixelColor(shot.width() / 2, shot.height() - 1);
    EXPECT_LT(edge.lightness(), face.lightness()) << button->objectName().toStdString();
  }
  form->grab().save(OutputPath(QStringLiteral("customborder_buttons.png")));
}

TEST(DrawPad, SizesSnapToWholeCellsAndDrawnCellsSurvive) {
  TDrawPad pad;
  pad.show();  // as the user drags its edge
  pad.resize(5 * 18 + 1, 5 * 18 + 1);
  pad.SetCellColor(2, 2, clBlue);
  // Valid widths are 18 * n + 1. 100 lies nine from both 91 and 109 and goes down, while 101 goes
  // up to 109. The rows run on one pad, so it grows to six columns and shrinks back twice with the
  // blue cell kept.
  const struct {
    int Width, Snapped;
  } cases[] = {{100, 91}, {103, 109}, {91, 91}, {101, 109}, {99, 91}};
  for (const auto& c : cases) {
    pad.resize(c.Width, 91);
    EXPECT_EQ(pad.width(), c.Snapped) << c.Width;
    EXPECT_EQ(pad.GetCellColor(2, 2), clBlue) << c.Width;
  }
  EXPECT_EQ(pad.MartrixWidth(), 5);
  QImage saved;
  // Saving writes one pixel per cell without the grid, and cells that were not drawn come out
  // black.
  pad.SaveToBitmap(saved);
  EXPECT_EQ(saved.size(), QSize(5, 5));
  EXPECT_EQ(saved.pixel(2, 2), qRgb(0, 0, 255));
  EXPECT_EQ(saved.pixel(4, 4), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace tavrino::test
