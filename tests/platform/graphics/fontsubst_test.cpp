#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/graphics/fontsubst.h"
#include "testsupport.h"

namespace tavrino {
namespace {

QFont FontOf(const char* name, int size, TFontStyles style = 0) {
  TFont f;
  f.Name = QString::fromUtf8(name);
  f.Size = size;
  f.Style = style;
  return f.ToQFont();
}

// The test program registers the faces at start-up as the application does.
TEST(FontSubstitution, TheFormsFontsResolveToTheRegisteredFacesWithTheirWindowMetrics) {
  const struct {
    const char* Name;
    int Size;
    TFontStyles Style;
    const char* Family;
    int Height, Ascent;
  } cases[] = {
      {"Tahoma", 8, 0, "Tahoma", 13, 11},
      {"Tahoma", 8, fsBold, "Tahoma", 13, 11},
      {"Tohoma", 8, 0, "Tahoma", 13, 11},  // the spelling documents store
      {"Tahoma", 12, 0, "Tahoma", 19, 16},
      {"MS Sans Serif", 8, 0, "Tahoma", 13, 11},
      {"MS Sans Serif", 8, fsBold, "Tahoma", 13, 11},
  };
  for (const auto& c : cases) {
    const QFont font = FontOf(c.Name, c.Size, c.Style);
    SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(c.Size) + (c.Style ? " bold" : ""));
    EXPECT_EQ(QFontInfo(font).family(), QString::fromLatin1(c.Family));
    EXPECT_EQ(QFontInfo(font).bold(), c.Style == fsBold);
    const QFontMetrics m(font);
    EXPECT_EQ(m.height(), c.Height);
    EXPECT_EQ(m.ascent(), c.Ascent);
  }
  EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Tahoma")));
  EXPECT_TRUE(QFontDatabase::isSmoothlyScalable(QStringLiteral("Tahoma")));
}

// Captions measured at the forms' fonts keep the widths the forms were laid out for; a wider stand-in
// (DejaVu Sans is about 15 % wider) runs day numbers together.
TEST(FontSubstitution, CaptionsKeepTheirLaidOutWidths) {
  const QFontMetrics tahoma(FontOf("Tahoma", 8)), bold(FontOf("Tahoma", 8, fsBold)),
      sansSerif(FontOf("MS Sans Serif", 8));
  EXPECT_EQ(tahoma.horizontalAdvance(QStringLiteral("December 2026")), 77);
  // Bold is drawn by emboldening the regular face in place, so a bold caption is never wider than the
  // bold face it was laid out for.
  EXPECT_GE(bold.horizontalAdvance(QStringLiteral("December 2026")), 77);
  EXPECT_LE(bold.horizontalAdvance(QStringLiteral("December 2026")), 87);
  EXPECT_EQ(tahoma.horizontalAdvance(QStringLiteral("28 29 30 31")), 58);
  EXPECT_EQ(sansSerif.horizontalAdvance(QStringLiteral("Settings")), 39);
  // Chinese text falls through to the CJK face at the same pixel size.
  EXPECT_EQ(tahoma.horizontalAdvance(QStringLiteral("带屏参发送")), 55);
  EXPECT_GT(tahoma.horizontalAdvance(QStringLiteral("型号:EX-01 版本:V 1.2.3")), 100);
  EXPECT_LT(tahoma.horizontalAdvance(QStringLiteral("型号:EX-01 版本:V 1.2.3")), 125);
}

int InkOf(const QFont& font) {
  QImage image(160, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(4, 36, QStringLiteral("Title"));
  painter.end();
  int ink = 0;  // smoothed edges count by their darkness
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += 255 - qGray(image.pixel(x, y));
  return ink;
}

// Bold Tahoma, whether drawn on a canvas (unsmoothed, hinted) or by a form (smoothed), is visibly
// heavier than regular at every size: a bold face whose outlines are the regular ones drew bold LED
// text and titles of 13 pixels and more, and all smoothed bold text, as regular.
TEST(FontSubstitution, BoldTahomaIsDrawnHeavierAtEverySize) {
  for (const bool canvas : {true, false}) {
    for (const int pixels : {9, 11, 13, 16, 20, 32}) {
      SCOPED_TRACE((canvas ? "canvas " : "form ") + std::to_string(pixels));
      TCanvasFont regular;
      regular.Name = QStringLiteral("Tahoma");
      regular.Height = -pixels;
      TCanvasFont heavy = regular;
      heavy.Style = fsBold;
      QFont plain = regular.ToQFont(), bold = heavy.ToQFont();
      if (!canvas) {
        plain.setStyleStrategy(QFont::PreferDefault);
        bold.setStyleStrategy(QFont::PreferDefault);
      }
      EXPECT_GT(InkOf(bold), InkOf(plain) * 5 / 4);
    }
  }
}

TEST(FontSubstitution, ChineseNamesGoToTheCjkFaceAndFormsDefaultToMsSansSerif8) {
  EXPECT_EQ(QFontInfo(FontOf("宋体", 12)).family(), QStringLiteral("WenQuanYi Zen Hei"));
  EXPECT_EQ(QGuiApplication::font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("Tahoma"));
  const QFontMetrics form(QGuiApplication::font());
  EXPECT_EQ(form.height(), 13);
  // Qt sizes an empty label by the average width and reserves the widest glyph in edits.
  EXPECT_GE(form.averageCharWidth(), 3);
  EXPECT_LE(form.averageCharWidth(), 8);
  EXPECT_GE(form.maxWidth(), 8);
  EXPECT_LE(form.maxWidth(), 16);
  // A second registration adds no faces.
  const QStringList families = QFontDatabase::families();
  RegisterFontSubstitutions();
  EXPECT_EQ(QFontDatabase::families(), families);
}

// "Arial" and its kin draw with the Liberation face of the same widths, and the font lists offer the
// stored names, so a document's "Arial" or "宋体" shows in a font box.
TEST(FontSubstitution, WindowsNamesDrawWithTheirMetricTwinsAndFontListsOfferThem) {
  const struct {
    const char* Name;
    const char* Family;
  } twins[] = {{"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"}};
  for (const auto& t : twins) EXPECT_EQ(QFontInfo(FontOf(t.Name, 10)).family(), QString::fromLatin1(t.Family)) << t.Name;
  // Arial 10 (13 pixels at 96 dots per inch) measures "Hello LED" 58 pixels wide.
  EXPECT_EQ(QFontMetrics(FontOf("Arial", 10)).horizontalAdvance(QStringLiteral("Hello LED")), 58);

  const QStringList fonts = ScreenFonts();
  for (const char* name : {"Arial", "Times New Roman", "Courier New", "Tahoma", "宋体", "黑体", "DejaVu Sans"})
    EXPECT_EQ(fonts.count(QString::fromUtf8(name)), 1) << name;
  QStringList sorted = fonts;
  sorted.sort(Qt::CaseInsensitive);
  EXPECT_EQ(fonts, sorted);
}

}  // namespace
}  // namespace tavrino
