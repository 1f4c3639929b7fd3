/*
 * Fits, shrinks, rotates and thresholds pictures, and rebuilds GIFs from frames treated that way.
 * SpanScans plans which source lines each destination line looks at, and both ShrinkKeepLit and
 * the fitting code follow that plan so that thin lit lines survive shrinking. FitTarget places the
 * picture for whole fits and for single sampled dots alike, which keeps the two in agreement. The
 * GIF functions take the frames out as pictures, work on them and put them back through
 * AddGifFrame. Dots are addressed as RGB32 after a conversion where needed, except for indexed
 * pictures in FitThresholdDots.
 */
#include "ledscreen/base/graphicsaid.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "gif/gifimage.h"
#include "ledscreen/base/pixels.h"

namespace tavrino {
namespace {

constexpr QRgb kBlack = 0xFF000000u;

// Alpha is ignored, so anything but pure black counts as lit.
inline bool IsLit(QRgb px) { return (px & 0x00FFFFFFu) != 0; }

// num / den rounded to the nearest integer, halves to even (num >= 0, den > 0).
long long RoundDiv(long long num, long long den) {
  // Whole numbers recognise a tie exactly: 250 / 100 leaves 50, and the even 2 stays; 350 / 100
  // moves from the odd 3 to 4.
  long long q = num / den, r = num % den;
  if (2 * r > den || (2 * r == den && (q & 1))) ++q;
  return q;
}

int GreyOf(QRgb px) {
  // The weights add up to 100, so white gives 25500 / 100 = 255 and the result stays within 0 to
  // 255.
  const int v = 30 * qRed(px) + 59 * qGreen(px) + 11 * qBlue(px);
  return static_cast<int>(RoundDiv(v, 100));
}

// What each destination line takes when ASrcSpan source lines from ASrcStart are reduced to ADstSpan:
// the source lines from First to Last in that order, the first lit dot of them (or any dot, for spans
// of the same size). The same for every line across.
enum TTake : uint8_t { tkNothing, tkFirstLit, tkAny };
// First lies above Last when the span is scanned backwards. The default takes nothing, which
// leaves the destination line untouched.
struct TSpanScan {
  int First = 0, Last = 0;
  TTake Take = tkNothing;
};
std::vector<TSpanScan> SpanScans(int ASrcStart, int ASrcSpan, int ADstSpan, bool ABackward) {
  std::vector<TSpanScan> scans(static_cast<size_t>(ADstSpan));
  const int srcLast = ASrcStart + ASrcSpan - 1;
  if (ASrcSpan == ADstSpan) {
    // At equal size unlit dots are copied too, whereas the first-lit plans below let callers skip
    // them.
    for (int o = 0; o < ADstSpan; ++o) scans[o] = {ASrcStart + o, ASrcStart + o, tkAny};
  } else if (ASrcSpan < ADstSpan) {
    for (int o = 0; o < ADstSpan; ++o) {
      // Enlarging repeats lines: 3 lines on 5 gives 0, 0, 1, 1, 2.
      const int i = ASrcStart + static_cast<int>(static_cast<long long>(o) * ASrcSpan / ADstSpan);
      scans[o] = {i, i, tkFirstLit};
    }
  } else if (!ABackward) {
    // Each span begins right after the previous one, so no source line is skipped: 10 lines on 4
    // gives 0 to 1, 2 to 4, 5 to 6 and 7 to 9.
    int prevEnd = ASrcStart - 1;
    for (int o = 0; o < ADstSpan; ++o) {
      const int end =
          std::min(ASrcStart + static_cast<int>(static_cast<long long>(o + 1) * ASrcSpan / ADstSpan) - 1, srcLast);
      if (end > prevEnd) scans[o] = {prevEnd + 1, end, tkFirstLit};
      prevEnd = end;
    }
  } else {
    // Planned from the far end, so the spans are cut differently from the forward ones: 10 lines
    // on 4 gives 9 to 6, 5 to 4, 3 to 1 and 0 alone. A destination line whose share has already
    // been used up takes nothing.
    int prevLow = srcLast + 1;
    for (int o = ADstSpan - 1; o >= 0; --o) {
      const int low =
          std::max(ASrcStart + static_cast<int>(static_cast<long long>(o) * ASrcSpan / ADstSpan) - 1, ASrcStart);
      if (low < prevLow) scans[o] = {prevLow - 1, low, tkFirstLit};
      prevLow = low;
    }
  }
  return scans;
}

}  // namespace

void EnsureRGB32(QImage& ABitmap) {
  // A null picture is left null, so callers still have to test for it.
  if (!ABitmap.isNull() && ABitmap.format() != QImage::Format_RGB32)
    ABitmap = ABitmap.convertToFormat(QImage::Format_RGB32);
}

QImage AsRGB32(const QImage& ABitmap) {
  // A picture already in the format is returned as it is, sharing its pixels rather than copying
  // them.
  if (ABitmap.isNull() || ABitmap.format() == QImage::Format_RGB32) return ABitmap;
  return ABitmap.convertToFormat(QImage::Format_RGB32);
}

QString StreamToHexText(const QByteArray& AStream) {
  QString text;
  text.reserve(AStream.size() * 3);
  for (qsizetype i = 0; i < AStream.size(); ++i) {
    if (i) text += u' ';
    // Without the unsigned cast a byte above 7F would be sign-extended and print as eight digits.
    text += QString::asprintf("%02X", static_cast<unsigned char>(AStream[i]));
  }
  return text;
}

void MirrorCanvas(QImage& ADest, const QImage& ASource, const QRect& ARect, bool AHorizontal) {
  EnsureRGB32(ADest);
  const QImage src = AsRGB32(ASource);
  const QRect area = ARect.intersected(ADest.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const int sy = AHorizontal ? y : ARect.bottom() - y;
    // Dots whose counterpart is off the source keep what ADest already had.
    if (sy < 0 || sy >= src.height()) continue;
    QRgb* d = Line(ADest, y);
    const QRgb* s = Line(src, sy);
    for (int x = area.left(); x <= area.right(); ++x) {
      const int sx = AHorizontal ? ARect.right() - x : x;
      if (sx >= 0 && sx < src.width()) d[x] = s[sx];
    }
  }
}

void CropBitmapByColor(QImage& ABitmap, TColor ABackColor, int AMode, QPoint& ATopLeft) {
  // Set before the early returns, so a picture that is not cropped reports no shift.
  ATopLeft = QPoint(0, 0);
  if (ABitmap.isNull()) return;
  EnsureRGB32(ABitmap);
  const QRect lit = LitBounds(ABitmap, ABackColor);
  // A picture without lit bounds stays whole instead of shrinking to nothing.
  if (lit.isEmpty()) return;
  const int w = ABitmap.width(), h = ABitmap.height();
  int left = lit.left(), right = lit.right(), top = lit.top(), bottom = lit.bottom();
  // Mode 1 trims only the left and right sides, mode 2 only the top and bottom, and other modes
  // all four.
  if (AMode == 1) {
    top = 0;
    bottom = h - 1;
  } else if (AMode == 2) {
    left = 0;
    right = w - 1;
  }
  // The bounds are inclusive, hence the + 1: columns 3 to 7 make a width of 5.
  ABitmap = ABitmap.copy(left, top, right - left + 1, bottom - top + 1);
  ATopLeft = QPoint(left, top);
}

void DrawBitmapTransparentAt(QImage& ADest, int DX, int DY, int SX, int SY, const QImage& ABitmap,
                             TColor ATransparentColor, const QRect& AClip) {
  EnsureRGB32(ADest);
  const QImage src = AsRGB32(ABitmap);
  if (ADest.isNull() || src.isNull()) return;
  // Made opaque like each px below, so that the comparison rests on colour alone.
  const QRgb key = Opaque(ATransparentColor);
  // An empty clip means the whole destination, while a clip that merely misses it leaves nothing
  // to draw.
  QRect area = AClip.isEmpty() ? ADest.rect() : AClip.intersected(ADest.rect());
  // The bitmap's extent in destination coordinates.
  area = area.intersected(QRect(DX - SX, DY - SY, src.width(), src.height()));
  // After the clipping every index is inside both pictures. With DX 10 and SX 3 the bitmap's
  // column 0 falls on 7, and column 12 of the destination reads column 5.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    QRgb* d = Line(ADest, y);
    const QRgb* s = Line(src, y - DY + SY);
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb px = s[x - DX + SX] | 0xFF000000u;
      if (px != key) d[x] = px;
    }
  }
}

