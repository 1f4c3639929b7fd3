#include "ledscreen/render/dotrender.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <vector>

#include "ledscreen/render/bitplanes.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/base/textout.h"
#include "platform/graphics/font.h"

namespace tavrino {

QStringList SplitLines(const QString& AText) {
  static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = AText.split(breaks);
  // A final line break ends the last line rather than starting another.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QStringList CodePoints(const QString& AText) {
  QStringList chars;
  for (qsizetype i = 0; i < AText.size(); ++i) {
    const qsizetype n = AText[i].isHighSurrogate() && i + 1 < AText.size() ? 2 : 1;
    chars << AText.mid(i, n);
    i += n - 1;
  }
  return chars;
}

namespace {

// A bitmap filled with the background, with a canvas that writes in the fore colour on it.
TLEDCanvas MatrixCanvas(QImage& ABitmap, const QFont& AFont, TColor ForeColor, TColor BackColor) {
  ABitmap.fill(Opaque(BackColor));
  TLEDCanvas canvas(ABitmap);
  canvas.SetFont(AFont);
  canvas.FontColor = ForeColor;
  canvas.BrushColor = BackColor;
  return canvas;
}

QFont MatrixFont(const QString& AFont) {
  TFont font;
  if (AFont.isEmpty()) {
    font.Name = QStringLiteral("宋体");
    font.Size = 12;
  } else {
    StringToFont(AFont, font);
  }
  return LEDFont(font);
}

// A size that does not fit an int gives no picture.
bool EnlargeableBy(const QImage& ASource, int AScale) {
  return !ASource.isNull() && ASource.width() <= INT_MAX / AScale && ASource.height() <= INT_MAX / AScale;
}

// Dots of AScale - 1 pixels (1 for scale 1) on a grid of AScale pixels.
QImage DrawDots(const QImage& ASource, TColor ABackColor, int AScale, auto&& dotColor) {
  const QImage src = AsRGB32(ASource);
  const int scale = std::max(1, AScale);
  const int side = scale > 1 ? scale - 1 : 1;
  // A picture too large to make gives none either.
  if (!EnlargeableBy(src, scale)) return {};
  QImage dest(src.width() * scale, src.height() * scale, QImage::Format_RGB32);
  if (dest.isNull()) return {};
  const QRgb back = Opaque(ABackColor);
  // Every dot row is drawn once and copied to the dot's other rows; the gap rows are background.
  const TDotView<QRgb> out = WriteDots(dest);
  const TDotView<const QRgb> in = ReadDots(src);
  for (int y = 0; y < in.Height; ++y) {
    QRgb* first = out.Row(y * scale);
    std::fill_n(first, out.Width, back);
    const QRgb* s = in.Row(y);
    for (int x = 0; x < in.Width; ++x) {
      const QRgb px = s[x] | 0xFF000000u;
      if (px != back) std::fill_n(first + x * scale, side, dotColor(px));
    }
    for (int dy = 1; dy < side; ++dy) std::copy_n(first, out.Width, out.Row(y * scale + dy));
    for (int dy = side; dy < scale; ++dy) std::fill_n(out.Row(y * scale + dy), out.Width, back);
  }
  return dest;
}

struct TSpan {
  int Source, Dest, Length;
};

// Where a picture shifted by the offset lands on one axis of the destination rectangle.
TSpan ShiftedSpan(int AOffset, int ADestStart, int ADestLength, int ASourceLength) {
  if (AOffset < 0)
    return {-AOffset, ADestStart, ADestLength < ASourceLength + AOffset ? ADestLength : ASourceLength + AOffset};
  return {0, ADestStart + AOffset, ASourceLength < ADestLength - AOffset ? ASourceLength : ADestLength - AOffset};
}

// The source pixels drawn into each destination row: columns and rows [From, To) of the spans.
struct TShiftedCopy {
  TSpan X, Y;
  int IFrom, ITo, JFrom, JTo;
  bool Empty() const { return X.Length <= 0 || Y.Length <= 0 || IFrom >= ITo || JFrom >= JTo; }
};

TShiftedCopy ShiftedCopy(const QImage& ADest, const QRect& ARect, int AOffsetX, int AOffsetY, int ASourceWidth,
                         int ASourceHeight) {
  TShiftedCopy c{ShiftedSpan(AOffsetX, ARect.left(), ARect.width(), ASourceWidth),
                 ShiftedSpan(AOffsetY, ARect.top(), ARect.height(), ASourceHeight), 0, 0, 0, 0};
  if (c.X.Length <= 0 || c.Y.Length <= 0) return c;
  // The rows and columns that land inside the destination, worked out once: this runs for every
  // area and every border piece on every band of every repaint of the screen.
  c.IFrom = std::max(0, -c.X.Dest);
  c.ITo = std::min(c.X.Length, ADest.width() - c.X.Dest);
  c.JFrom = std::max(0, -c.Y.Dest);
  c.JTo = std::min(c.Y.Length, ADest.height() - c.Y.Dest);
  return c;
}

// Source pixels over destination pixels where they are not the key; written back either way, so
// that the loop runs on whole vectors. Not under ThreadSanitizer: the clones' resolver runs while the
// program is being loaded, before the detector's runtime is up, and its instrumented entry crashes.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void BlendKeyed(QRgb* d, const QRgb* s, int ACount, QRgb AKey) {
  for (int i = 0; i < ACount; ++i) {
    const QRgb px = s[i] | 0xFF000000u;
    d[i] = px != AKey ? px : d[i];
  }
}

// ACount dots of ASide pixels, each followed by a gap pixel.
void FillDotLine(QRgb* ALine, const QRgb* ADots, int ACount, int ASide, QRgb AGap) {
  WithDotWidth(ASide, [&](auto AWidth) {
    for (int k = 0; k < ACount; ++k, ALine += AWidth() + 1) {
      const QRgb px = ADots[k] | 0xFF000000u;
      for (int i = 0; i < AWidth(); ++i) ALine[i] = px;
      ALine[AWidth()] = AGap;
    }
  });
}

}  // namespace

