/*
 * Renders Qt widgets into bitmaps through GetControlImage and checks single pixels of the result.
 * Each test sets up a widget that is never shown, gives it a size and known colours, takes its
 * image with a background colour or clNone, and then looks for edges, text or untouched
 * background. Most expectations rest on exact colours, so text to be measured is drawn in pure red
 * on white. Several images are also written to the test output folder for viewing.
 */
#include "richtext/base/rvctrlimage.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvtypes.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::clNone;
using tavrino::clRed;
using tavrino::clWhite;

namespace {

// The picture is for viewing and no check reads it back; the name becomes the last part of the
// file name.
void Save(const TBitmap& image, const char* name) {
  image.Image.save(tavrino::test::OutputPath(QStringLiteral("controlimage_%1.png").arg(QLatin1String(name))));
}

// The leftmost and topmost pixels of a colour.
QPoint FirstOf(const QImage& image, QRgb colour) {
  // Starting from the width and height means a colour that does not occur gives a point just
  // outside the image. The two minima are taken separately, so the returned point need not itself
  // have the colour.
  int left = image.width(), top = image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) == colour) {
        left = std::min(left, x);
        top = std::min(top, y);
      }
  return {left, top};
}

TEST(ControlImages, EditTextStartsInsideItsFrameAndOneMarginPixel) {
  // The distance from the widget's side to the text is the frame plus one margin pixel: 2 + 1 for
  // the sunken edge, 1 + 1 for the flat frame and 0 + 1 without a frame.
  struct Case {
    const char* name;
    bool frame;
    bool ctl3D;
    int inside;
  } cases[] = {{"edit3d", true, true, 3}, {"editflat", true, false, 2}, {"editnoborder", false, true, 1}};
  for (const Case& c : cases) {
    QLineEdit edit;
    edit.setFrame(c.frame);
    edit.setProperty(kCtl3DProperty, c.ctl3D);
    // A full block starts exactly at the text origin.
    edit.setText(QString(3, QChar(0x2588)));
    QPalette p = edit.palette();
    // Red text on a white base lets FirstOf tell the text from the frame, whose colours differ
    // from pure red.
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::red);
    edit.setPalette(p);
    edit.resize(60, 24);
    const std::unique_ptr<TBitmap> image = GetControlImage(edit, clWhite);
    Save(*image, c.name);
    ASSERT_EQ(image->Width(), 60);
    const QPoint text = FirstOf(image->Image, qRgb(255, 0, 0));
    EXPECT_EQ(text.x(), c.inside) << c.name;
    // Vertically the text may start lower than the margin, so this is a lower bound where the
    // horizontal check is exact.
    EXPECT_GE(text.y(), c.inside) << c.name;
    if (c.frame && c.ctl3D) {
      // Column 1 is the second pixel of the sunken edge and column 2 is the margin, which already
      // has the base colour.
      EXPECT_NE(image->Image.pixel(1, 10), qRgb(255, 255, 255)) << "a sunken edge two pixels wide";
      EXPECT_EQ(image->Image.pixel(2, 10), qRgb(255, 255, 255));
    }
  }
}

// The image looks like the edit: a password edit shows its mask characters, not the password.
TEST(ControlImages, APasswordEditShowsItsMaskNotItsText) {
  // Both pictures come from edits of the same size and default palette, so whole images can be
  // compared and differ just by the text shown.
  auto picture = [](QLineEdit::EchoMode mode, const QString& text) {
    QLineEdit edit;
    edit.setEchoMode(mode);
    edit.setText(text);
    edit.resize(80, 24);
    return GetControlImage(edit, clWhite)->Image;
  };
  const QImage password = picture(QLineEdit::Password, QStringLiteral("secret"));
  password.save(tavrino::test::OutputPath(QStringLiteral("controlimage_password.png")));
  // The mask character depends on the widget style, so it is taken from displayText() of a probe
  // edit and not written into the test.
  QLineEdit probe;
  probe.setEchoMode(QLineEdit::Password);
  probe.setText(QStringLiteral("secret"));
  EXPECT_EQ(password, picture(QLineEdit::Normal, probe.displayText()));
  EXPECT_NE(password, picture(QLineEdit::Normal, QStringLiteral("secret")));
}

