#pragma once
// A screen with a fixed local time for the clock-like and text areas.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimer>
#include <set>

#include "ledscreen/base/areasupport.h"
#include "ledscreen/render/getkeyword.h"
#include "ledscreen/base/pixels.h"
#include "../screen/ledscreenfixture.h"

namespace tavrino::test {

class AreaFixture : public LEDScreenFixture {
 protected:
  void SetUp() override {
    LEDScreenFixture::SetUp();
    SetNow(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));  // a Monday
    SetAreaSampleSeed(7);
  }
  void TearDown() override {
    SetAreaNowSource({});
    LEDScreenFixture::TearDown();
  }

  void SetNow(const QDateTime& ANow) {
    FNow = ANow;
    SetAreaNowSource([this] { return FNow; });
  }

  QDateTime FNow;
};

inline TFont MakeFont(const char* AName, int APoints, TColor AColor = clRed) {
  TFont f;
  f.Name = QString::fromUtf8(AName);
  f.Size = APoints;
  f.Color = AColor;
  return f;
}

// A keyword finder set up as the owners do, its template drawn on a bitmap of the given size.
inline TGetKeyWord MakeFinder(const TFont& AFont, int AWidth, int AHeight, const QString& AText, int AFontDiv = 0,
                              bool ASingleLine = false) {
  TGetKeyWord finder;
  finder.SetSingleLine(ASingleLine);
  finder.SetFont(AFont);
  finder.SetBitmapSize(AWidth, AHeight);
  finder.SetFontDiv(AFontDiv);
  finder.SetSourceText(AText);
  return finder;
}

// What a keyword finder draws for AText on a bitmap of the given size.
inline QImage TemplatePicture(const QString& AText, const TFont& AFont, int AWidth, int AHeight, bool ASingleLine,
                              int AFontDiv = 0) {
  return MakeFinder(AFont, AWidth, AHeight, AText, AFontDiv, ASingleLine).Bitmap();
}

// The distinct colours of a picture (alpha left out).
inline std::set<TColor> ColoursOf(const QImage& AImage) {
  std::set<TColor> colours;
  for (int y = 0; y < AImage.height(); ++y)
    for (int x = 0; x < AImage.width(); ++x) colours.insert(FromQRgb(AImage.pixel(x, y)) & 0xFFFFFF);
  return colours;
}

// One tick of a window timer, as its event would run it.
inline void Tick(QTimer& ATimer) { QMetaObject::invokeMethod(&ATimer, "timeout", Qt::DirectConnection); }

inline bool HasLit(const QImage& AImage) { return !AImage.isNull() && !LitBounds(AImage, clBlack).isEmpty(); }

}  // namespace tavrino::test
