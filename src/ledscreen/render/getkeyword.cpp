#include "ledscreen/render/getkeyword.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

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

// Marks the template text carries for the finder alone: they end a letter run, take no room and are never
// drawn. After kWordEnd the run before it is a word of the static text even where it spells a field (the
// user's "B" beside a countdown); kRunBreak only parts two fields typed together ("YYYYMMDD").
constexpr QChar kWordEnd(0xE000);
constexpr QChar kRunBreak(0xE001);
bool IsMark(QChar c) { return c == kWordEnd || c == kRunBreak; }

// Where a line of the given width (spacing included) starts: centred, or at the left edge when the area is
// narrower than the line, so that a text too wide for its area keeps its beginning, as a block too high
// keeps its top. The drawing and the card's field positions both start lines here.
int LineLeft(int AAreaWidth, int ALineWidth) { return std::max(0, RoundHalfEven((AAreaWidth - ALineWidth) / 2.0)); }

}  // namespace

// A line laid out in cells, its letter runs read as the walk reads them: a bar right after a run stands for
// one more letter of it, and nothing after a bar is a field.
std::vector<TGetKeyWord::TCell> TGetKeyWord::LineCells(const QString& ALine) const {
  std::vector<TCell> cells;
  // Measured once a field needs it: a line without fields (a glyph of the card's table) takes no digits.
  int digitMeasured = -1;
  const auto digitWidth = [&] { return digitMeasured >= 0 ? digitMeasured : digitMeasured = DigitWidth(); };
  qsizetype i = 0;
  bool fieldsOver = false;
  while (i < ALine.size()) {
    const QChar c = ALine[i];
    if (IsMark(c)) {
      ++i;
      continue;
    }
    if (fieldsOver || !IsAsciiLetter(c)) {
      if (c == u'|') fieldsOver = true;
      const qsizetype n = CodePoints(ALine.mid(i, 2)).front().size();
      cells.push_back({i, n, TextWidth(ALine.mid(i, n)), false, 0, 0});
      i += n;
      continue;
    }
    qsizetype j = i;
    while (j < ALine.size() && IsAsciiLetter(ALine[j])) ++j;
    QString keyword = ALine.mid(i, j - i);
    const bool bar = j < ALine.size() && ALine[j] == u'|';
    if (bar) keyword += keyword.back();
    const bool word = j < ALine.size() && ALine[j] == kWordEnd;
    if (!word && IsFieldKeyword(keyword)) {
      // A field takes the room of the widest glyph the card may set there, at least that of its digits,
      // so that no glyph is cut by what follows it (Measure: the room of the digits or letters alone).
      const QString k = keyword.toLower();
      const qsizetype end = i + keyword.size();
      const int zero = TextWidth(QStringLiteral("0"));
      if (k == u"ww" || k == u"wens" || k == u"wenlonger") {
        const int measure = CharsWidth(k == u"ww" || FSingleLine ? QString(k.size(), u'0') : keyword);
        cells.push_back({i, end - i, std::max(measure, WeekdaySlot(k)), true, 0, measure});
      } else if (k == u"ttt" || k == u"zzz") {
        const int sign = std::max({digitWidth(), CharsWidth(QStringLiteral("+")), CharsWidth(QStringLiteral("-"))});
        cells.push_back({i, 1, sign, true, 0, zero});
        for (qsizetype d = i + 1; d < end; ++d) cells.push_back({d, 1, digitWidth(), true, 0, zero});
      } else {
        for (qsizetype d = i; d < end; ++d) cells.push_back({d, 1, digitWidth(), true, 0, zero});
      }
      i = end;
    } else {
      for (; i < j; ++i) cells.push_back({i, 1, TextWidth(ALine.mid(i, 1)), false, 0, 0});
    }
    if (bar) fieldsOver = true;
    i = std::max(i, j);
  }
  // Nothing follows a field that ends its line: it keeps the room of its digits or letters, so that a
  // weekday on a line of its own stays centred as its name.
  if (!cells.empty() && cells.back().Field) cells.back().Width = cells.back().Measure;
  int x = 0, width = 0;
  for (TCell& cell : cells) {
    cell.X = x;
    x += cell.Width + FFontDiv;
    width = x - FFontDiv;
  }
  const int left = LineLeft(FBitmap.width(), width);
  for (TCell& cell : cells) cell.X += left;
  return cells;
}

