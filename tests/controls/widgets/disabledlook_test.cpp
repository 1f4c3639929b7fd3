/*
 * Builds one window with two rows of the same seven widgets, enabled on top and disabled below,
 * and saves it as a picture. The first five of each row are then rendered one by one, and their
 * pixels are searched for the caption colour that fits the state. The check box and the radio
 * button, last in the row, appear in the picture only. The window is the parent of the widgets and
 * deletes them.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/base/imagelist.h"
#include "controls/widgets/bitbtn.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/toolbutton.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

bool Shows(const QImage& image, TColor color) {
  // One exact match is enough, so antialiased edge pixels in blended shades count for neither
  // colour. ColorToRGB resolves system colours such as clGrayText before the comparison.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (test::PixelAt(image, x, y) == ColorToRGB(color)) return true;
  return false;
}

// Each kind of button enabled above and disabled below, for a person to compare: a disabled push or bit
// button writes its caption in the grey text colour, a tool button in the button shadow colour, and
// neither keeps the black caption of the enabled one.
TEST(DisabledLook, EveryButtonKindShowsItIsDisabled) {
  test::ControlWindow window;
  window.resize(560, 80);
  TCustomImageList images(16, 16);
  test::AddGreenDot(images);
  struct Row {
    QWidget* Widgets[7];
  } rows[2];
  for (int row = 0; row < 2; ++row) {
    int x = 4;
    const int y = 4 + row * 40;
    int i = 0;
    // Lays widgets out from left to right and files them in creation order. Both x and i are
    // captured by reference and restart with each row. The radio button lands at 490 and ends at
    // 560, exactly the window's width.
    auto place = [&](QWidget* w, int width, int height) {
      w->setGeometry(x, y, width, height);
      w->setFocusPolicy(Qt::NoFocus);
      w->setEnabled(row == 0);
      x += width + 6;
      rows[row].Widgets[i++] = w;
    };
    auto* plain = new TRzButton(&window);
    plain->SetCaption(QStringLiteral("执行升级"));
    place(plain, 80, 27);
    auto* hot = new TRzButton(&window);
    hot->SetCaption(QStringLiteral("取消"));
    hot->SetHotTrack(true);
    hot->SetColor(0x00E0C0A0);
    hot->SetFrameColor(0x00804020);
    place(hot, 80, 27);
    auto* ok = new TRzBitBtn(&window);
    ok->SetKind(bkOK);
    place(ok, 80, 27);
    auto* listed = new TRzBitBtn(&window);
    listed->SetCaption(QStringLiteral("List"));
    listed->SetImages(&images);
    listed->SetImageIndex(0);
    place(listed, 80, 27);
    auto* tool = new TRzToolButton(&window);
    tool->SetImages(&images);
    tool->SetImageIndex(0);
    tool->SetCaption(QStringLiteral("Tool"));
    tool->SetShowCaption(true);
    tool->SetWidth(60);
    tool->SetHeight(30);
    place(tool, 60, 30);
    auto* check = new TRzCheckBox(&window);
    check->SetCaption(QStringLiteral("Check"));
    check->SetChecked(true);
    place(check, 70, 20);
    auto* radio = new TRzRadioButton(&window);
    radio->SetCaption(QStringLiteral("Radio"));
    radio->SetChecked(true);
    place(radio, 70, 20);
  }
  window.Show();
  test::SavePicture(window, QStringLiteral("buttons-enabled-disabled.png"));
  // Indexed like Widgets, so the order must match the creation order above, with the tool button
  // fifth.
  const TColor disabledText[] = {clGrayText, clGrayText, clGrayText, clGrayText, clBtnShadow};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Shows(test::Render(*rows[0].Widgets[i]), clBlack));
    const QImage disabled = test::Render(*rows[1].Widgets[i]);
    EXPECT_FALSE(Shows(disabled, clBlack));
    EXPECT_TRUE(Shows(disabled, disabledText[i]));
  }
}

}  // namespace
}  // namespace tavrino::rz
