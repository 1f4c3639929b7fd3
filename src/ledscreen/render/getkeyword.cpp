#include "ledscreen/render/getkeyword.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdlib>

#include "ledscreen/base/areasupport.h"
#include "ledscreen/render/dotrender.h"
#include "ledscreen/base/textout.h"
#include "ledscreen/base/pixels.h"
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

// Where a line of the given width (spacing included) starts: centred, or at the left edge when the area is
// narrower than the line, so that a text too wide for its area keeps its beginning, as a block too high
// keeps its top. The drawing and the card's field positions both start lines here.
int LineLeft(int AAreaWidth, int ALineWidth) { return std::max(0, RoundHalfEven((AAreaWidth - ALineWidth) / 2.0)); }

// What a letter run measures as: a field as the digits that fill it (a weekday name on a line of its own
// as the letters of its keyword, which centres the name better than digits would); other runs as themselves.
QString SlotOf(const QString& AKeyWord, bool ASingleLine) {
  const QString k = AKeyWord.toLower();
  if (k == u"wens" || k == u"wenlonger") return ASingleLine ? QString(k.size(), u'0') : AKeyWord;
  if (IsFieldKeyword(k)) return QString(k.size(), u'0');
  return AKeyWord;
}

// The line with its fields written as what measures them (the length kept, so columns stay valid), and
// for each column whether it belongs to the static text. Letter runs are read as the walk reads them: a
// bar right after a run stands for one more letter of it, and nothing after the bar is a field.
QString MeasuredLine(const QString& ALine, bool ASingleLine, std::vector<bool>* AStatic = nullptr) {
  QString measured = ALine;
  std::vector<bool> isStatic(size_t(ALine.size()), true);
  qsizetype i = 0;
  while (i < ALine.size()) {
    if (ALine[i] == u'|') break;
    if (!IsAsciiLetter(ALine[i])) {
      ++i;
      continue;
    }
    qsizetype j = i;
    while (j < ALine.size() && IsAsciiLetter(ALine[j])) ++j;
    QString keyword = ALine.mid(i, j - i);
    const bool bar = j < ALine.size() && ALine[j] == u'|';
    if (bar) keyword += keyword.back();
    if (IsFieldKeyword(keyword)) {
      measured.replace(i, keyword.size(), SlotOf(keyword, ASingleLine));
      std::fill(isStatic.begin() + i, isStatic.begin() + i + keyword.size(), false);
    }
    if (bar) break;
    i = j;
  }
  if (AStatic) *AStatic = std::move(isStatic);
  return measured;
}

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
    // Fields take the room of what fills them.
    width = std::max(width, CharsWidth(MeasuredLine(line, FSingleLine)));
  }
  return QSize(width, int(lines.size()) * LineHeight());
}

int TGetKeyWord::LineHeight() const { return QFontMetrics(FLEDFont).height(); }

int TGetKeyWord::CharsWidth(const QString& AText) const {
  const QStringList chars = CodePoints(AText);
  int width = 0;
  for (const QString& ch : chars) width += TextWidth(ch);
  return width + (chars.size() > 1 ? FFontDiv * int(chars.size() - 1) : 0);
}

int TGetKeyWord::LineStart(const QString& ALine) const {
  return LineLeft(FBitmap.width(), CharsWidth(MeasuredLine(ALine, FSingleLine)));
}

int TGetKeyWord::ColumnX(const QString& ALine, int AColumn) const {
  // Every character stands at whole dots after the one before (and the spacing), as the card's digits do.
  int x = LineStart(ALine);
  for (const QString& ch : CodePoints(MeasuredLine(ALine, FSingleLine).left(AColumn))) x += TextWidth(ch) + FFontDiv;
  return x;
}

