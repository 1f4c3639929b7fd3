#pragma once
// The small setting objects the program packet and the content packets share: the border around a
// program or an area, an area's entry effect, and a text item's font codes.
#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "ledscreen/screen/border.h"
#include "platform/base/freenode.h"

namespace tavrino {

class TMemoryStream;

class TBorderObject {
 public:
  int ScreenType() const { return FScreenType; }
  void SetScreenType(int Value) { FScreenType = Value; }
  TLEDBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TLEDBorderStyle Value) { FBorderStyle = Value; }
  TLEDBorderDirect BorderDirect() const { return FBorderDirect; }
  void SetBorderDirect(TLEDBorderDirect Value) { FBorderDirect = Value; }
  TLEDBorderColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TLEDBorderColor Value) { FBorderColor = Value; }

  const QImage& PatternBitmap() const { return FPatternBitmap; }
  // Rebuilds the pattern planes for the current screen type.
  void SetPatternBitmap(const QImage& Value);
  // Read: the pattern's height as one byte, then its planes, as blank-separated hex. Write: a whole
  // bit-plane stream as hex items; an empty text means no pattern. A text that is no bit-plane
  // stream fails and leaves the pattern as it was.
  QString PatternString() const;
  void SetPatternString(const QString& Value);
  // The pattern's planes without their 5-byte head, as the card takes them.
  const QByteArray& PatternStream() const { return FPatternStream; }

  // Style, direction and colour of the node; a custom style also takes the node's pattern, re-encoded
  // with as many planes as the screen has (so ScreenType must be set first). A pattern that is no
  // bit-plane stream, or too large for the frame, fails.
  void LoadFromXML(const IFreeNode& AFN);

  // The bytes every packet carries for its border: style, direction, colour, 3 reserved, then the
  // pattern's height, length and planes for a custom border (00 00 otherwise). A pattern whose height
  // or length does not fit its byte fails rather than reaching the card misread.
  void WriteTo(TMemoryStream& Stream) const;
  // Pattern height and length of a custom border, 0 otherwise.
  int PatternHeight() const;
  int PatternLength() const;
  // A pattern too high or too long for its byte in the frame fails.
  void CheckPatternFits() const;
  // Dump rules of the bytes WriteTo writes, with AReserved naming the three reserved bytes.
  static QStringList SendRules(const QString& AReserved);

 private:
  void RebuildPatternStream();

  TLEDBorderStyle FBorderStyle = lbsNone;
  TLEDBorderDirect FBorderDirect = lbdClockWise;
  TLEDBorderColor FBorderColor = lbcRed;
  QImage FPatternBitmap;
  QByteArray FPatternStream;
  bool FIsBusy = false;
  QString FPatternString;
  int FScreenType = 1;
};

struct TAnimateObject {
  int AnimateStyle = 0;  // entry effect number
  int AnimateSpeed = 0;  // speed level
  int PauseSeconds = 0;  // stay time
};

struct TFontObject {
  uint8_t FontSize = 0;   // size code of the card's fonts
  uint8_t FontColor = 0;  // colour code
};

// Integer attribute of a document node; a text that is no number fails with the conversion's text.
int NodeInt(const IFreeNode& AFN, const QString& AName);
// The same, keeping Default when the attribute is missing.
int NodeIntDef(const IFreeNode& AFN, const QString& AName, int Default);
// Boolean attribute, false when missing or no Boolean.
bool NodeBool(const IFreeNode& AFN, const QString& AName);

// "名称" of a program or area node, empty when it has none.
QString NodeName(const IFreeNode& AFN);
// Runs Step and puts the name of the program or area in front of any failure, so that the user knows
// which part of the screen to mend.
void RunNamed(const QString& AName, bool AIsArea, const std::function<void()>& Step);

// The card's year byte: the year minus 2000, kept to a byte.
inline uint8_t CardYearByte(const QDate& d) { return uint8_t((d.year() + 48) % 256); }

// Fails with TooLarge (its "%1" takes the value) when Value does not fit Bytes unsigned bytes: a
// field that wrapped would make the card misread the frame.
void CheckFieldFits(qint64 Value, int Bytes, const QString& TooLarge);

}  // namespace tavrino
