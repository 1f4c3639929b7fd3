#include "protocol/content/areastream.h"

#include <QSize>
#include <algorithm>
#include <array>
#include <vector>

#include "ledscreen/render/bitplanes.h"
#include "ledscreen/render/getkeyword.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/base/textout.h"
#include "platform/system/dmservices.h"
#include "platform/system/trace.h"
#include "protocol/base/datetimeparse.h"
#include "protocol/base/protocolerror.h"

namespace tavrino {

namespace {

constexpr uint8_t kItemCommand = 0x4A;
const QString kTall = QStringLiteral("高");

struct TFieldCodes {
  const char* Keyword;
  std::vector<uint8_t> Codes;  // left to right, one digit apart
  bool CountdownDigits;        // countdown digits step by the digit width alone
};

const TFieldCodes* FieldCodesOf(const QString& AKeyWord) {
  static const std::array<TFieldCodes, 15> kFields = {{{"ttt", {1, 2, 3}, false},
                                                       {"zzz", {1, 4, 5}, false},
                                                       {"yy", {11, 12}, false},
                                                       {"mm", {13, 14}, false},
                                                       {"dd", {15, 16}, false},
                                                       {"hh", {17, 18}, false},
                                                       {"nn", {19, 20}, false},
                                                       {"ss", {23, 24}, false},
                                                       {"ww", {21}, false},
                                                       {"wens", {21}, false},
                                                       {"wenlonger", {21}, false},
                                                       {"bbbb", {28, 29, 30, 31}, true},
                                                       {"bbb", {29, 30, 31}, true},
                                                       {"bb", {30, 31}, true},
                                                       {"b", {31}, true}}};
  for (const TFieldCodes& f : kFields)
    if (AKeyWord.compare(QLatin1String(f.Keyword), Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

bool IsWeekdayField(const TFieldCodes& AField) { return AField.Codes.front() == 21; }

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

// Text sizes in a font, as the drawing measures them.
class TTextMeasure {
 public:
  explicit TTextMeasure(const TFont& AFont) : FImage(1, 1, QImage::Format_RGB32), FCanvas(FImage) {
    FCanvas.SetFont(AFont);
  }
  QSize Extent(const QString& AText) const { return FCanvas.TextExtent(AText); }

 private:
  QImage FImage;
  TLEDCanvas FCanvas;
};

QByteArray PlanesOf(int APlanes, const QImage& ABitmap) {
  QByteArray planes;
  EncodeBitmapPlanes(APlanes, ABitmap, planes, false);
  return planes.mid(kBitPlaneHeadSize);
}

}  // namespace

TAreaStream::TAreaStream() {
  FFont.Name = QStringLiteral("Tahoma");
  FFont.Size = 12;
  FFont.Color = clRed;
}

void TAreaStream::LoadFromXML(const IFreeNode& AFN) {
  FAreaName = NodeName(AFN);
  RunNamed(FAreaName, true, [&] {
    TProgramShowItemPicStream::LoadFromXML(AFN);
    StringToFont(AFN->GetAttribute(dockey::Font), FFont);
    FFontDiv = TemplateFontDiv(FFont);
    FTimeFormat = AFN->GetAttribute(dockey::DisplayFormat);
    FSingleLine = NodeBool(AFN, dockey::SingleLine);
  });
}

void TBackAreaStream::LoadFromXML(const IFreeNode& AFN) {
  const QString target = AFN->HasAttribute(dockey::TargetTime) ? AFN->GetAttribute(dockey::TargetTime) : QString();
  FTargetDate = StrToDateTimeByFormat(target, QStringLiteral("yyyy-MM-dd"), QStringLiteral("H:mm:ss"));
  FBackCountTag = false;
  TAreaStream::LoadFromXML(AFN);
}

QString TAreaStream::TemplateText(const QString& ATimeFormat, TTemplateKind AKind) {
  static const std::pair<const char*, const char*> kLongForms[] = {
      {"yyyy", "20yy"}, {"tt", "ttt"}, {"zz", "zzz"}, {"wwENS", "wens"}, {"wwENL", "wenlonger"}};
  // A bar after a run of b's stands for one more digit.
  static const std::pair<const char*, const char*> kCountdownDigits[] = {
      {"%0.4d", "bbb|"}, {"%0.3d", "bb|"}, {"%0.2d", "b|"}, {"%0.1d", "b"}};
  QString text = ATimeFormat;
  for (const auto& [from, to] : kLongForms) text.replace(QLatin1String(from), QLatin1String(to), Qt::CaseInsensitive);
  if (AKind == tkCountdown)
    for (const auto& [from, to] : kCountdownDigits)
      text.replace(QLatin1String(from), QLatin1String(to), Qt::CaseInsensitive);
  return text;
}

void TAreaStream::CreateStream() {
  if (FHasCreateStream) return;
  RunNamed(FAreaName, true, [&] { BuildContent(); });
  FHasCreateStream = true;
}

QString TAreaStream::AppendFields(QByteArray& AFields, const QString& AText, QImage& ABackground) const {
  TGetKeyWord finder;
  finder.SetSingleLine(FSingleLine);
  finder.SetFont(FFont);
  finder.SetBitmapSize(FBoundRect.width(), FBoundRect.height());
  finder.SetFontDiv(FFontDiv);
  finder.SetSourceText(AText);

  const int digit = TTextMeasure(FFont).Extent(QStringLiteral("0")).width();
  QString weekday;
  for (bool found = finder.FindFirst(); found; found = finder.FindNext()) {
    const int x = FBoundRect.left() + finder.KeyPos().x(), y = FBoundRect.top() + finder.KeyPos().y();
    DebugPrint(finder.KeyWord() + QStringLiteral("  P.X=") + QString::number(x) + QStringLiteral("  P.Y=") +
               QString::number(y));
    const TFieldCodes* field = FieldCodesOf(finder.KeyWord());
    if (!field) continue;  // a word of the static text
    const int step = field->CountdownDigits ? digit : digit + FFontDiv;
    for (size_t i = 0; i < field->Codes.size(); ++i) {
      // A field left of the screen (a keyword at the start of a line with extra spacing) keeps its
      // negative position as two's complement, as the card has always been given it.
      WriteStreamByte(AFields, field->Codes[i]);
      WriteStreamByte(AFields, 0);
      WriteStreamValue(AFields, uint32_t(x + int(i) * step), 2);
      WriteStreamValue(AFields, uint32_t(y), 2);
    }
    if (IsWeekdayField(*field)) weekday = finder.KeyWord().toLower();
  }
  ABackground = finder.Bitmap();
  return weekday;
}

void TAreaStream::MeasureGlyphs(int& AWidth, int& AHeight) {
  const TTextMeasure measure(FFont);
  const QSize tall = measure.Extent(kTall);
  AWidth = tall.width();
  AHeight = tall.height();
  for (const QString& text : std::as_const(FCharList)) {
    const QSize size = measure.Extent(text);
    AWidth = std::max(AWidth, size.width() + FFontDiv * int(text.size() - 1));
    AHeight = std::max(AHeight, size.height());
  }
  // Sizes are single bytes in the glyph table.
  CheckFieldFits(std::max(AWidth, AHeight), 1, LangText(QStringLiteral("提示框/字模尺寸超范围")));
  FMaxMatrixLength = int(PlanesOf(ScreenType(), BlackImage(AWidth, AHeight)).size());
  DebugPrint("最大宽", AWidth, "最大高", AHeight, "最大长度", FMaxMatrixLength);
}

void TAreaStream::WriteGlyph(QByteArray& AStream, const QString& AText, int AHeight) const {
  QImage glyph = BlackImage(TTextMeasure(FFont).Extent(AText).width(), AHeight);
  TLEDCanvas canvas(glyph);
  canvas.SetFont(FFont);
  canvas.BrushClear = true;
  canvas.TextOut(0, 0, AText);
  QByteArray planes = PlanesOf(ScreenType(), glyph);
  planes.append(FMaxMatrixLength - planes.size(), '\0');
  WriteStreamByte(AStream, uint8_t(glyph.width()));
  WriteStreamByte(AStream, uint8_t(glyph.height()));
  AStream += planes;
}

void TAreaStream::BuildContent() {
  QByteArray fields;
  QImage background;
  const QString weekday = AppendFields(fields, TemplateText(FTimeFormat, GetTemplateKind()), background);
  const qsizetype fieldCount = fields.size() / kFieldRecordSize;
  if (fieldCount > kMaxTemplateFields)
    throw EProtocolError(LangText(QStringLiteral("提示框/模板字段过多"), {QString::number(fieldCount)}));
  fields.append(std::max<qsizetype>(kFieldTableSize - fields.size(), 0), '\0');

  FCharList = GlyphTexts(GetTemplateKind(), weekday);
  int width = 0, height = 0;
  MeasureGlyphs(width, height);
  const qint64 tableLength = qint64(FCharList.size()) * (FMaxMatrixLength + 2);
  CheckFieldFits(tableLength, 2, LangText(QStringLiteral("提示框/字模表过长")));
  QByteArray glyphs;
  WriteStreamValue(glyphs, uint32_t(tableLength), 2);
  WriteStreamByte(glyphs, uint8_t(width));
  WriteStreamByte(glyphs, uint8_t(height));
  const int tall = TTextMeasure(FFont).Extent(kTall).height();
  for (const QString& text : std::as_const(FCharList)) WriteGlyph(glyphs, text, tall);

  QByteArray planes;
  EncodeBitPlanes(ScreenType(), background, FBoundRect, planes);
  FStream = fields + glyphs + planes.mid(kBitPlaneHeadSize);
  CalcPackCount();
}

void TAreaStream::WriteBody(TMemoryStream& Stream) {
  CreateStream();
  SetCommandID(kItemCommand);
  WritePieceHead(Stream, FProgramID, uint8_t(GetAreaType()), FBlockIndex);
  WriteValue(0, 2);  // pages, reserved
  WriteAnimate(Stream);
  FBorder.WriteTo(Stream);
  if (GetTemplateKind() == tkCountdown) {
    const QDate date = FTargetDate.date();
    for (int v : {int(CardYearByte(date)), date.month(), date.day(), FBackCountTag ? 1 : 0, 0}) WriteByte(uint8_t(v));
  } else {
    WriteValue(0, 5);
  }
  WriteNextPack(Stream);
}

void TAreaStream::AddSendRules(QStringList& Rules) {
  TProgramShowItemPicStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N下发时间/倒计时/温湿度指令") << QStringLiteral("1=N当前语音所在节目的节目编号")
        << QStringLiteral("1=N文本节目属性标志 参考\"注4\"") << QStringLiteral("1=N当前文本文本所在节目中的分区")
        << QStringLiteral("1=N分区下内容数") << QStringLiteral("1=N第n条内容") << QStringLiteral("2=N总包数")
        << QStringLiteral("2=N第N包") << QStringLiteral("1=N内容总页数") << QStringLiteral("1=N预留")
        << QStringLiteral("1=N动画方式") << QStringLiteral("1=N移动速度") << QStringLiteral("1=N停留时间")
        << TBorderObject::SendRules(QStringLiteral("3=N预留3")) << QStringLiteral("5=N预留")
        << QStringLiteral("1=X内容");
}

}  // namespace tavrino