void ShrinkKeepLit(QImage& ADest, const QImage& ASource, const QRect& ADestRect, int AMode,
                   const QRect& ASourceRect) {
  EnsureRGB32(ADest);
  const QImage src = AsRGB32(ASource);
  if (ADest.isNull() || src.isNull() || AMode < 0 || AMode > 3) return;
  // Modes 0 and 2 reduce the columns, 1 and 3 the rows; 2 and 3 look for the lit dot from the far
  // end.
  const bool byColumns = AMode == 0 || AMode == 2;
  const bool backward = AMode >= 2;
  // "Along" is the reduced axis, "across" the one mapped one to one.
  const int srcStart = byColumns ? ASourceRect.left() : ASourceRect.top();
  const int srcSpan = byColumns ? ASourceRect.width() : ASourceRect.height();
  const int dstStart = byColumns ? ADestRect.left() : ADestRect.top();
  const int dstSpan = byColumns ? ADestRect.width() : ADestRect.height();
  const int srcAcross = byColumns ? ASourceRect.top() : ASourceRect.left();
  const int dstAcross = byColumns ? ADestRect.top() : ADestRect.left();
  // The axis that is not reduced is cut to the shorter of the two rectangles rather than scaled.
  const int across = std::min(byColumns ? ASourceRect.height() : ASourceRect.width(),
                              byColumns ? ADestRect.height() : ADestRect.width());
  if (srcSpan <= 0 || dstSpan <= 0 || across <= 0) return;

  const std::vector<TSpanScan> scans = SpanScans(srcStart, srcSpan, dstSpan, backward);
  // The source is held before the destination is opened for writing, so that a destination sharing
  // the source's pixels gets its own copy and the source reads as it was.
  const TDotView<QRgb> dest = WriteDots(ADest);
  const TDotView<const QRgb> source = ReadDots(src);
  // Visits First to Last inclusive in either direction and ends early once the visitor answers
  // false.
  auto each = [](const TSpanScan& AScan, auto&& AVisit) {
    const int step = AScan.First <= AScan.Last ? 1 : -1;
    for (int i = AScan.First;; i += step) {
      if (!AVisit(i)) return;
      if (i == AScan.Last) return;
    }
  };
  if (byColumns) {
    for (int a = 0; a < across; ++a) {
      const int dy = dstAcross + a, sy = srcAcross + a;
      if (dy < 0 || dy >= dest.Height) continue;
      QRgb* d = dest.Row(dy);
      const QRgb* row = sy >= 0 && sy < source.Height ? source.Row(sy) : nullptr;
      // Dots off the source count as black: a tkAny plan writes them, a first-lit plan passes over
      // them.
      auto pixel = [&](int x) { return row && x >= 0 && x < source.Width ? row[x] : kBlack; };
      for (int o = 0; o < dstSpan; ++o) {
        const int dx = dstStart + o;
        const TSpanScan& scan = scans[o];
        if (dx < 0 || dx >= dest.Width || scan.Take == tkNothing) continue;
        if (scan.Take == tkAny) {
          d[dx] = pixel(scan.First) | kBlack;
          continue;
        }
        // When no dot of the span is lit, the destination keeps the dot it had.
        each(scan, [&](int x) {
          const QRgb px = pixel(x);
          if (!IsLit(px)) return true;
          d[dx] = px | kBlack;
          return false;
        });
      }
    }
    return;
  }
  // Rows: a whole line of first lit dots is gathered over the span's source rows, row after row.
  const int aFrom = std::max(0, -dstAcross), aTo = std::min(across, dest.Width - dstAcross);
  if (aFrom >= aTo) return;
  // The part of the line that the source covers as well. The check above keeps the bounds given to
  // std::clamp in order, and the result stays between aFrom and aTo, so the pointer offsets and
  // the count below cannot go negative.
  const int sFrom = std::clamp(-srcAcross, aFrom, aTo), sTo = std::clamp(source.Width - srcAcross, sFrom, aTo);
  std::vector<QRgb> found(size_t(aTo - aFrom));
  for (int o = 0; o < dstSpan; ++o) {
    const int dy = dstStart + o;
    const TSpanScan& scan = scans[o];
    if (dy < 0 || dy >= dest.Height || scan.Take == tkNothing) continue;
    QRgb* d = dest.Row(dy);
    if (scan.Take == tkAny) {
      const int sy = scan.First;
      const QRgb* row = sy >= 0 && sy < source.Height ? source.Row(sy) : nullptr;
      for (int a = aFrom; a < aTo; ++a)
        d[dstAcross + a] = (row && a >= sFrom && a < sTo ? row[srcAcross + a] : kBlack) | kBlack;
      continue;
    }
    // Unlit until a lit dot is met; only the columns inside the source can meet one.
    std::fill(found.begin(), found.end(), 0u);
    each(scan, [&](int sy) {
      if (sy < 0 || sy >= source.Height) return true;
      const QRgb* row = source.Row(sy) + (srcAcross + sFrom);
      QRgb* f = found.data() + (sFrom - aFrom);
      // A column that has found its lit dot keeps it, so the first row in scan order wins. All
      // rows of the span are walked, since each column may find its dot in a different one.
      for (int i = 0; i < sTo - sFrom; ++i) f[i] = IsLit(f[i]) ? f[i] : row[i];
      return true;
    });
    for (int a = aFrom; a < aTo; ++a)
      if (const QRgb px = found[size_t(a - aFrom)]; IsLit(px)) d[dstAcross + a] = px | kBlack;
  }
}

