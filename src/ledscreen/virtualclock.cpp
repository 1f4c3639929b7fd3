/*
 * Draws an analogue clock face dot by dot and keeps a screen area showing it. RefreshBitmap is the
 * centre: the constructor hands it to a timer, and each call paints the face for the current time
 * onto a black picture of the client size, passes that to SetSourceGraphic and then runs the base
 * refresh. Create starts the timer, PreviewChanged switches it with the preview state, and a
 * colour change redraws at once.
 */
#include "ledscreen/virtualclock.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ledscreen/areasupport.h"
#include "ledscreen/pixels.h"

namespace tavrino {
namespace {

class TDotPen {
 public:
  TDotPen(QImage& AImage, TColor AColor) : FImage(AImage), FColor(Opaque(AColor)) {}

  void Plot(int x, int y) {
    // Dots outside the picture are dropped, so lines and marks may run over its edge.
    if (x >= 0 && y >= 0 && x < FImage.width() && y < FImage.height()) Line(FImage, y)[x] = FColor;
  }
  // From A towards B, B itself left out, as the screen's line routine draws.
  void LineTo(QPoint A, QPoint B) {
    // Bresenham's line with dy kept negative: from (0,0) to (2,1) err starts at 1, and the dots
    // set are (0,0) and (1,1).
    const int dx = std::abs(B.x() - A.x()), dy = -std::abs(B.y() - A.y());
    const int sx = A.x() < B.x() ? 1 : -1, sy = A.y() < B.y() ? 1 : -1;
    int err = dx + dy;
    for (int x = A.x(), y = A.y(); x != B.x() || y != B.y();) {
      Plot(x, y);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y += sy;
      }
    }
  }

 private:
  QImage& FImage;
  QRgb FColor;
};

// The point ALength from the centre in the direction ADegrees, clockwise from 12 o'clock.
QPoint Polar(int ACentre, double ALength, double ADegrees) {
  const double a = ADegrees * std::numbers::pi / 180.0;
  return {ACentre + RoundHalfEven(std::sin(a) * ALength), ACentre - RoundHalfEven(std::cos(a) * ALength)};
}

}  // namespace

QImage DrawAnalogClock(int ASize, TColor AColor, const QTime& ATime) {
  // An odd side gives the dial a true middle dot: size 20 becomes n 21, w 18, r 8 and c 10, the
  // middle of 0 .. 20.
  const int n = std::max(1, ASize % 2 == 0 ? ASize + 1 : ASize);
  QImage face = BlackImage(n, n);
  // The dial inside a margin of two dots.
  const int w = (n - 2) - 2 + 1;
  const int r = w / 2 - 1;
  const int c = r + 2;
  // Sizes up to 3 leave no room for a dial and give a plain black face.
  if (r < 0) return face;
  TDotPen pen(face, AColor);
  for (int i = 0; i < 60; ++i) {
    const QPoint p = Polar(c, r, i * 6);
    pen.Plot(p.x(), p.y());
    if (i % 5 != 0) continue;
    // LineTo leaves its end out, so ending at +2 draws three dots; the two lines make a plus at
    // every fifth minute.
    pen.LineTo({p.x() - 1, p.y()}, {p.x() + 2, p.y()});
    pen.LineTo({p.x(), p.y() - 1}, {p.x(), p.y() + 2});
  }
  auto broadHand = [&](double ADegrees, double ALength) {
    const QPoint tip = Polar(c, ALength, ADegrees);
    // Three lines from neighbouring dots meet at the tip, so the hand tapers.
    for (int dx : {-1, 0, 1}) pen.LineTo({c + dx, c}, tip);
  };
  // Half a degree per minute in whole degrees: 3:30 gives 105. Hours past 12 just go round again.
  broadHand(ATime.hour() * 30 + ATime.minute() / 2, 0.6 * r);
  broadHand(ATime.minute() * 6, 0.8 * r);
  pen.LineTo({c, c}, Polar(c, 0.95 * r, ATime.second() * 6));
  return face;
}

TLEDVirtualClock::TLEDVirtualClock() : FTimer(MakeSecondTimer([this] { RefreshBitmap(); })) {}

TLEDVirtualClock::~TLEDVirtualClock() = default;

void TLEDVirtualClock::Create() {
  TLEDElement::Create();
  FTimer->start();
}

void TLEDVirtualClock::PreviewChanged(bool AValue) {
  TLEDElement::PreviewChanged(AValue);
  SetTimerRunning(*FTimer, AValue);
}

void TLEDVirtualClock::SetColor(TColor AValue) {
  FColor = AValue;
  RefreshBitmap();
}

void TLEDVirtualClock::RefreshBitmap() {
  const int cw = ClientWidth(), ch = ClientHeight();
  QImage content = BlackImage(cw, ch);
  // An empty area has no picture to paint on. The painter's scope ends before the picture is
  // handed on.
  if (!content.isNull()) {
    const QImage face = DrawAnalogClock(std::min(cw, ch), FColor, AreaNow().time());
    QPainter painter(&content);
    painter.drawImage(RoundHalfEven((cw - face.width()) / 2.0), RoundHalfEven((ch - face.height()) / 2.0), face);
  }
  SetSourceGraphic(content);
  TLEDElement::RefreshBitmap();
}

}  // namespace tavrino
