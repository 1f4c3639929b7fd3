#pragma once
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <memory>

#include "ledscreen/render/bitplanes.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "ledscreen/base/mmtimer.h"
#include "../base/ledpictures.h"
#include "platform/base/colors.h"

namespace tavrino::test {

// A screen of its own timer manager (no thread: timers fire only when a test runs their handlers).
class LEDScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override { SetScreenDotSpace(1, 1); }
  void TearDown() override { SetScreenDotSpace(1, 1); }

  TLEDScreen& MakeScreen(int AWidth, int AHeight, int AStep = 1) {
    FScreen = std::make_unique<TLEDScreen>(nullptr, FMgr);
    FScreen->SetOriginalWidth(AWidth);
    FScreen->SetOriginalHeight(AHeight);
    FScreen->SetStep(AStep);
    return *FScreen;
  }

  template <class T = TLEDElement>
  T* AddArea(int ALeft, int ATop, int AWidth, int AHeight) {
    T* e = FScreen->AddElement<T>();
    e->SetLeft(ALeft);
    e->SetTop(ATop);
    e->SetWidth(AWidth);
    e->SetHeight(AHeight);
    return e;
  }

  // The colour of a dot of the composed screen, taken from the dot's middle (outlines run along its
  // first pixel column and row).
  TColor DotAt(int x, int y) {
    const QImage& back = FScreen->BackBuffer();
    const int n = FScreen->Size();
    const int d = n > 1 ? 1 + (n - 1) / 2 : 0;
    const int px = n * x + d, py = n * y + d;
    return FromQRgb(back.pixel(px, py)) & 0xFFFFFF;
  }
  // Unlit dots are dark grey, or black at one pixel per dot.
  bool Lit(int x, int y) {
    const TColor c = DotAt(x, y);
    return c != kUnlit && c != clBlack;
  }

  static constexpr TColor kUnlit = 0x333333;

  std::shared_ptr<TMMTimerMgr> FMgr = std::make_shared<TMMTimerMgr>(false);
  std::unique_ptr<TLEDScreen> FScreen;
};

// A picture whose column x is lit in red exactly when it is in [from, to).
inline QImage Columns(int w, int h, int from, int to, TColor c = clRed) {
  QImage img = Filled(w, h, clBlack);
  for (int y = 0; y < h; ++y)
    for (int x = from; x < to; ++x) img.setPixel(x, y, ToQRgb(c));
  return img;
}

// A border pattern as its stored hex text.
inline QString PatternText(const QImage& APattern, int APlanes = 3) {
  QByteArray stream;
  EncodeBitmapPlanes(APlanes, APattern, stream, false);
  return StreamToHexText(stream);
}

}  // namespace tavrino::test