void TGetKeyWord::DrawTemplate() {
  if (FL.join(QStringLiteral("\r\n")).trimmed().isEmpty()) return;
  FBitmap.fill(Qt::black);
  const int h = FBitmap.height();
  const int lh = LineHeight();
  const int blockHeight = int(FL.size()) * lh;
  const int g = blockHeight < h ? RoundHalfEven((h - blockHeight) / 2.0) : 0;
  // Lifts the text by half the empty rows above the glyphs, so that the block looks centred.
  const int lift = RoundHalfEven(GlyphTopOffset(FFont) / 2.0);
  TLEDCanvas canvas(FBitmap);
  canvas.SetFont(FFont);
  canvas.BrushClear = true;
  for (int m = 0; m < FL.size(); ++m) {
    const QString& line = FL[m];
    const int y = g + m * lh - lift;
    std::vector<bool> isStatic;
    MeasuredLine(line, FSingleLine, &isStatic);
    // Each character of the static text at the place it has beside the fields' digits.
    qsizetype a = 0;
    while (a < line.size()) {
      if (!isStatic[size_t(a)]) {
        ++a;
        continue;
      }
      const qsizetype b = a + CodePoints(line.mid(a, 2)).front().size();
      canvas.TextOut(ColumnX(line, int(a)), y, line.mid(a, b - a));
      a = b;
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
  // Where the character at the keyword's column stands, the fields measured as the digits that fill them.
  const QString& line = FSingleLine ? FL[0] : FL[AStartRow];
  FKeyPos.setX(ColumnX(line, AStartCol));
  FKeyPos.setY(FPosY + LineHeight() * AStartRow);
  if (!FSingleLine) {
    DebugPrint(line, TextWidth(MeasuredLine(line, FSingleLine)));
    DebugPrint(FFont.Name);
  }
}


// ---- the template as the card gets it ----

QString TemplateText(const QString& ADisplayFormat, TTemplateKind AKind) {
  static const std::pair<const char*, const char*> kLongForms[] = {
      {"yyyy", "20yy"}, {"tt", "ttt"}, {"zz", "zzz"}, {"wwENS", "wens"}, {"wwENL", "wenlonger"}};
  // A bar after a run of b's stands for one more digit.
  static const std::pair<const char*, const char*> kCountdownDigits[] = {
      {"%0.4d", "bbb|"}, {"%0.3d", "bb|"}, {"%0.2d", "b|"}, {"%0.1d", "b"}};
  QString text = ADisplayFormat;
  for (const auto& [from, to] : kLongForms) text.replace(QLatin1String(from), QLatin1String(to), Qt::CaseInsensitive);
  if (AKind == tkCountdown)
    for (const auto& [from, to] : kCountdownDigits)
      text.replace(QLatin1String(from), QLatin1String(to), Qt::CaseInsensitive);
  return text;
}

std::vector<uint8_t> TemplateFieldCodes(const QString& AKeyWord, bool* ACountdownDigits) {
  static const struct {
    const char* Keyword;
    std::vector<uint8_t> Codes;
  } kFields[] = {{"ttt", {1, 2, 3}},    {"zzz", {1, 4, 5}}, {"yy", {11, 12}},   {"mm", {13, 14}},
                 {"dd", {15, 16}},      {"hh", {17, 18}},   {"nn", {19, 20}},   {"ss", {23, 24}},
                 {"ww", {21}},          {"wens", {21}},     {"wenlonger", {21}}, {"bbbb", {28, 29, 30, 31}},
                 {"bbb", {29, 30, 31}}, {"bb", {30, 31}},   {"b", {31}}};
  if (ACountdownDigits) *ACountdownDigits = false;
  for (const auto& f : kFields)
    if (AKeyWord.compare(QLatin1String(f.Keyword), Qt::CaseInsensitive) == 0) {
      if (ACountdownDigits) *ACountdownDigits = f.Codes.back() == 31;
      return f.Codes;
    }
  return {};
}

namespace {

QStringList GlyphTexts(TTemplateKind AKind, const QString& AWeekday) {
  QStringList texts;
  for (char d = '0'; d <= '9'; ++d) texts << QString(QLatin1Char(d));
  if (AKind == tkTemperature) texts << QStringLiteral("+") << QStringLiteral("-");
  if (AKind != tkClock) return texts;
  if (AWeekday == QLatin1String("ww"))
    texts << QStringLiteral("一") << QStringLiteral("二") << QStringLiteral("三") << QStringLiteral("四")
          << QStringLiteral("五") << QStringLiteral("六") << QStringLiteral("日");
  else if (AWeekday == QLatin1String("wens"))
    texts << QStringLiteral("MON") << QStringLiteral("TUES") << QStringLiteral("WED") << QStringLiteral("THUR")
          << QStringLiteral("FRI") << QStringLiteral("SAT") << QStringLiteral("SUN");
  else if (AWeekday == QLatin1String("wenlonger"))
    texts << QStringLiteral("   Monday   ") << QStringLiteral("  Tuesday  ") << QStringLiteral("Wednesday")
          << QStringLiteral(" Thursday ") << QStringLiteral("   Friday   ") << QStringLiteral(" Saturday ")
          << QStringLiteral("   Sunday   ");
  return texts;
}

}  // namespace

TCardTemplate BuildCardTemplate(const TFont& AFont, int AFontDiv, bool ASingleLine, QSize ASize,
                                const QString& ATemplateText, TTemplateKind AKind) {
  TGetKeyWord finder;
  finder.SetSingleLine(ASingleLine);
  finder.SetFont(AFont);
  finder.SetBitmapSize(ASize.width(), ASize.height());
  finder.SetFontDiv(AFontDiv);
  finder.SetSourceText(ATemplateText);
  const QFontMetrics metrics(LEDFont(AFont));
  const int digit = metrics.horizontalAdvance(QStringLiteral("0"));
  TCardTemplate t;
  for (bool found = finder.FindFirst(); found; found = finder.FindNext()) {
    // Every field's digits, the countdown's too, stand one digit and the spacing apart, as they are laid out.
    const std::vector<uint8_t> codes = TemplateFieldCodes(finder.KeyWord());
    for (size_t i = 0; i < codes.size(); ++i)
      t.Fields.push_back({codes[i], finder.KeyPos() + QPoint(int(i) * (digit + AFontDiv), 0)});
    if (!codes.empty() && codes.front() == 21) t.Weekday = finder.KeyWord().toLower();
  }
  t.Background = finder.Bitmap();
  t.Glyphs = GlyphTexts(AKind, t.Weekday);
  // The rows of the line no glyph lights are left out of every glyph: the card would only write them dark,
  // over the lines around and past the area's edges.
  const int lineHeight = metrics.height();
  int top = lineHeight, bottom = -1;
  std::vector<int> widths;
  for (const QString& text : std::as_const(t.Glyphs)) {
    const QImage glyph = DrawTemplateGlyph(AFont, AFontDiv, text, lineHeight);
    widths.push_back(glyph.width());
    for (int y = 0; y < glyph.height(); ++y)
      for (int x = 0; x < glyph.width(); ++x)
        if ((glyph.pixel(x, y) & 0xFFFFFF) != 0) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
  }
  if (bottom < top) top = 0, bottom = lineHeight - 1;
  t.GlyphTop = top;
  t.GlyphHeight = bottom - top + 1;
  for (TTemplateField& field : t.Fields) {
    field.Pos.ry() += top;
    // The widest glyph the field may show.
    int width = 0;
    for (int i = 0; i < int(widths.size()); ++i)
      if (i < 10 ? field.Code != 21 : (field.Code == 21 || (field.Code == 1 && AKind == tkTemperature)))
        width = std::max(width, widths[size_t(i)]);
    const QRect box(field.Pos, QSize(width, t.GlyphHeight));
    if (!QRect(QPoint(0, 0), ASize).contains(box)) ++t.FieldsOutside;
  }
  return t;
}

int TemplateGlyphWidth(const TFont& AFont, int AFontDiv, const QString& AText) {
  TGetKeyWord measure;
  measure.SetFont(AFont);
  measure.SetFontDiv(AFontDiv);
  return measure.TextExtent(AText).width();
}

QImage DrawTemplateGlyph(const TFont& AFont, int AFontDiv, const QString& AText, int AHeight, int ATop) {
  QImage glyph = BlackImage(TemplateGlyphWidth(AFont, AFontDiv, AText), AHeight);
  TLEDCanvas canvas(glyph);
  canvas.SetFont(AFont);
  canvas.BrushClear = true;
  const int y = -RoundHalfEven(GlyphTopOffset(AFont) / 2.0) - ATop;
  int x = 0;
  for (const QString& ch : CodePoints(AText)) {
    canvas.TextOut(x, y, ch);
    x += canvas.TextWidth(ch) + AFontDiv;
  }
  return glyph;
}

int TemplateGlyphFor(uint8_t ACode, const TTemplateValues& AValues) {
  const QDate date = AValues.Now.date();
  const QTime time = AValues.Now.time();
  const auto tens = [](int v) { return std::abs(v) / 10 % 10; };
  const auto units = [](int v) { return std::abs(v) % 10; };
  switch (ACode) {
    case 1: return AValues.Temperature < 0 ? 11 : 10;  // "-" or "+"
    case 2: return tens(AValues.Temperature);
    case 3: return units(AValues.Temperature);
    case 4: return tens(AValues.Humidity);
    case 5: return units(AValues.Humidity);
    case 11: return tens(date.year());
    case 12: return units(date.year());
    case 13: return tens(date.month());
    case 14: return units(date.month());
    case 15: return tens(date.day());
    case 16: return units(date.day());
    case 17: return tens(time.hour());
    case 18: return units(time.hour());
    case 19: return tens(time.minute());
    case 20: return units(time.minute());
    case 21: return 10 + date.dayOfWeek() - 1;  // Monday first, Sunday last
    case 23: return tens(time.second());
    case 24: return units(time.second());
    case 28: return std::abs(AValues.Days) / 1000 % 10;
    case 29: return std::abs(AValues.Days) / 100 % 10;
    case 30: return tens(AValues.Days);
    case 31: return units(AValues.Days);
    default: return -1;
  }
}

QImage FillCardTemplate(const TCardTemplate& ATemplate, const TFont& AFont, int AFontDiv,
                        const TTemplateValues& AValues) {
  QImage shown = ATemplate.Background;
  if (shown.isNull()) return shown;
  QPainter painter(&shown);
  // A glyph covers its whole box, dark dots too, and nothing outside the area.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  for (const TTemplateField& field : ATemplate.Fields) {
    const int glyph = TemplateGlyphFor(field.Code, AValues);
    if (glyph < 0 || glyph >= ATemplate.Glyphs.size()) continue;
    painter.drawImage(field.Pos, DrawTemplateGlyph(AFont, AFontDiv, ATemplate.Glyphs[glyph], ATemplate.GlyphHeight,
                                                   ATemplate.GlyphTop));
  }
  return shown;
}

}  // namespace tavrino