void RotateBitmap(QImage& ABitmap, int ADegrees) {
  EnsureRGB32(ABitmap);
  if (ABitmap.isNull()) return;
  // Brings negative angles into range too: -90 becomes 270.
  const int angle = ((ADegrees % 360) + 360) % 360;
  const int w = ABitmap.width(), h = ABitmap.height();
  if (angle == 0) return;
  // Angles between the quarter turns give a black picture of the same size; RotateBitmapEx handles
  // them itself and passes on only quarter turns.
  if (angle % 90 != 0) {
    ABitmap = BlackImage(w, h);
    return;
  }
  const bool swap = angle == 90 || angle == 270;
  const int rw = swap ? h : w, rh = swap ? w : h;
  QImage result(rw, rh, QImage::Format_RGB32);
  for (int j = 0; j < rh; ++j) {
    QRgb* d = Line(result, j);
    for (int i = 0; i < rw; ++i) {
      int sx, sy;
      switch (angle) {
        // A clockwise turn: for a picture 4 wide and 2 high, rw is 2 and result dot (0, 0) comes
        // from (0, 1), the bottom left corner.
        case 90: sx = j; sy = rw - i - 1; break;
        case 180: sx = rw - i - 1; sy = rh - j - 1; break;
        // The remaining angle is 270: result dot (0, 0) comes from the top right corner.
        default: sx = rh - j - 1; sy = i; break;
      }
      d[i] = Line(ABitmap, sy)[sx];
    }
  }
  ABitmap = result;
}