int TGetKeyWord::LineWidth(const QString& ALine) const {
  const std::vector<TCell> cells = LineCells(ALine);
  int width = 0;
  for (const TCell& cell : cells) width += cell.Width;
  return cells.empty() ? 0 : width + FFontDiv * int(cells.size() - 1);
}

int TGetKeyWord::DigitWidth() const {
  int width = 0;
  for (char d = '0'; d <= '9'; ++d) width = std::max(width, TextWidth(QString(QLatin1Char(d))));
  return width;
}

int TGetKeyWord::WeekdaySlot(const QString& AKeyWord) const {
  int width = 0;
  const QStringList names = TemplateWeekdayNames(AKeyWord);
  for (const QString& name : names) width = std::max(width, CharsWidth(name));
  return width;
}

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
    width = std::max(width, LineWidth(line));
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

int TGetKeyWord::ColumnX(const std::vector<TCell>& ACells, qsizetype AColumn) const {
  // Every character stands at whole dots after the one before (and the spacing), as the card's digits do.
  int x = LineLeft(FBitmap.width(), 0);
  for (const TCell& cell : ACells) {
    if (cell.Column >= AColumn) return cell.X;
    x = cell.X + cell.Width + FFontDiv;
  }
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
    // Each character of the static text at the place it has beside the fields' digits.
    for (const TCell& cell : LineCells(line))
      if (!cell.Field) canvas.TextOut(cell.X, y, line.mid(cell.Column, cell.Length));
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
  // A run the template marks as a word is static text, whatever it spells.
  const QString& own = FL[AStartRow];
  qsizetype end = AStartCol;
  while (end < own.size() && IsAsciiLetter(own[end])) ++end;
  FKeyIsField = IsFieldKeyword(FKeyWord) && !(end < own.size() && own[end] == kWordEnd);
  const QString& line = FSingleLine ? FL[0] : own;
  const std::vector<TCell> cells = LineCells(line);
  FKeyPos.setX(ColumnX(cells, AStartCol));
  FKeyPos.setY(FPosY + LineHeight() * AStartRow);
  // Each card field of the keyword at its own place: a sign or a name may be wider than a digit.
  FKeyCells.clear();
  for (const TCell& cell : cells)
    if (cell.Field && cell.Column >= AStartCol && cell.Column < AStartCol + FKeyWord.size()) FKeyCells.push_back(cell.X);
  const size_t fields = TemplateFieldCodes(FKeyWord).size();
  if (FKeyCells.size() != fields) {
    // Measured on another line (one-line positions of a keyword below the first line): laid out alone.
    FKeyCells.clear();
    const std::vector<TCell> alone = LineCells(FKeyWord);
    for (const TCell& cell : alone)
      if (cell.Field) FKeyCells.push_back(FKeyPos.x() + cell.X - alone.front().X);
    if (FKeyCells.size() != fields) FKeyCells.assign(fields, FKeyPos.x());
  }
  if (!FSingleLine) {
    DebugPrint(line, LineWidth(line));
    DebugPrint(FFont.Name);
  }
}


// ---- the template as the card gets it ----

