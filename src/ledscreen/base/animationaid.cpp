/*
 * Works dot by dot on the frames of the entry effects: rays at an angle, fills that stop at a
 * colour, and pictures spread out and gathered again. The offset helpers turn an angle and a
 * distance into a sideways step, and DrawRay walks the frame with them. FillToLine reads its stop
 * colour from the target itself, so a ray that is to bound a fill has to be painted there first;
 * FillSector adds whole quadrants to such a fill. GatherSpreadBitmap relies on the line order and
 * the phases that SpreadBitmap produces.
 */
#include "ledscreen/base/animationaid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ledscreen/base/areasupport.h"
#include "ledscreen/base/pixels.h"

namespace tavrino {

namespace {

constexpr QRgb kRgbMask = 0x00FFFFFFu;
constexpr QRgb kBlackPx = 0xFF000000u;

// The entries for 0, 30 and 90 degrees are set exactly, because std::sin may land a hair beside
// them and the offsets are rounded from quotients of these entries.
std::array<double, 91> MakeSinTable() {
  std::array<double, 91> t{};
  for (int i = 0; i <= 90; ++i) t[i] = std::sin(i * M_PI / 180.0);
  t[0] = 0.0;
  t[30] = 0.5;
  t[90] = 1.0;
  return t;
}

// The built-in remainder takes the sign of the dividend; here Mod(-1, 4) gives 3, which FillToLine
// needs when an odd mode turns quadrant 0 back by one.
int Mod(int a, int m) {
  const int r = a % m;
  return r < 0 ? r + m : r;
}

using TOut = TDotView<QRgb>;
using TIn = TDotView<const QRgb>;

// A dot off the picture reads as the fallback, so pictures smaller than the frame appear to
// continue in black.
inline QRgb PixelOr(const TIn& img, int x, int y, QRgb fallback = kBlackPx) {
  return img.Inside(x, y) ? img.Row(y)[x] : fallback;
}

inline void Put(const TOut& img, int x, int y, QRgb px) {
  if (img.Inside(x, y)) img.Row(y)[x] = px | kBlackPx;
}

// Unlike PixelOr, a dot missing from the source leaves the target as it was instead of blackening
// it.
inline void CopyDot(const TOut& ATarget, const TIn& ASource, int x, int y) {
  if (ATarget.Inside(x, y) && ASource.Inside(x, y)) ATarget.Row(y)[x] = ASource.Row(y)[x] | kBlackPx;
}

// The top byte is masked out, so two dots match by colour whatever their alpha.
inline bool SameColor(QRgb px, QRgb c) { return ((px ^ c) & kRgbMask) == 0; }

// One row of lines that run down the columns: in every open column the source dot, or the stop dot
// that closes the column. Answers whether any column stays open.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
uint32_t FillOpenColumns(QRgb* d, const QRgb* s, uint32_t* open, int ACount, QRgb AStop) {
  uint32_t any = 0;
  for (int i = 0; i < ACount; ++i) {
    // All ones or all zeros, so that the choice below is made with masks. At a stop dot take
    // becomes zero and the stop dot itself survives.
    const uint32_t stopped = ((d[i] ^ AStop) & kRgbMask) == 0 ? ~0u : 0u;
    const uint32_t take = open[i] & ~stopped;
    d[i] = (take & (s[i] | kBlackPx)) | (~take & d[i]);
    open[i] &= ~stopped;
    any |= open[i];
  }
  return any;
}

// FillToLine without the mirror: a dot copied changes no other line's stop, so every line is found
// whole and copied as a run, and lines that run down the columns go a row at a time, in the order of
// the pictures' memory.
void FillToLineUnmirrored(const TOut& ATarget, const TIn& ASource, int AQuadrant, QRgb AStop, int l, int t, int r,
                          int b) {
  // Dots of the source, which may be smaller than the target, over the target's from x0 to x1.
  auto copy = [&](int y, int x0, int x1) {
    // Rows and columns the source does not have leave the target's dots alone.
    if (y >= ASource.Height) return;
    x1 = std::min(x1, ASource.Width);
    QRgb* d = ATarget.Row(y);
    const QRgb* s = ASource.Row(y);
    for (int x = x0; x < x1; ++x) d[x] = s[x] | kBlackPx;
  };
  if (AQuadrant == 0 || AQuadrant == 2) {
    for (int y = t; y <= b; ++y) {
      const QRgb* d = ATarget.Row(y);
      if (AQuadrant == 0) {
        int x = l;
        while (x <= r && !SameColor(d[x], AStop)) ++x;
        // x rests on the stop dot or on r + 1, and the run excludes it: with l 0, r 9 and a stop
        // at 4, dots 0 to 3 are copied.
        copy(y, l, x);
      } else {
        int x = r;
        while (x >= l && !SameColor(d[x], AStop)) --x;
        // Coming from the right, x rests on the stop dot or on l - 1, so the run begins one
        // further: with r 9 and a stop at 4, dots 5 to 9 are copied.
        copy(y, x + 1, r + 1);
      }
    }
    return;
  }
  // A column is open until its stop dot; each row is taken without branches, so that it runs on whole
  // vectors.
  std::vector<uint32_t> open(size_t(r - l + 1), ~0u);
  // The number of columns from l on that the source can supply; 0 when the source ends left of l.
  const int withSource = std::max(std::min(r + 1, ASource.Width) - l, 0);
  for (int k = 0; k <= b - t; ++k) {
    // Quadrant 1 walks down from the top, quadrant 3 up from the bottom; a column closes at the
    // first stop dot met in that direction.
    const int y = AQuadrant == 1 ? t + k : b - k;
    QRgb* d = ATarget.Row(y) + l;
    const int count = y < ASource.Height ? withSource : 0;
    const QRgb* s = count > 0 ? ASource.Row(y) + l : nullptr;
    uint32_t any = FillOpenColumns(d, s, open.data(), count, AStop);
    // Columns without a source dot copy nothing but still have to close at their stop dots.
    // Walking upwards, a stop met below the source's last row must keep the rows above it from
    // being filled.
    for (int i = count; i <= r - l; ++i) {
      open[i] &= SameColor(d[i], AStop) ? 0u : ~0u;
      any |= open[i];
    }
    // With every column closed, the remaining rows could change nothing.
    if (any == 0) break;
  }
}

}  // namespace

// Filled by a function call at start-up, so static initialisers in other files cannot rely on its
// values yet.
const std::array<double, 91> SinTable = MakeSinTable();

int ColorToMaskIndex(TColor AColor) {
  switch (AColor & 0xFFFFFF) {
    case clRed: return 1;
    case clLime: return 2;
    case clYellow: return 3;
    case clBlue: return 4;
    default: return 0;
  }
}

TColor MaskIndexToColor(int AIndex) {
  switch (AIndex) {
    case 1: return clRed;
    case 2: return clLime;
    case 3: return clYellow;
    case 4: return clBlue;
    default: return clBlack;
  }
}

// Mask 3 swaps red (1) and green (2) and turns yellow (3) into black and black into yellow. A
// result above 4 has no colour in the table and comes out black.
TColor XorMaskColor(int AIndex, int AMask) { return MaskIndexToColor(AIndex ^ AMask); }

TColor MaskLineColor(int AMask) { return AMask == 7 ? clWhite : MaskIndexToColor(AMask); }

void XorRecolorBitmap(QImage& ATarget, const QImage& ASource, int AMask) {
  const TOut target = WriteDots(ATarget);
  const TIn source = ReadDots(ASource);
  for (int y = 0; y < target.Height; ++y) {
    QRgb* d = target.Row(y);
    for (int x = 0; x < target.Width; ++x) {
      // Where the source is smaller, black is inverted instead, so with mask 7 the dots beyond it
      // turn white.
      const QRgb s = PixelOr(source, x, y);
      if (AMask == 7) {
        d[x] = (s ^ kRgbMask) | kBlackPx;
      } else {
        d[x] = Opaque(XorMaskColor(ColorToMaskIndex(FromQRgb(s) & 0xFFFFFF), AMask));
      }
    }
  }
}

// The angle is folded onto 0 to 90, so 150 counts as 30 and the side is lost; DrawRay restores it
// from the octant. At 30 degrees a length of 10 gives 10 * 0.5 / 0.866 = 5.77, rounded to 6. At 90
// the divisor would be sin(0), hence the -1.
int TanOffset(int AAngle, int ALength) {
  if (AAngle < 0) return -1;
  int a = AAngle % 180;
  if (a > 90) a = 180 - a;
  if (a == 90) return -1;
  return int(RoundHalfEven(ALength * SinTable[a] / SinTable[90 - a]));
}

// The counterpart for walking along columns: at 60 degrees a length of 10 gives 6. Here 0 and 180
// degrees are the undefined angles.
int CotOffset(int AAngle, int ALength) {
  if (AAngle < 0) return -1;
  int a = AAngle % 180;
  if (a > 90) a = 180 - a;
  if (a == 0) return -1;
  return int(RoundHalfEven(ALength * SinTable[90 - a] / SinTable[a]));
}

void DrawRay(QImage& ATarget, const QImage& ASource, int AAngle, TColor AColor, bool AColorMode,
             const QPoint& ACentre) {
  if (AAngle < 0) return;
  const int cx = ACentre.x(), cy = ACentre.y();
  const int w = ATarget.width(), h = ATarget.height();
  const QRgb color = Opaque(AColor);
  const TOut target = WriteDots(ATarget);
  // In colour mode ASource is not read at all, so its size and content do not matter then.
  const TIn source = AColorMode ? TIn() : ReadDots(ASource);
  auto dot = [&](int x, int y) {
    if (AColorMode)
      Put(target, x, y, color);
    else
      CopyDot(target, source, x, y);
  };
  // Octants 0, 7, 3 and 4 lie within 45 degrees of the vertical and are walked row by row, the
  // others column by column. That way the offset does not exceed the distance walked, the ray has
  // no gaps, and the helpers are not asked for their undefined angles.
  const int o = (AAngle % 360) / 45;
  switch (o) {
    case 0:
    case 7:
      for (int y = 0; y <= cy; ++y) {
        // With the centre at (20, 20) and 30 degrees, row 10 is 10 away, the offset is 6 and the
        // dot falls on (26, 10).
        const int t = TanOffset(AAngle, std::abs(cy - y));
        dot(o == 0 ? cx + t : cx - t, y);
      }
      break;
    case 3:
    case 4:
      for (int y = cy; y <= h - 1; ++y) {
        const int t = TanOffset(AAngle, std::abs(cy - y));
        dot(o == 3 ? cx + t : cx - t, y);
      }
      break;
    case 1:
    case 2:
      for (int x = cx; x <= w - 1; ++x) {
        // With the centre at (20, 20) and 60 degrees, column 30 is 10 away, the offset is 6 and
        // the dot falls on (30, 14).
        const int c = CotOffset(AAngle, std::abs(cx - x));
        dot(x, o == 1 ? cy - c : cy + c);
      }
      break;
    default:  // 5, 6
      for (int x = 0; x <= cx; ++x) {
        const int c = CotOffset(AAngle, std::abs(cx - x));
        dot(x, o == 6 ? cy - c : cy + c);
      }
      break;
  }
}

void FillToLine(QImage& ATarget, const QImage& ASource, int AAngle, TColor AStopColor, int AMode, int ALeft,
                int ATop, int ARight, int ABottom) {
  const int w = ATarget.width(), h = ATarget.height();
  const int l = std::max(ALeft, 0), t = std::max(ATop, 0);
  const int r = std::min(ARight, w - 1), b = std::min(ABottom, h - 1);
  if (l > r || t > b) return;
  // Quadrant 0 fills rows to the right, 1 columns downwards, 2 rows to the left and 3 columns
  // upwards. An angle of 100 gives 1, or 0 in an odd mode; an angle of 30 in an odd mode wraps
  // round to 3.
  int q = Mod(AAngle, 360) / 90;
  if (AMode % 2 != 0) q = Mod(q - 1, 4);
  const QRgb stop = Opaque(AStopColor);
  const bool mirror = AMode >= 2;
  const TOut target = WriteDots(ATarget);
  const TIn source = ReadDots(ASource);
  if (!mirror) {
    FillToLineUnmirrored(target, source, q, stop, l, t, r, b);
    return;
  }
  // Copies one dot; false at the stop colour, which ends the line.
  auto visit = [&](int x, int y) {
    // The target is tested before the dot is overwritten, so a source dot that happens to have the
    // stop colour does not end its own line.
    if (SameColor(target.Row(y)[x], stop)) return false;
    CopyDot(target, source, x, y);
    // In a frame of 10 by 8 dots, (2, 1) also fills (7, 6). The mirrored place is not tested for
    // the stop colour, so a line walked later may find its stop dot already replaced; this is why
    // the mirror modes go dot by dot.
    if (mirror) CopyDot(target, source, w - 1 - x, h - 1 - y);
    return true;
  };
  switch (q) {
    case 0:
      for (int y = t; y <= b; ++y)
        for (int x = l; x <= r && visit(x, y); ++x) {
        }
      break;
    case 1:
      for (int x = l; x <= r; ++x)
        for (int y = t; y <= b && visit(x, y); ++y) {
        }
      break;
    case 2:
      for (int y = t; y <= b; ++y)
        for (int x = r; x >= l && visit(x, y); --x) {
        }
      break;
    default:
      for (int x = l; x <= r; ++x)
        for (int y = b; y >= t && visit(x, y); --y) {
        }
      break;
  }
}

void FillSector(QImage& ATarget, const QImage& ASource, int AAngle, TColor AColor, int AMode,
                const QPoint& ACentre) {
  const int w = ATarget.width(), h = ATarget.height();
  const int cx = ACentre.x(), cy = ACentre.y();
  const int quadrant = Mod(AAngle, 360) / 90;
  switch (quadrant) {
    case 0: FillToLine(ATarget, ASource, AAngle, AColor, AMode, cx, 0, w - 1, cy); break;
    case 1: FillToLine(ATarget, ASource, AAngle, AColor, AMode, cx, cy, w - 1, h - 1); break;
    case 2: FillToLine(ATarget, ASource, AAngle, AColor, AMode, 0, cy, cx, h - 1); break;
    default: FillToLine(ATarget, ASource, AAngle, AColor, AMode, 0, 0, cx, cy); break;
  }
  bool flags[4] = {false, false, false, false};
  if (AMode % 2 != 0) {
    // Odd modes take the quadrants still ahead, counted back from the last: at 100 degrees (360 -
    // 100) / 90 = 2 marks quadrants 3 and 2.
    const int n = std::clamp((360 - AAngle) / 90, 0, 4);
    for (int k = 0; k < n; ++k) flags[3 - k] = true;
  } else {
    // Even modes take the quadrants already passed: at 200 degrees 200 / 90 = 2 marks quadrants 0
    // and 1.
    const int n = std::clamp(AAngle / 90, 0, 4);
    for (int k = 0; k < n; ++k) flags[k] = true;
  }
  if (AMode > 1) {
    // Quadrants 2 and 3 copy their opposites here, replacing whatever was marked for them above.
    flags[2] = flags[0];
    flags[3] = flags[1];
  }
  // Right and bottom edges exclusive.
  const QRect quads[4] = {QRect(QPoint(cx, 0), QPoint(w - 1, cy)), QRect(QPoint(cx, cy + 1), QPoint(w - 1, h - 1)),
                          QRect(QPoint(0, cy), QPoint(cx - 1, h - 1)), QRect(QPoint(0, 0), QPoint(cx - 1, cy - 1))};
  const TOut target = WriteDots(ATarget);
  const TIn source = ReadDots(ASource);
  // The four rectangles do not overlap, and the centre's row and column are shared out among them,
  // so whole quadrants meet without a seam.
  for (int i = 0; i < 4; ++i) {
    if (!flags[i]) continue;
    const QRect r = quads[i].intersected(ATarget.rect()).intersected(ASource.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
      QRgb* d = target.Row(y);
      const QRgb* s = source.Row(y);
      for (int x = r.left(); x <= r.right(); ++x) d[x] = s[x] | kBlackPx;
    }
  }
  // Comes last, because the fill of quadrant 0 covers the centre dot as well.
  Put(target, cx, cy, Opaque(AColor));
}

QImage SpreadBitmap(const QImage& ASource, const QRect& ARect, int ASpacing, int ADirect) {
  const int s = std::max(1, ASpacing);
  const int w = std::max(0, ARect.width()), h = std::max(0, ARect.height());
  const bool columns = ADirect == 0 || ADirect == 2;
  QImage target = BlackFrame(columns ? s * w : w, columns ? h : s * h);
  const TOut out = WriteDots(target);
  const TIn source = ReadDots(ASource);
  if (columns) {
    const int tw = out.Width;
    for (int x = 0; x < tw; ++x) {
      // The phases of the s lines made from one source column are all different, so together they
      // hold each of its dots once. With spacing 3, column 7 shows rows 1, 4, 7 and so on of
      // source column 2; counted from the right in a spread 9 wide, its phase is also (9 - 1 - 7)
      // % 3 = 1.
      const int p = ADirect == 0 ? x % s : (tw - 1 - x) % s;
      const int sx = ARect.left() + x / s;
      for (int y = p; y < h; y += s) Put(out, x, y, PixelOr(source, sx, ARect.top() + y));
    }
  } else {
    const int th = out.Height;
    for (int y = 0; y < th; ++y) {
      const int p = ADirect == 1 ? y % s : (th - 1 - y) % s;
      const int sy = ARect.top() + y / s;
      QRgb* d = out.Row(y);
      for (int x = p; x < w; x += s) d[x] = PixelOr(source, ARect.left() + x, sy) | kBlackPx;
    }
  }
  return target;
}

void GatherSpreadBitmap(QImage& ATarget, const QImage& ASpread, int AStep, int ASpacing, int ADirect) {
  // At least 2, because s - 1 is a divisor below.
  const int s = std::max(2, ASpacing);
  const bool columns = ADirect == 0 || ADirect == 2;
  const int extent = columns ? ATarget.width() : ATarget.height();
  const int spreadExtent = columns ? ASpread.width() : ASpread.height();
  const int across = columns ? ATarget.height() : ATarget.width();
  const int n = AStep;
  const int k = n - extent;
  const int c = k + k / (s - 1) + (k % (s - 1) > 0 ? 1 : 0);
  const TOut target = WriteDots(ATarget);
  const TIn spread = ReadDots(ASpread);
  // Spread line i drawn whole at position apos of the target.
  auto moving = [&](int i, int apos) {
    if (apos < 0 || apos >= extent) return;
    for (int a = 0; a < across; ++a) {
      if (columns)
        Put(target, apos, a, PixelOr(spread, i, a));
      else
        Put(target, a, apos, PixelOr(spread, a, i));
    }
  };
  // The dots of spread line i, every s-th from the phase, back on line i div s.
  auto arrived = [&](int i, int phase) {
    const int home = i / s;
    for (int a = phase; a < across; a += s) {
      if (columns)
        Put(target, home, a, PixelOr(spread, i, a));
      else
        Put(target, a, home, PixelOr(spread, a, i));
    }
  };
  // Spread line i goes to target line At, on every dot (Phase < 0) or every s-th from Phase.
  struct TLine {
    int I, At, Phase;
  };
  std::vector<TLine> lines;
  if (ADirect == 0 || ADirect == 1) {
    for (int i = 0; i <= n && i < spreadExtent; ++i) {
      // Lines enter at the far end and move one place towards 0 with each step.
      if (i > c)
        lines.push_back({i, i + extent - n, -1});
      else
        lines.push_back({i, i / s, i % s});
    }
  } else {
    for (int i = spreadExtent - 1; i >= spreadExtent - 1 - n && i >= 0; --i) {
      if (i < spreadExtent - c)
        lines.push_back({i, n + i - spreadExtent, -1});
      else
        lines.push_back({i, i / s, (s - (i + 1) % s) % s});
    }
  }
  if (!columns) {
    for (const TLine& line : lines) {
      if (line.Phase < 0)
        moving(line.I, line.At);
      else
        arrived(line.I, line.Phase);
    }
    return;
  }
  // Lines down the columns go a target row at a time, in the order of the pictures' memory. A row meets
  // the moving lines and the arrived lines of its phase (row mod s); of those, each column keeps the
  // line drawn last, worked out once for each phase.
  std::vector<int> last(size_t(s) * size_t(std::max(extent, 0)), -1);
  // Later lines overwrite earlier ones in the table, just as they would if painted one after
  // another, so the order of the list decides who wins.
  for (const TLine& line : lines) {
    if (line.At < 0 || line.At >= extent) continue;
    for (int p = 0; p < s; ++p)
      if (line.Phase < 0 || line.Phase == p) last[size_t(p) * size_t(extent) + size_t(line.At)] = line.I;
  }
  for (int a = 0; a < across; ++a) {
    QRgb* d = target.Row(a);
    const QRgb* row = a < spread.Height ? spread.Row(a) : nullptr;
    const int* from = last.data() + size_t(a % s) * size_t(extent);
    for (int x = 0; x < extent; ++x) {
      const int i = from[x];
      // A column no line reaches keeps its target dot; a line that lies off the spread picture
      // paints black.
      if (i >= 0) d[x] = (row && i < spread.Width ? row[i] : kBlackPx) | kBlackPx;
    }
  }
}

void CopyPixelQuad(const TDotView<QRgb>& ATarget, const TDotView<const QRgb>& ASource, int X, int Y) {
  const int w = ATarget.Width, h = ATarget.Height;
  // On a middle line the images coincide (width 9, column 4 mirrors to 4) and the dot is merely
  // copied again.
  CopyDot(ATarget, ASource, X, Y);
  CopyDot(ATarget, ASource, w - 1 - X, Y);
  CopyDot(ATarget, ASource, w - 1 - X, h - 1 - Y);
  CopyDot(ATarget, ASource, X, h - 1 - Y);
}

void CopyPixelQuad(QImage& ATarget, const QImage& ASource, int X, int Y) {
  const TOut target = WriteDots(ATarget);
  CopyPixelQuad(target, ReadDots(ASource), X, Y);
}

void CopyRectStretch(QImage& ADest, const QRect& ADestRect, const QImage& ASource, const QRect& ASourceRect) {
  // Empty rectangles leave here, before their sizes serve as divisors.
  if (ADestRect.isEmpty() || ASourceRect.isEmpty()) return;
  const QRect clip = ADestRect.intersected(ADest.rect());
  if (clip.isEmpty()) return;
  const int dw = ADestRect.width(), dh = ADestRect.height();
  const int sw = ASourceRect.width(), sh = ASourceRect.height();
  if (dw == sw && dh == sh) {
    const int ox = ASourceRect.left() - ADestRect.left(), oy = ASourceRect.top() - ADestRect.top();
    // At equal sizes, places the source does not cover keep the destination's dots; the stretching
    // path below paints them black.
    const QRect area = clip.intersected(ASource.rect().translated(-ox, -oy));
    for (int y = area.top(); y <= area.bottom(); ++y) {
      const QRgb* s = Line(ASource, y + oy) + ox;
      QRgb* d = Line(ADest, y);
      std::copy(s + area.left(), s + area.right() + 1, d + area.left());
    }
    return;
  }
  const TOut dest = WriteDots(ADest);
  const TIn source = ReadDots(ASource);
  // The source column of every destination column, -1 off the source, worked out once for all rows.
  std::vector<int> columns(size_t(clip.width()));
  for (int x = clip.left(); x <= clip.right(); ++x) {
    // Widened before multiplying so that the product cannot overflow. Stretching 4 columns to 10,
    // column 7 reads 7 * 4 / 10 = 2.
    const int sx = ASourceRect.left() + int((long long)(x - ADestRect.left()) * sw / dw);
    columns[size_t(x - clip.left())] = sx >= 0 && sx < source.Width ? sx : -1;
  }
  for (int y = clip.top(); y <= clip.bottom(); ++y) {
    const int sy = ASourceRect.top() + int((long long)(y - ADestRect.top()) * sh / dh);
    QRgb* d = dest.Row(y) + clip.left();
    if (sy < 0 || sy >= source.Height) {
      std::fill_n(d, clip.width(), kBlackPx);
      continue;
    }
    const QRgb* s = source.Row(sy);
    for (size_t i = 0; i < columns.size(); ++i) d[i] = columns[i] < 0 ? kBlackPx : s[columns[i]] | kBlackPx;
  }
}

QImage BlackFrame(int AWidth, int AHeight) {
  // Negative sizes count as 0, which makes a null picture.
  QImage img(std::max(0, AWidth), std::max(0, AHeight), QImage::Format_RGB32);
  img.fill(kBlackPx);
  return img;
}

}  // namespace tavrino
