/*
 * Turns a clock, countdown or temperature template into content from which the card draws the
 * changing text itself, and writes the frames carrying it. LoadFromXML fills the font and
 * template, CreateStream builds FStream once through BuildContent, and WriteBody sends it in
 * pieces. BuildContent passes state through members: FCharList comes from the laid out template,
 * MeasureGlyphs reads it and sets FMaxMatrixLength, and WriteGlyph pads to that length, so these
 * steps must keep their order. The three kinds of area share this path and differ through
 * GetAreaType and GetTemplateKind.
 */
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
// Its extent is the least width and height MeasureGlyphs reports, even when every glyph in the
// list is smaller.
const QString kTall = QStringLiteral("高");

// Text sizes in a font, as the drawing measures them.
class TTextMeasure {
 public:
  explicit TTextMeasure(const TFont& AFont) : FImage(1, 1, QImage::Format_RGB32), FCanvas(FImage) {
    FCanvas.SetFont(AFont);
  }
  QSize Extent(const QString& AText) const { return FCanvas.TextExtent(AText); }

 private:
  // Must stay declared before FCanvas, which is constructed on it. One pixel is enough, as text is
  // measured here and not drawn.
  QImage FImage;
  TLEDCanvas FCanvas;
};

// Encodes a bitmap and drops the encoder's head, since glyph slots carry their own width and
// height bytes.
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
  // Read ahead of RunNamed, so that a failure while loading the rest can already carry the name.
  FAreaName = NodeName(AFN);
  RunNamed(FAreaName, true, [&] {
    TProgramShowItemPicStream::LoadFromXML(AFN);
    StringToFont(AFN->GetAttribute(dockey::Font), FFont);
    // Derived from the font, so it has to follow StringToFont.
    FFontDiv = TemplateFontDiv(FFont);
    FTimeFormat = AFN->GetAttribute(dockey::DisplayFormat);
    FSingleLine = NodeBool(AFN, dockey::SingleLine);
  });
}

void TBackAreaStream::LoadFromXML(const IFreeNode& AFN) {
  const QString target = AFN->HasAttribute(dockey::TargetTime) ? AFN->GetAttribute(dockey::TargetTime) : QString();
  FTargetDate = StrToDateTimeByFormat(target, QStringLiteral("yyyy-MM-dd"), QStringLiteral("H:mm:ss"));
  // Each load clears the flag, so SetIsBackCount has to be called after loading.
  FBackCountTag = false;
  TAreaStream::LoadFromXML(AFN);
}

void TAreaStream::CreateStream() {
  if (FHasCreateStream) return;
  RunNamed(FAreaName, true, [&] { BuildContent(); });
  // Set only once the content is built. The setters of this class do not clear it, so font and
  // template changes belong before the first call.
  FHasCreateStream = true;
}

TCardTemplate TAreaStream::AppendFields(QByteArray& AFields, const QString& AText) const {
  TCardTemplate t = BuildCardTemplate(FFont, FFontDiv, FSingleLine, FBoundRect.size(), AText, GetTemplateKind());
  // Template positions are relative to the area and the records hold screen positions: with the
  // area's left at 32, a field at 10 is written as 42, and one at -40 as -8, which is 0xFFF8 in
  // two bytes.
  for (const TTemplateField& field : t.Fields) {
    const int x = FBoundRect.left() + field.Pos.x(), y = FBoundRect.top() + field.Pos.y();
    DebugPrint(QString::number(field.Code) + QStringLiteral("  P.X=") + QString::number(x) + QStringLiteral("  P.Y=") +
               QString::number(y));
    // A field left of the screen (a keyword at the start of a line wider than its area) keeps its negative
    // position as two's complement, as the card has always been given it.
    WriteStreamByte(AFields, field.Code);
    WriteStreamByte(AFields, 0);
    WriteStreamValue(AFields, uint32_t(x), 2);
    WriteStreamValue(AFields, uint32_t(y), 2);
  }
  return t;
}