void RotateBitmapEx(QImage& ABitmap, int ADegrees, TColor ABackColor, QPoint& AOffset) {
  EnsureRGB32(ABitmap);
  AOffset = QPoint(0, 0);
  if (ABitmap.isNull()) return;
  const int angle = ((ADegrees % 360) + 360) % 360;
  const int w = ABitmap.width(), h = ABitmap.height();
  if (angle % 90 == 0) {
    RotateBitmap(ABitmap, angle);
  } else {
    const double rad = angle * M_PI / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    // The size of the box round the turned picture: 10 by 10 at 45 degrees needs 14.14, rounded to
    // 14.
    const int nw = static_cast<int>(std::nearbyint(w * std::abs(c) + h * std::abs(s)));
    const int nh = static_cast<int>(std::nearbyint(w * std::abs(s) + h * std::abs(c)));
    QImage result(nw, nh, QImage::Format_RGB32);
    result.fill(Opaque(ABackColor));
    // Each result pixel centre turned back anticlockwise onto the source.
    for (int y = 0; y < nh; ++y) {
      QRgb* d = Line(result, y);
      // Measured between pixel centres and the picture's middle, so the turn is about the centre
      // for odd and even sizes alike.
      const double dy = y + 0.5 - nh / 2.0;
      for (int x = 0; x < nw; ++x) {
        const double dx = x + 0.5 - nw / 2.0;
        // Rounded down rather than cut towards zero: a position of -0.5 must become -1 and fail
        // the range test, not pass as column 0. Result dots with no source dot keep ABackColor.
        const int sx = static_cast<int>(std::floor(dx * c + dy * s + w / 2.0));
        const int sy = static_cast<int>(std::floor(-dx * s + dy * c + h / 2.0));
        if (sx >= 0 && sy >= 0 && sx < w && sy < h) d[x] = Line(ABitmap, sy)[sx];
      }
    }
    ABitmap = result;
  }
  // Added to the old position, this keeps the centre in place. It is negative when the picture
  // grew: from 10 to 14 gives -2.
  AOffset = QPoint((w - ABitmap.width()) / 2, (h - ABitmap.height()) / 2);
}

