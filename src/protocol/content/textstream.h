#pragma once
// Text, analog-clock and count-text areas: the card draws them itself in its own fonts, so their item
// frame carries font and colour codes, the effect, the border and the text as character codes.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "ledscreen/areas/ledtext.h"
#include "protocol/content/itemstream.h"

namespace tavrino {

// Content kinds of the character-coded items.
inline constexpr int kTextKind = 1;
inline constexpr int kVClockKind = 8;
inline constexpr int kCountKind = 19;

// The card's compressed character index of one UTF-16 code unit.
uint16_t UnicodeToCardCode(char16_t AUnit);

// A text item: one frame, not paged. The text is kept in UTF-16, so that Unicode mode sends every
// character; code-page mode converts it when the frame is built.
class TTextStream : public TProgramShowItemStream {
 public:
  // Effect and border, then "字体大小", "字体颜色INDEX" and "内容" when present, and [Setting]
  // IsUnicode. A text too long for one frame, or in code-page mode one the card would cut or show with
  // characters it cannot hold, fails here, naming the area, before anything is sent.
  void LoadFromXML(const IFreeNode& AFN) override;

  const QString& Text() const { return FText; }
  void SetText(const QString& Value) { FText = Value; }
  TFontObject& Font() { return FFont; }
  int TxtType() const { return FTxtType; }
  void SetTxtType(int Value) { FTxtType = Value; }
  // The text bytes as the frame carries them, in the current mode.
  QByteArray TextBytes() const;

  bool FbUnicode = false;

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;
  // The item's own settings, read in LoadFromXML under the area's name.
  virtual void LoadSettings(const IFreeNode& AFN);

  QString FText;
  TFontObject FFont;
  int FTxtType = kTextKind;
};

// An analog clock: the card draws the face; no text.
class TVClockStream : public TTextStream {
 public:
  TVClockStream() { FTxtType = kVClockKind; }

 protected:
  void LoadSettings(const IFreeNode& AFN) override;
};

// A count text, counting up from or down to a target time. Its format's "dd", "hh", "mm" and "ss"
// (four letters: with a leading marker) become the card's placeholders for the running digits.
class TCountStream : public TTextStream {
 public:
  TCountStream() { FTxtType = kCountKind; }

  const QDateTime& TargetDateTime() const { return FTarget_dateTime; }
  bool IsDown() const { return FbDown; }
  uint8_t Tag_dhms() const { return FTag_dhms; }

  // The format with the card's placeholders in place of the day, hour, minute and second fields.
  static QString ReplacePlaceholders(const QString& AFormat);
  // The largest unit shown: 1 for "hhhh", 2 for "mmmm", 3 for "ssss", else 0.
  static uint8_t LargestUnit(const QString& AFormat);

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void LoadSettings(const IFreeNode& AFN) override;

  QDateTime FTarget_dateTime;
  QString FBackFormat;
  QString FAppend_front;
  QString FAppend_behind;
  bool FbDown = false;
  uint8_t FTag_dhms = 0;
};

}  // namespace tavrino