namespace {

// The countdown's day count item at AAt ("%0.4d" .. "%0.1d") as its run of b's, a bar after them standing
// for one more digit; null when there is none.
const char* CountItemAt(const QString& AFormat, qsizetype AAt) {
  static const std::pair<const char*, const char*> kItems[] = {
      {"%0.4d", "bbb|"}, {"%0.3d", "bb|"}, {"%0.2d", "b|"}, {"%0.1d", "b"}};
  for (const auto& [item, digits] : kItems)
    if (QStringView(AFormat).mid(AAt).startsWith(QLatin1String(item), Qt::CaseInsensitive)) return digits;
  return nullptr;
}

// A letter run of a display format as the kind's field keyword (written out: "yyyy" as "20yy", "tt" as
// "ttt", "wwENS" as "wens"); empty when the run is no field of the kind.
QString KindField(const QString& ARun, TTemplateKind AKind) {
  const QString k = ARun.toLower();
  if (AKind == tkClock) {
    if (k == u"yyyy") return QStringLiteral("20yy");
    if (k == u"wwens") return QStringLiteral("wens");
    if (k == u"wwenl") return QStringLiteral("wenlonger");
    for (const char* f : {"yy", "mm", "dd", "hh", "nn", "ss", "ww", "wens", "wenlonger"})
      if (k == QLatin1String(f)) return ARun;
    return {};
  }
  if (AKind == tkTemperature) {
    if (k == u"tt" || k == u"zz") return k + k.back();
    if (k == u"ttt" || k == u"zzz") return ARun;
  }
  // The countdown's only fields are its count items.
  return {};
}

// A clock run made of digit fields typed together ("YYYYMMDD", "HHNN") as those fields, each its own run.
QString ClockFieldsTogether(const QString& ARun) {
  QString fields;
  qsizetype i = 0;
  int count = 0;
  while (i < ARun.size()) {
    qsizetype length = 0;
    for (const char* f : {"yyyy", "yy", "mm", "dd", "hh", "nn", "ss"})
      if (QStringView(ARun).mid(i).startsWith(QLatin1String(f), Qt::CaseInsensitive)) {
        length = qsizetype(qstrlen(f));
        break;
      }
    if (length == 0) return {};
    if (count++ > 0) fields += kRunBreak;
    fields += KindField(ARun.mid(i, length), tkClock);
    i += length;
  }
  return count > 1 ? fields : QString();
}

}  // namespace

QString TemplateText(const QString& ADisplayFormat, TTemplateKind AKind) {
  // Keywords are whole letter runs: the user's words keep their letters ("Pizza", "Lottery"), and a word that
  // spells a field of another kind, or the user's "B" beside a countdown, stays a word.
  const QString& f = ADisplayFormat;
  QString text;
  qsizetype i = 0;
  while (i < f.size()) {
    if (AKind == tkCountdown) {
      if (const char* digits = CountItemAt(f, i)) {
        text += QLatin1String(digits);
        i += 5;
        // A lone "b" would run into letters typed right after it.
        if (i < f.size() && IsAsciiLetter(f[i]) && !text.endsWith(u'|')) text += kRunBreak;
        continue;
      }
    }
    if (!IsAsciiLetter(f[i])) {
      text += f[i++];
      continue;
    }
    qsizetype j = i;
    while (j < f.size() && IsAsciiLetter(f[j])) ++j;
    const QString run = f.mid(i, j - i);
    i = j;
    if (const QString field = KindField(run, AKind); !field.isEmpty()) {
      text += field;
      continue;
    }
    if (AKind == tkClock) {
      if (const QString fields = ClockFieldsTogether(run); !fields.isEmpty()) {
        text += fields;
        continue;
      }
    }
    text += run;
    const bool bar = j < f.size() && f[j] == u'|';
    const bool spellsField = IsFieldKeyword(run) || (bar && IsFieldKeyword(run + run.back()));
    if (spellsField || (AKind == tkCountdown && CountItemAt(f, j))) text += kWordEnd;
  }
  return text;
}