int GreyLevel(TColor AColor) { return GreyOf(ToQRgb(ColorToRGB(AColor))); }

void InvertLightBackground(QImage& ABitmap) {
  EnsureRGB32(ABitmap);
  if (ABitmap.isNull()) return;
  const int w = ABitmap.width(), h = ABitmap.height();
  const std::array<QPoint, 4> corners{QPoint(0, h - 1), QPoint(0, 0), QPoint(w - 1, 0), QPoint(w - 1, h - 1)};
  // One light corner is enough to treat the background as light; otherwise the picture is left as
  // it is.
  if (std::none_of(corners.begin(), corners.end(),
                   [&](const QPoint& p) { return GreyOf(Line(ABitmap, p.y())[p.x()]) >= 233; }))
    return;
  for (int y = 0; y < h; ++y) {
    QRgb* d = Line(ABitmap, y);
    for (int x = 0; x < w; ++x) {
      // Only the two ends trade places; greys from 24 to 232 keep their colour. A corner that
      // passed the test above is over 232 and so turns black.
      const int g = GreyOf(d[x]);
      if (g < 24)
        d[x] = 0xFFFFFFFFu;
      else if (g > 232)
        d[x] = kBlack;
    }
  }
}

// Turns each limit on the rounded grey into a limit on the weighted sum, so that a pixel can be
// compared without a division. For 127 it is 12750, since that tie rounds up to the even 128; for
// 128 it is 12851, since 12850 rounds back to 128.
TThreshold::TThreshold(int QR, int QG, int QB, int AColorType) : FQR(QR), FQG(QG), FQB(QB) {
  auto firstSumAbove = [](int q) {
    constexpr int kMaxSum = 100 * 255;
    // A negative limit lets every sum pass; one of 255 or more yields 25501, which no sum reaches.
    if (q < 0) return 0;
    // The search can begin at 100 * q, because smaller sums round to q at most.
    for (int v = 100 * q; v <= kMaxSum; ++v)
      if (RoundDiv(v, 100) > q) return v;
    return kMaxSum + 1;
  };
  // Colour type 3 does not go by grey, so its sums are put out of reach.
  const bool byGrey = AColorType != 3;
  FSumR = byGrey ? firstSumAbove(QR) : INT_MAX;
  FSumG = byGrey ? firstSumAbove(QG) : INT_MAX;
  FSumB = byGrey ? firstSumAbove(QB) : INT_MAX;
}

void ThresholdBitmap(QImage& ABitmap, int QR, int QG, int QB, int AColorType) {
  EnsureRGB32(ABitmap);
  // Built once for the whole picture, as the constructor searches for its limits.
  const TThreshold threshold(QR, QG, QB, AColorType);
  const TDotView<QRgb> dots = WriteDots(ABitmap);
  for (int y = 0; y < dots.Height; ++y) {
    QRgb* d = dots.Row(y);
    for (int x = 0; x < dots.Width; ++x) d[x] = threshold(d[x]);
  }
}

namespace {

// Where DrawBitmapFit puts the source, and whether it is enlarged (or kept) rather than shrunk.
QRect FitTarget(QSize ASource, QSize ADest, bool& AEnlarge) {
  const long long sw = ASource.width(), sh = ASource.height(), dw = ADest.width(), dh = ADest.height();
  // Compares the proportions by cross-multiplying, without fractions. A 200 by 100 picture on 100
  // by 100 has 10000 < 20000: it gets the full width, 50 rows and a top margin of 25, and counts
  // as shrunk. Both source sides must be above zero, as they are divisors below.
  if (sh * dw < sw * dh) {
    // Relatively wider: full width, centred vertically. A thin picture keeps at least one row.
    const int th = static_cast<int>(std::max(1LL, RoundDiv(sh * dw, sw)));
    AEnlarge = dw >= sw;
    return QRect(0, static_cast<int>((dh - th) / 2), static_cast<int>(dw), th);
  }
  // Full height, centred sideways, with at least one column: 50 by 100 on 100 by 100 becomes 50
  // wide with a left margin of 25, and counts as kept.
  const int tw = static_cast<int>(std::max(1LL, RoundDiv(sw * dh, sh)));
  AEnlarge = dh >= sh;
  return QRect(static_cast<int>((dw - tw) / 2), 0, tw, static_cast<int>(dh));
}

}  // namespace