// An edit shows an ampersand as typed: "a&b" is not drawn as "ab" with the "b" underlined, as a button's
// caption would be.
TEST(ControlImages, EditsAndMemosShowAnAmpersandAsTyped) {
  // The rightmost pixel of the text, drawn in red on white.
  auto textRight = [](const QString& text, bool memo) {
    QPalette p;
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::red);
    std::unique_ptr<TBitmap> image;
    if (memo) {
      QPlainTextEdit m;
      m.setPlainText(text);
      m.setPalette(p);
      m.resize(100, 40);
      image = GetControlImage(m, clWhite);
    } else {
      QLineEdit e;
      e.setText(text);
      e.setPalette(p);
      e.resize(100, 24);
      image = GetControlImage(e, clWhite);
    }
    // Stays -1 when no pure red pixel is found.
    int right = -1;
    for (int y = 0; y < image->Image.height(); ++y)
      for (int x = 0; x < image->Image.width(); ++x)
        if (image->Image.pixel(x, y) == qRgb(255, 0, 0)) right = std::max(right, x);
    return right;
  };
  for (bool memo : {false, true}) {
    SCOPED_TRACE(memo ? "memo" : "edit");
    // The ampersand must add more than two pixels. Were it taken as a shortcut marker, "a&b" would
    // be as wide as "ab".
    EXPECT_GT(textRight(QStringLiteral("a&b"), memo), textRight(QStringLiteral("ab"), memo) + 2);
    // A doubled ampersand is not reduced to one either, so it is wider again.
    EXPECT_GT(textRight(QStringLiteral("a&&b"), memo), textRight(QStringLiteral("a&b"), memo) + 2);
  }
}

TEST(ControlImages, ButtonsMemosAndPanels) {
  QPushButton button(QStringLiteral("OK"));
  button.resize(60, 24);
  const auto buttonImage = GetControlImage(button, clNone);
  Save(*buttonImage, "button");
  // The three points are the face above the caption, the light left edge and the dark right edge
  // at x = 59, the last column of a button 60 wide.
  EXPECT_EQ(buttonImage->Image.pixel(30, 2), tavrino::ToQColor(tavrino::clBtnFace).rgb());
  EXPECT_EQ(buttonImage->Image.pixel(0, 10), tavrino::ToQColor(tavrino::clBtnHighlight).rgb());
  EXPECT_EQ(buttonImage->Image.pixel(59, 10), tavrino::ToQColor(tavrino::cl3DDkShadow).rgb());

  QPlainTextEdit memo;
  memo.setPlainText(QStringLiteral("one\ntwo"));
  // The property is stored as a plain int, so the enum value is converted before it goes into the
  // variant.
  memo.setProperty(kAlignmentProperty, int(taRightJustify));
  memo.resize(80, 50);
  Save(*GetControlImage(memo, clWhite), "memo");

  // A label inside a panel is part of the panel's own painting: it is drawn once.
  struct TCountingLabel : QLabel {
    using QLabel::QLabel;
    // One paint is expected. A second would mean the label was drawn both with the panel and once
    // more by itself.
    int Paints = 0;
    void paintEvent(QPaintEvent* e) override {
      ++Paints;
      QLabel::paintEvent(e);
    }
  };
  QFrame panel;
  panel.resize(120, 60);
  auto* inner = new QPushButton(QStringLiteral("Go"), &panel);
  inner->setGeometry(10, 10, 50, 22);
  auto* label = new TCountingLabel(QStringLiteral("Name"), &panel);
  label->setGeometry(70, 10, 40, 20);
  // A hidden edit is not drawn: the panel does not show it.
  auto* hidden = new QLineEdit(QStringLiteral("secret"), &panel);
  hidden->setGeometry(10, 36, 100, 20);
  // The panel is never shown, so its other children are not visible on screen either; the explicit
  // hide() is what sets this edit apart.
  hidden->hide();
  const auto panelImage = GetControlImage(panel, clWhite);
  Save(*panelImage, "panel");
  EXPECT_EQ(label->Paints, 1);
  // The button starts at x = 10, so its light left edge must appear there in the panel's image.
  EXPECT_EQ(panelImage->Image.pixel(10, 20), tavrino::ToQColor(tavrino::clBtnHighlight).rgb())
      << "the button's image at its place";
  // The sample at x = 5 lies beside the hidden edit's rectangle, and each pixel of that rectangle
  // must match it.
  const QRgb panelFace = panelImage->Image.pixel(5, 45);
  for (int x = 10; x < 110; ++x)
    for (int y = 36; y < 56; ++y) ASSERT_EQ(panelImage->Image.pixel(x, y), panelFace) << "hidden edit at " << x << "," << y;
}

TEST(ControlImages, WithoutAColourTheBitmapKeepsItsPixels) {
  // A widget that paints a small square only.
  struct TSquare : QWidget {
    using QWidget::QWidget;
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(0, 0, 2, 2, Qt::blue); }
  };
  QWidget host;
  auto* square = new TSquare(&host);
  square->resize(10, 8);
  // A new bitmap of the same size supplies the expected value for pixels that nobody painted, so
  // the test does not have to name that colour.
  const TBitmap fresh(10, 8);
  const auto kept = GetControlImage(*square, clNone);
  const auto filled = GetControlImage(*square, clRed);
  Save(*kept, "nocolour");
  EXPECT_EQ(kept->Image.pixel(1, 1), qRgb(0, 0, 255));
  // (6, 6) lies outside the 2 x 2 square: without a colour it keeps the bitmap's initial pixel,
  // and with clRed it is filled before the widget paints.
  EXPECT_EQ(kept->Image.pixel(6, 6), fresh.Image.pixel(6, 6));
  EXPECT_EQ(filled->Image.pixel(6, 6), qRgb(255, 0, 0));
}

}  // namespace