QStringList TemplateWeekdayNames(const QString& AKeyWord) {
  const QString k = AKeyWord.toLower();
  if (k == u"ww")
    return {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
            QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};
  if (k == u"wens")
    return {QStringLiteral("MON"), QStringLiteral("TUES"), QStringLiteral("WED"), QStringLiteral("THUR"),
            QStringLiteral("FRI"), QStringLiteral("SAT"), QStringLiteral("SUN")};
  if (k == u"wenlonger")
    return {QStringLiteral("   Monday   "), QStringLiteral("  Tuesday  "), QStringLiteral("Wednesday"),
            QStringLiteral(" Thursday "),   QStringLiteral("   Friday   "), QStringLiteral(" Saturday "),
            QStringLiteral("   Sunday   ")};
  return {};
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
  if (AKind == tkClock) texts << TemplateWeekdayNames(AWeekday);
  return texts;
}

// The glyphs of one template, all in one font: the measure and the lift are the same for each, so they are
// found once rather than for every glyph.
class TGlyphDrawer {
 public:
  TGlyphDrawer(const TFont& AFont, int AFontDiv)
      : FFont(AFont), FFontDiv(AFontDiv), FLift(RoundHalfEven(GlyphTopOffset(AFont) / 2.0)) {
    FMeasure.SetFont(AFont);
    FMeasure.SetFontDiv(AFontDiv);
  }
  int Width(const QString& AText) const { return FMeasure.TextExtent(AText).width(); }
  QImage Draw(const QString& AText, int AHeight, int ATop) const {
    QImage glyph = BlackImage(Width(AText), AHeight);
    TLEDCanvas canvas(glyph);
    canvas.SetFont(FFont);
    canvas.BrushClear = true;
    const int y = -FLift - ATop;
    int x = 0;
    for (const QString& ch : CodePoints(AText)) {
      canvas.TextOut(x, y, ch);
      x += canvas.TextWidth(ch) + FFontDiv;
    }
    return glyph;
  }

 private:
  TFont FFont;
  int FFontDiv;
  int FLift;
  TGetKeyWord FMeasure;
};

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
  TCardTemplate t;
  for (bool found = finder.FindFirst(); found; found = finder.FindNext()) {
    // Every field's digits, the countdown's too, stand one digit and the spacing apart, as they are laid out.
    if (!finder.KeyIsField()) continue;
    const std::vector<uint8_t> codes = TemplateFieldCodes(finder.KeyWord());
    for (size_t i = 0; i < codes.size(); ++i) t.Fields.push_back({codes[i], {finder.KeyCells()[i], finder.KeyPos().y()}});
    if (!codes.empty() && codes.front() == 21) t.Weekday = finder.KeyWord().toLower();
  }
  t.Background = finder.Bitmap();
  t.Glyphs = GlyphTexts(AKind, t.Weekday);
  // The rows of the line no glyph lights are left out of every glyph: the card would only write them dark,
  // over the lines around and past the area's edges.
  const int lineHeight = metrics.height();
  int top = lineHeight, bottom = -1;
  std::vector<int> widths;
  const TGlyphDrawer drawer(AFont, AFontDiv);
  for (const QString& text : std::as_const(t.Glyphs)) {
    const QImage glyph = drawer.Draw(text, lineHeight, 0);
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
  return TGlyphDrawer(AFont, AFontDiv).Draw(AText, AHeight, ATop);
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
  std::optional<TGlyphDrawer> drawer;
  std::vector<QImage> drawn(size_t(ATemplate.Glyphs.size()));  // a glyph shown by several fields is drawn once
  for (const TTemplateField& field : ATemplate.Fields) {
    const int glyph = TemplateGlyphFor(field.Code, AValues);
    if (glyph < 0 || glyph >= ATemplate.Glyphs.size()) continue;
    QImage& image = drawn[size_t(glyph)];
    if (image.isNull()) {
      if (!drawer) drawer.emplace(AFont, AFontDiv);
      image = drawer->Draw(ATemplate.Glyphs[glyph], ATemplate.GlyphHeight, ATemplate.GlyphTop);
    }
    painter.drawImage(field.Pos, image);
  }
  return shown;
}

}  // namespace tavrino