namespace {

// Leaves every source pixel as it is.
struct TKeepPixels {
  QRgb operator()(QRgb px) const { return px; }
};

// DrawBitmapFit of the source with every pixel put through AReduce first, made one fitted row at a time
// straight into the destination: a source pixel is reduced only when a fitted pixel still needs it.
template <class TReduce>
void FitReduced(QImage& ADest, const QImage& ASource, const TReduce& AReduce) {
  EnsureRGB32(ADest);
  const QImage src = AsRGB32(ASource);
  if (src.isNull() || ADest.isNull()) return;
  bool enlarge;
  const QRect target = FitTarget(src.size(), ADest.size(), enlarge);
  const QRect area = target.intersected(ADest.rect());
  if (area.isEmpty()) return;
  // The destination first, so that one sharing the source's pixels gets its own copy.
  const TDotView<QRgb> out = WriteDots(ADest);
  const TDotView<const QRgb> in = ReadDots(src);
  const long long sw = in.Width, sh = in.Height, tw = target.width(), th = target.height();
  // The fitted columns that land on the destination.
  const int from = area.left() - target.left(), to = area.right() + 1 - target.left();
  if (enlarge) {
    // The source column of every target column, worked out once rather than on every row.
    std::vector<int> columns(static_cast<size_t>(tw));
    // Repeats source columns evenly: 3 columns on 7 gives 4 * 3 / 7 = 1 for column 4.
    for (int x = 0; x < tw; ++x) columns[size_t(x)] = static_cast<int>(x * sw / tw);
    // Unreduced pixels are read straight from the source row and need no buffer.
    std::vector<QRgb> reduced(std::is_same_v<TReduce, TKeepPixels> ? 0 : size_t(sw));
    int reducedRow = -1;
    const QRgb* s = nullptr;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      const int sy = static_cast<int>((y - target.top()) * sh / th);
      // Neighbouring fitted rows often share a source row, which is then reduced only once. The
      // initial -1 matches no row, so s is set before its first use.
      if (sy != reducedRow) {
        reducedRow = sy;
        s = in.Row(sy);
        if constexpr (!std::is_same_v<TReduce, TKeepPixels>) {
          for (int x = 0; x < in.Width; ++x) reduced[size_t(x)] = AReduce(s[x]);
          s = reduced.data();
        }
      }
      QRgb* d = out.Row(y) + target.left();
      for (int x = from; x < to; ++x) d[x] = s[columns[size_t(x)]];
    }
    return;
  }
  // Shrunk as ShrinkKeepLit by columns and then by rows would: every fitted pixel is the first lit
  // pixel of its column span in the first of its rows that has one, black when none has.
  const std::vector<TSpanScan> columns = SpanScans(0, in.Width, static_cast<int>(tw), false);
  const std::vector<TSpanScan> rows = SpanScans(0, in.Height, static_cast<int>(th), false);
  std::vector<QRgb> line(static_cast<size_t>(tw));
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const TSpanScan& rowScan = rows[size_t(y - target.top())];
    std::fill(line.begin(), line.end(), 0u);
    for (int sy = rowScan.First; rowScan.Take != tkNothing; ++sy) {
      const QRgb* s = in.Row(sy);
      for (int x = from; x < to; ++x) {
        // A pixel found lit in an earlier source row is final.
        if (IsLit(line[size_t(x)])) continue;
        const TSpanScan& columnScan = columns[size_t(x)];
        if (columnScan.Take == tkNothing) continue;
        for (int sx = columnScan.First;; ++sx) {
          // Reduced before the test for light, so a dim pixel that the threshold turns black does
          // not hide a brighter one behind it.
          const QRgb px = AReduce(s[sx]);
          if (columnScan.Take == tkAny || IsLit(px)) {
            line[size_t(x)] = px;
            break;
          }
          if (sx == columnScan.Last) break;
        }
      }
      // A row plan of the tkAny kind covers a single source row, lit or not.
      if (rowScan.Take == tkAny || sy == rowScan.Last) break;
    }
    QRgb* d = out.Row(y) + target.left();
    // Pixels that found nothing become opaque black, whereas ShrinkKeepLit would leave the
    // destination's own. Destination dots outside the fitted rectangle are not touched.
    for (int x = from; x < to; ++x) d[x] = line[size_t(x)] | kBlack;
  }
}

}  // namespace

