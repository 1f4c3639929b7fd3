/*
 * Reads border and other settings from document nodes and turns a border into the bytes a packet
 * carries. A custom border's pattern is held twice, as a bitmap for its height and as headless
 * planes for its length and data, so the setters below replace both together. The screen type
 * decides how many planes an encoding gets, which is why it has to be set before a bitmap or a
 * node is loaded. Loading checks the pattern's size and writing checks it again, because style and
 * pattern can change in between.
 */
#include "protocol/content/itemsettings.h"

#include <algorithm>

#include "ledscreen/render/bitplanes.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/base/graphicsaid.h"
#include "ledscreen/document/screendoc.h"
#include "platform/system/dmservices.h"
#include "protocol/base/packstream.h"
#include "protocol/base/protocolerror.h"

namespace tavrino {

int NodeInt(const IFreeNode& AFN, const QString& AName) { return TextToInt(AFN->GetAttribute(AName)); }

int NodeIntDef(const IFreeNode& AFN, const QString& AName, int Default) {
  return AFN->HasAttribute(AName) ? NodeInt(AFN, AName) : Default;
}

bool NodeBool(const IFreeNode& AFN, const QString& AName) {
  return AFN->HasAttribute(AName) && TextToBoolDef(AFN->GetAttribute(AName), false);
}

QString NodeName(const IFreeNode& AFN) {
  return AFN->HasAttribute(dockey::Name) ? AFN->GetAttribute(dockey::Name) : QString();
}

// The failure leaves as EProtocolError whatever Exception type Step threw, so callers can't tell
// the causes apart by type. Exceptions outside that hierarchy pass through without the name.
void RunNamed(const QString& AName, bool AIsArea, const std::function<void()>& Step) {
  try {
    Step();
  } catch (const Exception& e) {
    const QString form = AIsArea ? LangText(QStringLiteral("提示框/分区数据错误"))
                                 : LangText(QStringLiteral("提示框/节目数据错误"));
    throw EProtocolError(FillArgs(form, {AName, e.Message()}));
  }
}

void CheckFieldFits(qint64 Value, int Bytes, const QString& TooLarge) {
  // With Bytes = 1 the limit is 1 << 8, so 255 passes and 256 fails; a negative value fails at any
  // width.
  if (Value < 0 || Value >= (qint64(1) << (8 * Bytes))) throw EProtocolError(FillArgs(TooLarge, {QString::number(Value)}));
}

void TBorderObject::SetPatternBitmap(const QImage& Value) {
  FPatternBitmap = Value;
  if (!FIsBusy) RebuildPatternStream();
}

void TBorderObject::RebuildPatternStream() {
  QByteArray planes;
  EncodeBitmapPlanes(FScreenType, FPatternBitmap, planes, false);
  // An encoded stream starts with a head that the frame has no room for, so it is cut off here.
  FPatternStream = planes.mid(kBitPlaneHeadSize);
}

QString TBorderObject::PatternString() const {
  QByteArray bytes;
  bytes.append(char(uint8_t(FPatternBitmap.height())));
  bytes.append(FPatternStream);
  return StreamToHexText(bytes);
}

void TBorderObject::SetPatternString(const QString& Value) {
  QByteArray bytes;
  QImage bitmap;
  // Parsing works on locals, so a text that fails to decode throws before any member is touched.
  if (!Value.trimmed().isEmpty()) {
    HexListToStream(Value, bytes);
    DecodeBitPlanes(bytes, bitmap, false);
  }
  FPatternString = Value;
  FIsBusy = true;
  FPatternBitmap = bitmap;
  FIsBusy = false;
  FPatternStream = bytes.mid(kBitPlaneHeadSize);
}

void TBorderObject::LoadFromXML(const IFreeNode& AFN) {
  FBorderStyle = TLEDBorderStyle(NodeInt(AFN, dockey::BorderStyle));
  FBorderDirect = TLEDBorderDirect(NodeInt(AFN, dockey::BorderDirect));
  FBorderColor = TLEDBorderColor(NodeInt(AFN, dockey::BorderColor));
  // Other styles leave an earlier pattern in place; it stays out of the frame because height and
  // length read 0 unless the style is custom.
  if (FBorderStyle != lbsUserCustom) return;
  const QString stored = AFN->HasAttribute(dockey::BorderCustom) ? AFN->GetAttribute(dockey::BorderCustom) : QString();
  QString recoded;
  if (!stored.trimmed().isEmpty()) {
    // The stored pattern has the planes of the screen it was drawn for; the card wants its own.
    QByteArray bytes;
    QImage bitmap;
    HexListToStream(stored, bytes);
    DecodeBitPlanes(bytes, bitmap, false);
    QByteArray planes;
    EncodeBitmapPlanes(FScreenType, bitmap, planes, false);
    recoded = StreamToHexText(planes);
  }
  // An empty text still goes through here, which clears the pattern of a node loaded before.
  SetPatternString(recoded);
  CheckPatternFits();
}

void TBorderObject::CheckPatternFits() const {
  const int worst = std::max(PatternHeight(), PatternLength());
  // The larger of the two decides: 255 still fits a byte, while a height of 16 with 256 plane
  // bytes fails and reports 256.
  if (worst > 0xFF) throw EProtocolError(LangText(QStringLiteral("提示框/边框图案超范围"), {QString::number(worst)}));
}

int TBorderObject::PatternHeight() const { return FBorderStyle == lbsUserCustom ? FPatternBitmap.height() : 0; }

int TBorderObject::PatternLength() const {
  return FBorderStyle == lbsUserCustom ? int(FPatternStream.size()) : 0;
}

QStringList TBorderObject::SendRules(const QString& AReserved) {
  // The rules follow the writes of WriteTo one for one, so a change to the order or width there
  // has to be made here too.
  return {QStringLiteral("1=N环绕边框类型0.无环绕1.单线2.双线3.其他（1点宽，4点宽...)4.自定义"),
          QStringLiteral("1=N环绕边框环绕方式0x00 顺时针环绕0x01 逆时针环绕0x02 静止0x03 闪烁"),
          QStringLiteral("1=N环绕边框颜色 0x00 红色0x01 绿色0x02 黄色0x03 花色(红绿相间)"),
          AReserved,
          QStringLiteral("1=N环绕边框图案高度"),
          QStringLiteral("1=L环绕边框图案点阵数据长度"),
          QStringLiteral("1=S环绕边框图案点阵数据")};
}

void TBorderObject::WriteTo(TMemoryStream& Stream) const {
  // Checked before the first byte, so a failure leaves Stream without half a border. The fixed
  // part is 8 bytes; a pattern of 40 plane bytes makes 48.
  CheckPatternFits();
  Stream.WriteByte(uint8_t(FBorderStyle));
  Stream.WriteByte(uint8_t(FBorderDirect));
  Stream.WriteByte(uint8_t(FBorderColor));
  Stream.Write(QByteArray(3, '\0'));
  Stream.WriteByte(uint8_t(PatternHeight()));
  Stream.WriteByte(uint8_t(PatternLength()));
  if (FBorderStyle == lbsUserCustom) Stream.Write(FPatternStream);
}

}  // namespace tavrino