void EnlargeToDots(QImage& ADest, const QImage& ASource, TColor ADotColor, TColor ABackColor, bool AKeepColors,
                   int AScale, int ARotation) {
  QImage work = AsRGB32(ASource);
  if (ARotation >= 1 && ARotation <= 3) {
    QPoint offset;
    RotateBitmapEx(work, ARotation * 90, ABackColor, offset);
  }
  const QRgb dot = Opaque(ADotColor);
  ADest = DrawDots(work, ABackColor, AScale, [&](QRgb px) {
    return AKeepColors ? Opaque(PureLEDColor(FromQRgb(px))) : dot;
  });
}

QImage BuildMatrixBitmap(const QImage& AGrapicSource, TColor ForeColor, TColor BackColor, bool DrawColor,
                         int ADotSize, TMatrixDots* ADots) {
  if (ADots) {
    *ADots = BuildMatrixDots(AGrapicSource, ForeColor, BackColor, DrawColor, ADotSize);
    if (!ADots->Dots.isNull()) return EnlargedDots(*ADots);
  }
  const QRgb fore = Opaque(ForeColor);
  return DrawDots(AGrapicSource, BackColor, ADotSize, [&](QRgb px) { return DrawColor ? px : fore; });
}

TMatrixDots BuildMatrixDots(const QImage& AGrapicSource, TColor ForeColor, TColor BackColor, bool DrawColor,
                            int ADotSize) {
  const QImage src = AsRGB32(AGrapicSource);
  if (ADotSize < 2 || !EnlargeableBy(src, ADotSize)) return {};
  // In colour the dots are the picture's own pixels: it is shared, not copied, as the readers of the
  // dots make every pixel opaque themselves. Effects hand over a frame on every tick.
  if (DrawColor) return {src, ADotSize, Opaque(BackColor)};
  QImage dots(src.size(), QImage::Format_RGB32);
  if (dots.isNull()) return {};
  const QRgb back = Opaque(BackColor), fore = Opaque(ForeColor);
  const TDotView<QRgb> out = WriteDots(dots);
  const TDotView<const QRgb> in = ReadDots(src);
  for (int y = 0; y < in.Height; ++y) {
    const QRgb* s = in.Row(y);
    QRgb* d = out.Row(y);
    for (int x = 0; x < in.Width; ++x) {
      const QRgb px = s[x] | 0xFF000000u;
      d[x] = px == back ? px : fore;
    }
  }
  return {std::move(dots), ADotSize, back};
}

QImage EnlargedDots(const TMatrixDots& ADots) {
  const int n = ADots.Scale;
  if (n < 2 || !EnlargeableBy(ADots.Dots, n)) return {};
  QImage dest(ADots.Dots.width() * n, ADots.Dots.height() * n, QImage::Format_RGB32);
  if (dest.isNull()) return {};
  const QRgb gap = ADots.Gap | 0xFF000000u;
  const TDotView<QRgb> out = WriteDots(dest);
  const TDotView<const QRgb> in = ReadDots(ADots.Dots);
  // A dot's pixel rows are one row made once; the row under them is the gap.
  for (int y = 0; y < in.Height; ++y) {
    QRgb* first = out.Row(y * n);
    FillDotLine(first, in.Row(y), in.Width, n - 1, gap);
    for (int dy = 1; dy < n - 1; ++dy) std::copy_n(first, out.Width, out.Row(y * n + dy));
    std::fill_n(out.Row(y * n + n - 1), out.Width, gap);
  }
  return dest;
}