void DrawBitmapFit(QImage& ADest, const QImage& ASource) { FitReduced(ADest, ASource, TKeepPixels()); }

void DrawThresholdFit(QImage& ADest, const QImage& ASource, const TThreshold& AThreshold) {
  FitReduced(ADest, ASource, AThreshold);
}

// Gives the dots that DrawThresholdFit would leave on a black page of ADestSize, read at AFirst
// and then every APitch pixels. When the picture is enlarged or kept, each dot depends on one
// source pixel, and no page is made.
QImage FitThresholdDots(const QImage& ASource, QSize ADestSize, QPoint AFirst, int APitch, QSize ADots,
                        const TThreshold& AThreshold) {
  QImage dots = BlackImage(ADots.width(), ADots.height());
  if (dots.isNull() || ASource.isNull() || ADestSize.isEmpty()) return dots;
  const TDotView<QRgb> out = WriteDots(dots);
  bool enlarge;
  const QRect target = FitTarget(ASource.size(), ADestSize, enlarge);
  if (!enlarge) {
    // Shrinking keeps lit lines, which depends on every pixel: the whole picture is made.
    QImage page = BlackImage(ADestSize.width(), ADestSize.height());
    DrawThresholdFit(page, ASource, AThreshold);
    const TDotView<const QRgb> fitted = ReadDots(page);
    for (int y = 0; y < out.Height; ++y)
      for (int x = 0; x < out.Width; ++x) {
        // With a first point of 2 and a pitch of 5, dot 3 reads page pixel 17. Points off the page
        // leave their dot black.
        const int px = AFirst.x() + APitch * x, py = AFirst.y() + APitch * y;
        if (fitted.Inside(px, py)) out.Row(y)[x] = fitted.Row(py)[px];
      }
    return dots;
  }
  // The source pixel under every dot's point, or -1 where the point is off the fitted picture.
  const QRect area = target.intersected(QRect(QPoint(0, 0), ADestSize));
  auto sourceOf = [&](int first, int count, int areaFrom, int areaTo, int targetFrom, long long sourceSide,
                      int targetSide) {
    std::vector<int> at(size_t(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i) {
      const long long p = first + static_cast<long long>(APitch) * i;
      // The same division as in FitReduced, so a sampled dot matches the page. Both area limits
      // are inclusive.
      if (p >= areaFrom && p <= areaTo) at[size_t(i)] = static_cast<int>((p - targetFrom) * sourceSide / targetSide);
    }
    return at;
  };
  const std::vector<int> columns =
      sourceOf(AFirst.x(), out.Width, area.left(), area.right(), target.left(), ASource.width(), target.width());
  const std::vector<int> rows =
      sourceOf(AFirst.y(), out.Height, area.top(), area.bottom(), target.top(), ASource.height(), target.height());
  // Shared by both source formats; pixelAt is asked only for dots whose row and column both hit
  // the picture.
  auto sample = [&](auto&& pixelAt) {
    for (int y = 0; y < out.Height; ++y) {
      if (rows[size_t(y)] < 0) continue;
      QRgb* d = out.Row(y);
      for (int x = 0; x < out.Width; ++x)
        if (columns[size_t(x)] >= 0) d[x] = pixelAt(rows[size_t(y)], columns[size_t(x)]);
    }
  };
  if (ASource.format() == QImage::Format_Indexed8) {
    // Each colour index thresholded once, as Qt would turn it into RGB32.
    QImage indices(256, 1, QImage::Format_Indexed8);
    indices.setColorTable(ASource.colorTable());
    // Pixel i carries index i, so converting this one row yields the colour of each possible
    // index.
    for (int i = 0; i < 256; ++i) indices.scanLine(0)[i] = uchar(i);
    const QImage colours = indices.convertToFormat(QImage::Format_RGB32);
    std::array<QRgb, 256> lut{};
    for (int i = 0; i < 256; ++i) lut[size_t(i)] = AThreshold(Line(colours, 0)[i]);
    const uchar* bits = ASource.constBits();
    const qsizetype stride = ASource.bytesPerLine();
    // One byte per pixel; rows are stepped by the stride, which may exceed the width because Qt
    // pads them.
    sample([&](int row, int column) { return lut[bits[row * stride + column]]; });
  } else {
    const QImage source = AsRGB32(ASource);
    const TDotView<const QRgb> in = ReadDots(source);
    sample([&](int row, int column) { return AThreshold(in.Row(row)[column]); });
  }
  return dots;
}

namespace {

constexpr int kRebuiltGifDelay = 30;

// Only the pictures are taken; delays and other frame settings are not carried over.
std::vector<QImage> FrameBitmaps(gif::TGIFImage& AGif) {
  std::vector<QImage> bitmaps;
  for (int i = 0; i < AGif.Images().Count(); ++i) bitmaps.push_back(AsRGB32(AGif.Images()[i]->Bitmap()));
  return bitmaps;
}

}  // namespace

int BottomLeftColorIndex(gif::TGIFSubImage& AFrame) { return AFrame.GetPixel(0, AFrame.Height() - 1); }

int AddGifFrame(gif::TGIFImage& AGif, const QImage& ABitmap, bool ATransparent, int ADelay) {
  const int index = AGif.Add(ABitmap);
  gif::TGIFSubImage* frame = AGif.Images()[index];
  // The loop block belongs to the GIF as a whole and goes on its first frame only; a count of 0
  // means repeating without end.
  if (index == 0) {
    auto loop = std::make_unique<gif::TGIFAppExtNSLoop>(frame);
    loop->SetLoops(0);
    frame->Extensions().Add(std::move(loop));
  }
  // A bitmap with see-through pixels brings its own control block; a frame may have only one.
  gif::TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
  if (!gce) {
    auto added = std::make_unique<gif::TGIFGraphicControlExtension>(frame);
    // The pointer is taken before the move, which leaves added empty and hands the block to the
    // frame.
    gce = added.get();
    frame->Extensions().Add(std::move(added));
  }
  gce->SetDelay(uint16_t(ADelay));
  // Without ATransparent, a transparency the frame brought along is left as it is.
  if (ATransparent) {
    gce->SetTransparent(true);
    // Read from the frame after it was added, because the index refers to the frame's own colours.
    gce->SetTransparentColorIndex(uint8_t(BottomLeftColorIndex(*frame)));
  }
  return index;
}

void InvertGifLightBackground(gif::TGIFImage& AGif) {
  // The pictures have to be taken out before Clear removes the frames.
  std::vector<QImage> bitmaps = FrameBitmaps(AGif);
  AGif.Clear();
  for (QImage& bitmap : bitmaps) {
    InvertLightBackground(bitmap);
    AddGifFrame(AGif, bitmap, false, kRebuiltGifDelay);
  }
}

std::unique_ptr<gif::TGIFImage> ThresholdGif(gif::TGIFImage& AGif, int QR, int QG, int QB) {
  auto result = std::make_unique<gif::TGIFImage>();
  for (QImage& bitmap : FrameBitmaps(AGif)) {
    // Type 1 makes the threshold go by grey.
    ThresholdBitmap(bitmap, QR, QG, QB, 1);
    AddGifFrame(*result, bitmap, false, kRebuiltGifDelay);
  }
  return result;
}

std::unique_ptr<gif::TGIFImage> FitGifToArea(gif::TGIFImage& ASource, int QR, int QG, int QB, int AHeight, int AWidth,
                                             int AColorType, const std::function<void(int Done, int Total)>& AProgress) {
  auto result = std::make_unique<gif::TGIFImage>();
  // A size without area gives a GIF with no frames, and no progress is reported.
  if (AWidth <= 0 || AHeight <= 0) return result;
  const std::vector<QImage> frames = FrameBitmaps(ASource);
  int done = 0;
  for (const QImage& frame : frames) {
    QImage bitmap = BlackImage(AWidth, AHeight);
    // Fitted first and thresholded afterwards, the reverse of DrawThresholdFit: shrinking here
    // keeps the first pixel that is not black in the frame, and the threshold then judges that
    // one.
    DrawBitmapFit(bitmap, frame);
    ThresholdBitmap(bitmap, QR, QG, QB, AColorType);
    AddGifFrame(*result, bitmap, false, kRebuiltGifDelay);
    // Reported after each finished frame, so the last call has Done equal to Total.
    if (AProgress) AProgress(++done, int(frames.size()));
  }
  return result;
}

}  // namespace tavrino
