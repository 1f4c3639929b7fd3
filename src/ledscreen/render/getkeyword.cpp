#include "ledscreen/render/getkeyword.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <algorithm>
#include <array>

#include "ledscreen/base/areasupport.h"
#include "ledscreen/render/dotrender.h"
#include "ledscreen/base/textout.h"
#include "platform/system/trace.h"

namespace tavrino {
namespace {

const QString kTall = QStringLiteral("高");

bool IsAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Field keywords blanked when drawing; each takes as many digit widths as it has letters.
bool IsFieldKeyword(const QString& AKeyWord) {
  static const std::array<QString, 15> kFields = {
      QStringLiteral("yy"),   QStringLiteral("mm"),  QStringLiteral("dd"),  QStringLiteral("hh"),
      QStringLiteral("nn"),   QStringLiteral("ss"),  QStringLiteral("ttt"), QStringLiteral("zzz"),
      QStringLiteral("ww"),   QStringLiteral("bbbb"), QStringLiteral("bbb"), QStringLiteral("bb"),
      QStringLiteral("b"),    QStringLiteral("wens"), QStringLiteral("wenlonger")};
  for (const QString& f : kFields)
    if (AKeyWord.compare(f, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void ReplaceEverywhere(QStringList& ALines, const QString& AWhat, const QString& AWith) {
  for (QString& line : ALines) line.replace(AWhat, AWith, Qt::CaseInsensitive);
}

// Where a line of the given width (spacing included) starts: centred, or at the left edge when the area is
// narrower than the line, so that a text too wide for its area keeps its beginning, as a block too high
// keeps its top. The drawing and the card's field positions both start lines here.
int LineLeft(int AAreaWidth, int ALineWidth) { return std::max(0, RoundHalfEven((AAreaWidth - ALineWidth) / 2.0)); }

}  // namespace

int GlyphTopOffset(const TFont& AFont) {
  const QFont font = LEDFont(AFont);
  const int top = TextTopOffset(font, kTall);
  return top >= QFontMetrics(font).height() ? 0 : top;
}

TGetKeyWord::TGetKeyWord() {
  FFont.Name = QStringLiteral("宋体");
  FFont.Size = 12;
  FFont.Color = 0x0000FF;
  FLEDFont = LEDFont(FFont);
}

void TGetKeyWord::SetFont(const TFont& AFont) {
  FFont = AFont;
  FLEDFont = LEDFont(FFont);
  DrawTemplate();
}

void TGetKeyWord::SetBitmap(const QImage& AValue) { FBitmap = AValue.convertToFormat(QImage::Format_RGB32); }

void TGetKeyWord::SetBitmapSize(int AWidth, int AHeight) {
  if (AWidth <= 0 || AHeight <= 0) {
    FBitmap = QImage();
    return;
  }
  FBitmap = QImage(AWidth, AHeight, QImage::Format_RGB32);
  FBitmap.fill(Qt::black);
}

QString TGetKeyWord::SourceText() const { return FL.join(QStringLiteral("\r\n")); }

void TGetKeyWord::SetSourceText(const QString& AValue) {
  FL = SplitLines(AValue);
  DrawTemplate();
}

int TGetKeyWord::TextWidth(const QString& AText) const {
  return AText.isEmpty() ? 0 : QFontMetrics(FLEDFont).horizontalAdvance(AText);
}

QSize TGetKeyWord::TextExtent(const QString& AText) const {
  QStringList lines = SplitLines(AText);
  while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) lines.removeLast();
  int width = 0;
  for (const QString& line : std::as_const(lines)) {
    const int chars = int(CodePoints(line).size());
    width = std::max(width, TextWidth(line) + (FFontDiv != 0 && chars > 1 ? FFontDiv * (chars - 1) : 0));
  }
  return QSize(width, int(lines.size()) * LineHeight());
}

int TGetKeyWord::LineHeight() const { return QFontMetrics(FLEDFont).height(); }

void TGetKeyWord::DrawTemplate() {
  if (FL.join(QStringLiteral("\r\n")).trimmed().isEmpty()) return;
  FBitmap.fill(Qt::black);
  QStringList work = FL;
  double ratio = 0;
  if (FindFirst()) {
    const int space = TextWidth(QStringLiteral(" "));
    ratio = space > 0 ? double(TextWidth(QStringLiteral("0"))) / space : 0;
    do {
      if (IsFieldKeyword(FKeyWord))
        ReplaceEverywhere(work, FKeyWord, QString(RoundHalfEven(ratio * FKeyWord.size()), u' '));
    } while (FindNext());
  }
  // A bar closing a run of b's stands for one more digit.
  ReplaceEverywhere(work, QStringLiteral("bbb|"), QString(RoundHalfEven(ratio * 4), u' '));
  ReplaceEverywhere(work, QStringLiteral("bb|"), QString(RoundHalfEven(ratio * 3), u' '));
  ReplaceEverywhere(work, QStringLiteral("b|"), QString(RoundHalfEven(ratio * 2), u' '));

  const int w = FBitmap.width(), h = FBitmap.height();
  const int lh = LineHeight();
  const int blockHeight = int(work.size()) * lh;
  const int g = blockHeight < h ? RoundHalfEven((h - blockHeight) / 2.0) : 0;
  // Lifts the text by half the empty rows above the glyphs, so that the block looks centred.
  const int lift = RoundHalfEven(GlyphTopOffset(FFont) / 2.0);
  TLEDCanvas canvas(FBitmap);
  canvas.SetFont(FFont);
  canvas.BrushClear = true;
  for (int m = 0; m < work.size(); ++m) {
    const QString& line = work[m];
    const int y = g + m * lh - lift;
    if (FFontDiv == 0) {
      canvas.TextOut(LineLeft(w, TextWidth(line)), y, line);
      continue;
    }
    const QStringList chars = CodePoints(line);
    if (chars.isEmpty()) continue;
    int x = LineLeft(w, TextWidth(line) + FFontDiv * int(chars.size() - 1));
    for (const QString& ch : chars) {
      canvas.TextOut(x, y, ch);
      x += TextWidth(ch) + FFontDiv;
    }
  }
}

bool TGetKeyWord::FindFirst() {
  const int blockHeight = int(FL.size()) * LineHeight();
  FPosY = blockHeight < FBitmap.height() ? RoundHalfEven((FBitmap.height() - blockHeight) / 2.0) : 0;
  FRow = 0;
  FCol = 0;
  return FindNext();
}

bool TGetKeyWord::FindNext() {
  FKeyWord.clear();
  int startCol = -1, startRow = -1;
  for (; FRow < FL.size(); ++FRow, FCol = 0) {
    const QString& line = FL[FRow];
    while (FCol < line.size()) {
      const QChar c = line[FCol];
      if (IsAsciiLetter(c)) {
        // A run that ended with the previous line is reported here; the next search starts on this letter.
        if (FCol == 0 && !FKeyWord.isEmpty()) {
          ComputeKeyPos(startRow, startCol);
          return true;
        }
        if (FKeyWord.isEmpty()) {
          startCol = FCol;
          startRow = FRow;
        }
        FKeyWord += c;
        ++FCol;
      } else if (c == u'|') {
        // Only a bar right after a run repeats its last letter; the rest of the line is never read.
        if (FCol > 0 && !FKeyWord.isEmpty()) FKeyWord += line[FCol - 1];
        FCol = int(line.size());
      } else {
        ++FCol;
        if (!FKeyWord.isEmpty()) {
          ComputeKeyPos(startRow, startCol);
          return true;
        }
      }
    }
  }
  if (FKeyWord.isEmpty()) return false;
  ComputeKeyPos(startRow, startCol);
  return true;
}

void TGetKeyWord::ComputeKeyPos(int AStartRow, int AStartCol) {
  // Fields measured as the digits that will stand there; the replacements keep the columns.
  QStringList ref{FSingleLine ? FL.value(0) : FL.value(AStartRow)};
  for (const char* two : {"yy", "mm", "dd", "hh", "nn", "ss", "ww"})
    ReplaceEverywhere(ref, QString::fromLatin1(two), QStringLiteral("00"));
  ReplaceEverywhere(ref, QStringLiteral("ttt"), QStringLiteral("000"));
  ReplaceEverywhere(ref, QStringLiteral("zzz"), QStringLiteral("000"));
  // Countdown digits too: the drawing blanks runs of b's, and a bar closing one, as digits, so measuring
  // them as letters would put the card's digits off their blank, over the words beside it.
  static const QRegularExpression countdownRun(QStringLiteral("(?<![A-Za-z])[bB]{1,4}(?![A-Za-z|])"));
  QString& measured = ref[0];
  for (auto it = countdownRun.globalMatch(measured); it.hasNext();) {
    const QRegularExpressionMatch run = it.next();
    measured.replace(run.capturedStart(), run.capturedLength(), QString(run.capturedLength(), u'0'));
  }
  ReplaceEverywhere(ref, QStringLiteral("bbb|"), QStringLiteral("0000"));
  ReplaceEverywhere(ref, QStringLiteral("bb|"), QStringLiteral("000"));
  ReplaceEverywhere(ref, QStringLiteral("b|"), QStringLiteral("00"));
  if (FSingleLine) {
    ReplaceEverywhere(ref, QStringLiteral("wens"), QStringLiteral("0000"));
    ReplaceEverywhere(ref, QStringLiteral("wenlonger"), QStringLiteral("000000000"));
  }
  const QString& line = ref[0];
  const int lineWidth = TextWidth(line);
  const int x0 = LineLeft(FBitmap.width(), lineWidth + (int(line.size()) - 1) * FFontDiv);
  const int p = AStartCol;
  FKeyPos.setX(x0 + TextWidth(line.left(p)) + (p - 1) * FFontDiv);
  FKeyPos.setY(FPosY + LineHeight() * AStartRow);
  if (!FSingleLine) {
    DebugPrint(line, lineWidth);
    DebugPrint(FFont.Name);
  }
}

}  // namespace tavrino