bool DrawShiftedTransparent(QImage& ADest, const QRect& ARect, int AOffsetX, int AOffsetY, const QImage& ASource,
                            TColor ATransparentColor, const TRepeatedRows* ARepeats) {
  EnsureRGB32(ADest);
  const TShiftedCopy c = ShiftedCopy(ADest, ARect, AOffsetX, AOffsetY, ASource.width(), ASource.height());
  if (c.Empty()) return true;
  const QImage src = AsRGB32(ASource);
  const QRgb key = Opaque(ATransparentColor);
  const TDotView<QRgb> out = WriteDots(ADest);
  const TDotView<const QRgb> in = ReadDots(src);
  const int count = c.ITo - c.IFrom;
  auto source = [&](int j) { return in.Row(c.Y.Source + j) + c.X.Source + c.IFrom; };
  for (int j = c.JFrom; j < c.JTo; ++j) {
    if (const int back = ARepeats ? ARepeats->Back(c.Y.Dest + j) : 0; back > 0) {
      if (j - back < c.JFrom || !std::equal(source(j), source(j) + count, source(j - back))) return false;
      continue;
    }
    BlendKeyed(out.Row(c.Y.Dest + j) + c.X.Dest + c.IFrom, source(j), count, key);
  }
  // The row under the picture would repeat one the picture was drawn into.
  return !ARepeats || c.Y.Dest + c.JTo >= ADest.height() || ARepeats->Back(c.Y.Dest + c.JTo) == 0;
}

bool DrawShiftedTransparent(QImage& ADest, const QRect& ARect, int AOffsetX, int AOffsetY, const TMatrixDots& ADots,
                            TColor ATransparentColor, const TRepeatedRows* ARepeats) {
  const int n = ADots.Scale, side = n - 1;
  if (ADots.Dots.isNull() || n < 2) return true;
  EnsureRGB32(ADest);
  const TShiftedCopy c =
      ShiftedCopy(ADest, ARect, AOffsetX, AOffsetY, ADots.Dots.width() * n, ADots.Dots.height() * n);
  if (c.Empty()) return true;
  const QRgb key = Opaque(ATransparentColor), gap = ADots.Gap | 0xFF000000u;
  const TDotView<QRgb> out = WriteDots(ADest);
  const TDotView<const QRgb> in = ReadDots(ADots.Dots);
  // What goes into the destination row of j: the dot row of the line, -1 for a gap row, kNothing where
  // nothing is drawn.
  constexpr int kNothing = INT_MIN;
  auto lineOf = [&](int j) {
    if (j < c.JFrom || j >= c.JTo) return kNothing;
    const int y = c.Y.Source + j;
    const int row = y % n == side ? -1 : y / n;
    return row < 0 && gap == key ? kNothing : row;
  };
  // One row of the enlarged picture at a time, made from its dots in a line that stays in the cache;
  // the line starts at a dot's first pixel.
  const int from = c.X.Source + c.IFrom, count = c.ITo - c.IFrom;
  const int firstDot = from / n, lead = from % n;
  const int lastDot = (from + count - 1) / n;
  std::vector<QRgb> line(size_t(lastDot - firstDot + 1) * n);
  int lineRow = kNothing;  // the line's content, as lineOf gives it
  for (int j = c.JFrom; j <= c.JTo; ++j) {
    const int back = ARepeats && c.Y.Dest + j < ADest.height() ? ARepeats->Back(c.Y.Dest + j) : 0;
    if (back > 0 && lineOf(j) != lineOf(j - back)) return false;
    const int row = lineOf(j);
    if (back > 0 || row == kNothing) continue;
    if (row != lineRow) {
      if (row < 0)
        std::fill(line.begin(), line.end(), gap);
      else
        FillDotLine(line.data(), in.Row(row) + firstDot, lastDot - firstDot + 1, side, gap);
      lineRow = row;
    }
    BlendKeyed(out.Row(c.Y.Dest + j) + c.X.Dest + c.IFrom, line.data() + lead, count, key);
  }
  return true;
}

QString WrapTextToWidth(const QString& AText, const QFont& AFont, int AWidth) {
  const QFontMetrics fm(LEDFont(AFont));
  QString result;
  for (const QString& line : SplitLines(AText)) {
    const QStringList chars = CodePoints(line);
    QString piece;
    for (qsizetype i = 0; i < chars.size(); ++i) {
      piece += chars[i];
      const QString next = i + 1 < chars.size() ? chars[i + 1] : QString();
      if (fm.horizontalAdvance(piece + next) > AWidth) {
        result += piece + QStringLiteral("\r\n");
        piece.clear();
      }
    }
    if (!piece.isEmpty()) result += piece + QStringLiteral("\r\n");
  }
  return result;
}

