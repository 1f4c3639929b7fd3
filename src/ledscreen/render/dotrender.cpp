#include "ledscreen/render/dotrender.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <algorithm>
#include <climits>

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

// Dots of AScale - 1 pixels (1 for scale 1) on a grid of AScale pixels.
QImage DrawDots(const QImage& ASource, TColor ABackColor, int AScale, auto&& dotColor) {
  const QImage src = AsRGB32(ASource);
  const int scale = std::max(1, AScale);
  const int side = scale > 1 ? scale - 1 : 1;
  // A size that does not fit an int, or a picture too large to make, gives no picture.
  if (src.isNull() || src.width() > INT_MAX / scale || src.height() > INT_MAX / scale) return {};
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
      if (px == back) continue;
      std::fill_n(first + x * scale, side, dotColor(px));
    }
    for (int dy = 1; dy < side; ++dy) std::copy_n(first, out.Width, out.Row(y * scale + dy));
    for (int dy = side; dy < scale; ++dy) std::fill_n(out.Row(y * scale + dy), out.Width, back);
  }
  return dest;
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
                         int ADotSize) {
  const QRgb fore = Opaque(ForeColor);
  return DrawDots(AGrapicSource, BackColor, ADotSize, [&](QRgb px) { return DrawColor ? px : fore; });
}

void DrawShiftedTransparent(QImage& ADest, const QRect& ARect, int AOffsetX, int AOffsetY, const QImage& ASource,
                            TColor ATransparentColor) {
  struct Span {
    int Source, Dest, Length;
  };
  auto axis = [](int offset, int destStart, int destLength, int sourceLength) -> Span {
    if (offset < 0)
      return {-offset, destStart, destLength < sourceLength + offset ? destLength : sourceLength + offset};
    return {0, destStart + offset, sourceLength < destLength - offset ? sourceLength : destLength - offset};
  };
  EnsureRGB32(ADest);
  const Span sx = axis(AOffsetX, ARect.left(), ARect.width(), ASource.width());
  const Span sy = axis(AOffsetY, ARect.top(), ARect.height(), ASource.height());
  if (sx.Length <= 0 || sy.Length <= 0) return;
  // The rows and columns that land inside the destination, worked out once: this runs for every
  // area and every border piece on every band of every repaint of the screen.
  const int destWidth = ADest.width(), destHeight = ADest.height();
  const int iFrom = std::max(0, -sx.Dest), iTo = std::min(sx.Length, destWidth - sx.Dest);
  const int jFrom = std::max(0, -sy.Dest), jTo = std::min(sy.Length, destHeight - sy.Dest);
  if (iFrom >= iTo || jFrom >= jTo) return;
  const QImage src = AsRGB32(ASource);
  const QRgb key = Opaque(ATransparentColor);
  for (int j = jFrom; j < jTo; ++j) {
    const int dy = sy.Dest + j;
    QRgb* d = Line(ADest, dy) + sx.Dest;
    const QRgb* s = Line(src, sy.Source + j) + sx.Source;
    // Written back either way, so that the loop runs on whole vectors.
    for (int i = iFrom; i < iTo; ++i) {
      const QRgb px = s[i] | 0xFF000000u;
      d[i] = px != key ? px : d[i];
    }
  }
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