void TAreaStream::MeasureGlyphs(int& AWidth, int& AHeight) {
  const TTextMeasure measure(FFont);
  const QSize tall = measure.Extent(kTall);
  AWidth = tall.width();
  AHeight = tall.height();
  for (const QString& text : std::as_const(FCharList)) {
    AWidth = std::max(AWidth, TemplateGlyphWidth(FFont, FFontDiv, text));
    AHeight = std::max(AHeight, measure.Extent(text).height());
  }
  // Sizes are single bytes in the glyph table.
  CheckFieldFits(std::max(AWidth, AHeight), 1, LangText(QStringLiteral("提示框/字模尺寸超范围")));
  // An all-black image of the largest width and height gives the plane length of one slot for this
  // screen type.
  FMaxMatrixLength = int(PlanesOf(ScreenType(), BlackImage(AWidth, AHeight)).size());
  DebugPrint("最大宽", AWidth, "最大高", AHeight, "最大长度", FMaxMatrixLength);
}

void TAreaStream::WriteGlyph(QByteArray& AStream, const QString& AText, int AHeight, int ATop) const {
  // Letters of a name stand as far apart as on the design screen.
  const QImage glyph = DrawTemplateGlyph(FFont, FFontDiv, AText, AHeight, ATop);
  QByteArray planes = PlanesOf(ScreenType(), glyph);
  // Zeros bring a narrow glyph up to the common slot length, which the table length computed in
  // BuildContent relies on.
  planes.append(FMaxMatrixLength - planes.size(), '\0');
  WriteStreamByte(AStream, uint8_t(glyph.width()));
  WriteStreamByte(AStream, uint8_t(glyph.height()));
  AStream += planes;
}

void TAreaStream::BuildContent() {
  QByteArray fields;
  const TCardTemplate t = AppendFields(fields, TemplateText(FTimeFormat, GetTemplateKind()));
  FCharList = t.Glyphs;
  const qsizetype fieldCount = fields.size() / kFieldRecordSize;
  if (fieldCount > kMaxTemplateFields)
    throw EProtocolError(LangText(QStringLiteral("提示框/模板字段过多"), {QString::number(fieldCount)}));
  // Sixteen fields take 96 bytes, so past the check above the table comes out at exactly 97: 7
  // fields give 42 bytes and 55 zeros.
  fields.append(std::max<qsizetype>(kFieldTableSize - fields.size(), 0), '\0');

  int width = 0, height = 0;
  MeasureGlyphs(width, height);
  // A slot is a width byte, a height byte and the planes: 12 glyphs of 32 bytes make 12 * 34 =
  // 408. This length counts the slots alone, without the four bytes written ahead of them.
  const qint64 tableLength = qint64(FCharList.size()) * (FMaxMatrixLength + 2);
  CheckFieldFits(tableLength, 2, LangText(QStringLiteral("提示框/字模表过长")));
  // What the card would draw past the area's edges is not the design screen's: such a template is refused.
  if (t.FieldsOutside > 0)
    throw EProtocolError(LangText(QStringLiteral("提示框/模板超出分区"), {QString::number(t.FieldsOutside)}));
  QByteArray glyphs;
  WriteStreamValue(glyphs, uint32_t(tableLength), 2);
  WriteStreamByte(glyphs, uint8_t(width));
  WriteStreamByte(glyphs, uint8_t(height));
  for (const QString& text : std::as_const(FCharList)) WriteGlyph(glyphs, text, t.GlyphHeight, t.GlyphTop);

  const QImage& background = t.Background;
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
  // Both branches fill the same five bytes, so the content starts at the same place for every
  // kind. A countdown puts its date there, without the time of day, then the count flag and a
  // zero.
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
  // The entries follow the order in which WriteBody writes, each led by its byte count, so a
  // change to the frame there needs the same change here.
  Rules << QStringLiteral("1=N下发时间/倒计时/温湿度指令") << QStringLiteral("1=N当前语音所在节目的节目编号")
        << QStringLiteral("1=N文本节目属性标志 参考\"注4\"") << QStringLiteral("1=N当前文本文本所在节目中的分区")
        << QStringLiteral("1=N分区下内容数") << QStringLiteral("1=N第n条内容") << QStringLiteral("2=N总包数")
        << QStringLiteral("2=N第N包") << QStringLiteral("1=N内容总页数") << QStringLiteral("1=N预留")
        << QStringLiteral("1=N动画方式") << QStringLiteral("1=N移动速度") << QStringLiteral("1=N停留时间")
        << TBorderObject::SendRules(QStringLiteral("3=N预留3")) << QStringLiteral("5=N预留")
        << QStringLiteral("1=X内容");
}

}  // namespace tavrino
