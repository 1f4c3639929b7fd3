#include "ledscreen/areas/virtualclock.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ledscreen/base/areasupport.h"
#include "ledscreen/base/pixels.h"
#include "platform/graphics/canvas.h"

namespace tavrino {
namespace {

// Rounds a sine or cosine product, halves to even. sin 30 deg comes out a hair under 0.5 and cos 60 deg a
// hair over: without the snap an exact half dot would round one way on one side of the dial and the
// other way on the other.
int RoundTrig(double AValue) { return RoundHalfEven(std::round(AValue * 1e6) / 1e6); }

// The point ALength from the centre in the direction ADegrees, clockwise from 12 o'clock.
QPoint Polar(int ACentre, double ALength, double ADegrees) {
  const double a = ADegrees * std::numbers::pi / 180.0;
  return {ACentre + RoundTrig(std::sin(a) * ALength), ACentre - RoundTrig(std::cos(a) * ALength)};
}

}  // namespace

QImage DrawAnalogClock(int ASize, TColor AColor, const QTime& ATime) {
  const int n = std::max(1, ASize % 2 == 0 ? ASize + 1 : ASize);
  QImage face = BlackImage(n, n);
  // The dial inside a margin of two dots.
  const int w = (n - 2) - 2 + 1;
  const int r = w / 2 - 1;
  const int c = r + 2;
  if (r < 0) return face;
  {  // the painting ends before the face is handed out
    TCanvas canvas(&face);
    canvas.Pen.Color = AColor;
    auto line = [&canvas](QPoint AFrom, QPoint ATo) {
      canvas.MoveTo(AFrom.x(), AFrom.y());
      canvas.LineTo(ATo.x(), ATo.y());
    };
    for (int i = 0; i < 60; ++i) {
      const QPoint p = Polar(c, r, i * 6);
      canvas.SetPixel(p.x(), p.y(), AColor);
      if (i % 5 != 0) continue;
      line({p.x() - 1, p.y()}, {p.x() + 2, p.y()});
      line({p.x(), p.y() - 1}, {p.x(), p.y() + 2});
    }
    auto broadHand = [&](double ADegrees, double ALength) {
      const QPoint tip = Polar(c, ALength, ADegrees);
      for (int dx : {-1, 0, 1}) line({c + dx, c}, tip);
    };
    broadHand(ATime.hour() * 30 + ATime.minute() / 2, 0.6 * r);
    broadHand(ATime.minute() * 6, 0.8 * r);
    line({c, c}, Polar(c, 0.95 * r, ATime.second() * 6));
  }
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
  if (!content.isNull()) {
    const QImage face = DrawAnalogClock(std::min(cw, ch), FColor, AreaNow().time());
    QPainter painter(&content);
    painter.drawImage(RoundHalfEven((cw - face.width()) / 2.0), RoundHalfEven((ch - face.height()) / 2.0), face);
  }
  SetSourceGraphic(content);
  TLEDElement::RefreshBitmap();
}

}  // namespace tavrino
