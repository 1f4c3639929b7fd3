#include "ledscreen/screen/border.h"

#include <QByteArray>
#include <QRegion>
#include <algorithm>
#include <iterator>

#include "ledscreen/render/bitplanes.h"
#include "ledscreen/render/dotrender.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "ledscreen/base/ledscreenerror.h"
#include "ledscreen/base/mmtimer.h"
#include "platform/system/trace.h"

namespace tavrino {

namespace {
constexpr uint32_t kCreateInterval = 600;
constexpr uint32_t kCustomInterval = 150;
constexpr TColor kBorderColors[] = {0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0};
}  // namespace

void TRectCalc::SetWidth(int AValue) {
  FWidth = AValue;
  FDotCount = 2 * FWidth + 2 * FHeight - 4;
}

void TRectCalc::SetHeight(int AValue) {
  FHeight = AValue;
  FDotCount = 2 * FWidth + 2 * FHeight - 4;
}

TLEDBorder::TLEDBorder(std::shared_ptr<TMMTimerMgr> ATimerMgr)
    : FTimer(std::make_unique<TMMTimer>(nullptr, std::move(ATimerMgr))) {
  FTimer->SetInterval(kCreateInterval);
  FTimer->SetOnTimer([this](TMMTimerObject*) { DoTimer(); });
  FTimer->SetEnabled(false);
}

TLEDBorder::~TLEDBorder() {
  FTimer.reset();  // first, so that no tick reaches a half-destroyed border
}

void TLEDBorder::SetBorderStyle(TLEDBorderStyle AValue) {
  FLEDBorderStyle = AValue;
  if (AValue == lbsNone) {
    FTimer->SetInterval(0);
    FBorderSize = 0;
  } else if (AValue == lbsUserCustom) {
    FTimer->SetInterval(kCustomInterval);
    FBorderSize = FOneBlock.height();
  } else {
    // Single and double lines draw nothing here, so they take no room either: a pattern's height left
    // from before would shrink the areas of a program that shows no ring.
    FBorderSize = 0;
  }
  SetBoundRect(FBoundRect);
  if (FLEDScreen && FLEDScreen->ActiveElement()) FLEDScreen->ActiveElement()->RefreshBitmap();
  RepaintScreen();
}

void TLEDBorder::SetBorderMatrixBmp(const QString& AText) {
  if (AText.isEmpty()) return;
  FBorderMatrixBmp = AText;
  QImage pattern;
  try {
    QByteArray stream;
    HexListToStream(AText, stream);
    DecodeBitPlanes(stream, pattern, false);
  } catch (const Exception& e) {
    // A damaged stored pattern leaves the ring empty rather than stopping the screen.
    DebugPrint("TLEDBorder", e.Message());
    pattern = QImage();
  }
  if (!pattern.isNull() && pattern.width() % 8 != 0) {
    QImage widened(pattern.width() + 8 - pattern.width() % 8, pattern.height(), QImage::Format_RGB32);
    widened.fill(Qt::black);
    for (int y = 0; y < pattern.height(); ++y)
      std::copy_n(reinterpret_cast<const QRgb*>(pattern.constScanLine(y)), pattern.width(),
                  reinterpret_cast<QRgb*>(widened.scanLine(y)));
    pattern = widened;
  }
  FOneBlock = pattern;
  BuildSideBitmaps();
  FBorderSize = FOneBlock.height();
  SetBoundRect(FBoundRect);
  SetBorderStyle(FLEDBorderStyle);
}

void TLEDBorder::BuildSideBitmaps() {
  FCapScale = FLEDScreen ? FLEDScreen->Size() : 1;
  if (FOneBlock.isNull()) {
    FCapBmp = FCapBmpL = FCapBmpT = FCapBmpR = QImage();
    return;
  }
  EnlargeToDots(FCapBmp, FOneBlock, clRed, clBlack, true, FCapScale, 0);
  EnlargeToDots(FCapBmpL, FOneBlock, clRed, clBlack, true, FCapScale, 1);
  EnlargeToDots(FCapBmpT, FOneBlock, clRed, clBlack, true, FCapScale, 2);
  EnlargeToDots(FCapBmpR, FOneBlock, clRed, clBlack, true, FCapScale, 3);
}

void TLEDBorder::DotSizeChanged() { BuildSideBitmaps(); }

void TLEDBorder::SetBorderDirect(TLEDBorderDirect AValue) {
  FBorderDirect = AValue;
  SetBoundRect(FBoundRect);
  SetBorderStyle(FLEDBorderStyle);
  RepaintScreen();
}

void TLEDBorder::SetBorderColor(int AIndex) {
  if (AIndex >= 0 && AIndex < int(std::size(kBorderColors))) FBoderColor = kBorderColors[AIndex];
  SetBorderDirect(FBorderDirect);
}

void TLEDBorder::SetBoundRect(const QRect& AValue) {
  FBoundRect = AValue;
  if (FLEDBorderStyle != lbsNone) {
    FRectCalc.SetWidth(AValue.width());
    FRectCalc.SetHeight(AValue.height());
  }
}

void TLEDBorder::SetPreview(bool AValue) {
  FLastPos = 0;
  FTimer->SetEnabled(AValue && FTimer->Interval() != 0);
}

void TLEDBorder::DoTimer() {
  if (FLEDBorderStyle == lbsUserCustom) {
    const int width = FOneBlock.width();
    switch (FBorderDirect) {
      case lbdClockWise:
        FLastPos = FLastPos + 1 > width - 1 ? 0 : FLastPos + 1;
        break;
      case lbdAntiClockWise:
        FLastPos = FLastPos - 1 < 0 ? std::max(0, width - 1) : FLastPos - 1;
        break;
      case lbdStatic:
        FLastPos = 0;
        break;
      case lbdFlash:
        FLastPos = 1 - FLastPos;
        break;
    }
  }
  RepaintRing();
}

QRect TLEDBorder::PixelRect() const {
  const int n = FLEDScreen ? FLEDScreen->Size() : 1;
  if (n <= 1) return FBoundRect;
  const int right = FBoundRect.x() + FBoundRect.width(), bottom = FBoundRect.y() + FBoundRect.height();
  return QRect(QPoint(n * FBoundRect.x() + 1, n * FBoundRect.y() + 1), QPoint(n * right - 1, n * bottom - 1));
}

bool TLEDBorder::Paint(QImage& ACanvas) {
  if (FLEDBorderStyle != lbsUserCustom || FOneBlock.isNull()) return true;
  const int n = FLEDScreen ? FLEDScreen->Size() : 1;
  if (n != FCapScale) BuildSideBitmaps();
  const bool preview = FLEDScreen && FLEDScreen->IsPreview();
  int p = 0;
  if (preview) {
    switch (FBorderDirect) {
      case lbdClockWise:
      case lbdAntiClockWise:
        p = FLastPos;
        break;
      case lbdStatic:
        FLastPos = 0;
        break;
      case lbdFlash:
        if (FLastPos == 0) return true;
        break;
    }
  }
  const QRect r = PixelRect().translated(FLEDScreen ? -FLEDScreen->CanvasOrigin() : QPoint());
  const int rw = r.width(), rh = r.height();
  if (rw <= 0 || rh <= 0) return true;
  // The tiling steps by the side pictures' sizes; a picture that could not be made would never end it.
  for (const QImage* side : {&FCapBmp, &FCapBmpL, &FCapBmpT, &FCapBmpR})
    if (side->width() <= 0 || side->height() <= 0) return true;
  const int o = n * p;
  // With gaps between dots the rectangle ends on the last dot's gap pixel; at one pixel per dot it
  // ends on the dot itself, so the far sides must not move one further.
  const int g = n > 1 ? 1 : 0;
  // Only the pieces that reach into the canvas are drawn: the canvas may be a thin part of the screen
  // while the ring runs all round it.
  const QRect visible = r.intersected(ACanvas.rect());
  if (visible.isEmpty()) return true;
  const TRepeatedRows* repeats = FLEDScreen ? FLEDScreen->CanvasRepeats() : nullptr;
  bool same = true;
  // The visible part relative to the ring's rectangle; a side has hundreds of pieces, and this runs
  // for every band of every repaint.
  const int vx0 = visible.x() - r.x(), vy0 = visible.y() - r.y();
  const int vx1 = vx0 + visible.width(), vy1 = vy0 + visible.height();
  auto reaches = [&](int x, int y, int w, int h) { return x < vx1 && x + w > vx0 && y < vy1 && y + h > vy0; };
  auto draw = [&](int x, int y, const QImage& piece, int w, int h) {
    if (reaches(x, y, w, h)) same = DrawShiftedTransparent(ACanvas, r, x, y, piece, clBlack, repeats) && same;
  };
  // A side whose strip misses the canvas is passed over whole: the screen is composed in thin bands.
  if (const int w = FCapBmpT.width(), h = FCapBmpT.height(); reaches(o - w, 0, rw - o + w, h)) {
    for (int x = o - w; x < rw; x += w) draw(x, 0, FCapBmpT, w, h);
  }
  if (const int w = FCapBmp.width(), h = FCapBmp.height(); reaches(-w, rh - h + g, rw - o + g + 2 * w, h)) {
    for (int x = rw - o + g; x >= -w; x -= w) draw(x, rh - h + g, FCapBmp, w, h);
  }
  if (const int w = FCapBmpL.width(), h = FCapBmpL.height(); reaches(0, -h, w, rh - o + g + 2 * h)) {
    for (int y = rh - o + g; y >= -h; y -= h) draw(0, y, FCapBmpL, w, h);
  }
  if (const int w = FCapBmpR.width(), h = FCapBmpR.height(); reaches(rw - w + g, o - h, w, rh - o + 2 * h)) {
    for (int y = o - h; y < rh; y += h) draw(rw - w + g, y, FCapBmpR, w, h);
  }
  return same;
}

void TLEDBorder::RepaintScreen() {
  // The ring lies inside its rectangle; an area's outline and handles reach a few pixels beyond.
  if (FLEDScreen) FLEDScreen->Paint(PixelRect().adjusted(-5, -5, 5, 5));
}

void TLEDBorder::RepaintRing() {
  if (!FLEDScreen) return;
  constexpr int kReach = 5;
  const QRect r = PixelRect().adjusted(-kReach, -kReach, kReach, kReach);
  // Each side's picture is as thick as the ring; the sides are drawn inside the pixel rectangle.
  const int thick = std::max({FLEDScreen->Size() * FOneBlock.height(), FCapBmpT.height(), FCapBmp.height(),
                              FCapBmpL.width(), FCapBmpR.width()});
  const int side = thick + 2 * kReach;
  if (2 * side >= r.width() || 2 * side >= r.height()) {
    FLEDScreen->Paint(r);
    return;
  }
  QRegion ring(r);
  ring -= r.adjusted(side, side, -side, -side);
  FLEDScreen->Paint(ring);
}

}  // namespace tavrino