int TextTopOffset(const QFont& AFont, const QString& AText) {
  const QFont font = LEDFont(AFont);
  const QFontMetrics fm(font);
  int result = fm.height();  // the height of "高"
  for (const QString& ch : CodePoints(AText)) {
    const int w = fm.horizontalAdvance(ch), h = fm.height();
    if (w <= 0 || h <= 0) continue;
    QImage glyph(w, h, QImage::Format_RGB32);
    glyph.fill(Qt::black);
    TLEDCanvas canvas(glyph);
    canvas.SetFont(font);
    canvas.FontColor = clWhite;
    canvas.BrushClear = true;
    canvas.TextOut(0, 0, ch);
    int first = h;
    for (int y = 0; y < h && first == h; ++y) {
      const QRgb* s = Line(std::as_const(glyph), y);
      if (std::any_of(s, s + w, [](QRgb px) { return (px & 0x00FFFFFFu) != 0; })) first = y;
    }
    result = std::min(result, first);
  }
  return result;
}

void CropToLitContent(QImage& ABitmap, TColor ABackColor, const QString& AText, const QFont& AFont) {
  if (ABitmap.isNull()) return;
  const QImage copy = AsRGB32(ABitmap);
  QRect lit = LitBounds(copy, ABackColor);
  if (lit.isEmpty()) return;
  if (!AText.isEmpty()) lit.setTop(std::min(lit.top(), TextTopOffset(AFont, AText)));
  ABitmap = copy.copy(lit);
}

void BuildMatrixTextWrap(QImage& ABitmap, int AWidth, const QString& AText, const QString& AFont, TColor ForeColor,
                         TColor BackColor, int AClientHeight) {
  if (AClientHeight <= 0) return;
  const QFont font = MatrixFont(AFont);
  const QStringList lines = SplitLines(WrapTextToWidth(AText, font, AWidth));
  const int h = QFontMetrics(font).height();
  const int perPage = h > 0 && h < AClientHeight ? AClientHeight / h : 1;
  const int pages = static_cast<int>((lines.size() + perPage - 1) / perPage);
  ABitmap = QImage(std::max(AWidth, 0), pages * AClientHeight, QImage::Format_RGB32);
  if (ABitmap.isNull()) return;
  TLEDCanvas canvas = MatrixCanvas(ABitmap, font, ForeColor, BackColor);
  for (int i = 0; i < lines.size(); ++i)
    canvas.TextOut(0, (i / perPage) * AClientHeight + (i % perPage) * h, lines[i]);
}

QFont CardStandInFont(const TFont& AFont, int ALineDots) {
  QFont font = LEDFont(AFont);
  for (int pixels = std::max(1, ALineDots); pixels >= 1; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).height() <= ALineDots) break;
  }
  return font;
}

void BuildCardTextWrap(QImage& ABitmap, int AWidth, const QString& AText, const TFont& AFont, int ALineDots,
                       TColor ForeColor, TColor BackColor, int AClientHeight) {
  if (AClientHeight <= 0 || ALineDots <= 0) return;
  const QFont font = CardStandInFont(AFont, ALineDots);
  const QStringList lines = SplitLines(WrapTextToWidth(AText, font, AWidth));
  const int perPage = std::max(1, AClientHeight / ALineDots);
  const int pages = static_cast<int>((lines.size() + perPage - 1) / perPage);
  ABitmap = QImage(std::max(AWidth, 0), pages * AClientHeight, QImage::Format_RGB32);
  if (ABitmap.isNull()) return;
  TLEDCanvas canvas = MatrixCanvas(ABitmap, font, ForeColor, BackColor);
  for (int i = 0; i < lines.size(); ++i)
    canvas.TextOut(0, (i / perPage) * AClientHeight + (i % perPage) * ALineDots, lines[i]);
}

void BuildMatrixTextLine(QImage& ABitmap, const QString& AText, const QString& AFont, TColor ForeColor,
                         TColor BackColor) {
  const QFont font = MatrixFont(AFont);
  const QFontMetrics fm(font);
  const QStringList lines = SplitLines(AText);
  int width = ABitmap.isNull() ? 0 : ABitmap.width();
  for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
  ABitmap = QImage(width, static_cast<int>(lines.size()) * fm.height(), QImage::Format_RGB32);
  if (ABitmap.isNull()) return;
  TLEDCanvas canvas = MatrixCanvas(ABitmap, font, ForeColor, BackColor);
  for (int i = 0; i < lines.size(); ++i) canvas.TextOut(0, i * canvas.TextHeight(lines[i]), lines[i]);
  CropToLitContent(ABitmap, clBlack);
}

}  // namespace tavrino
