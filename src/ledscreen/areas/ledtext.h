#pragma once
#include <QDateTime>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

#include "ledscreen/screen/ledelement.h"
#include "platform/graphics/font.h"

class QTimer;

namespace tavrino {

// Longest text the card takes in its code page.
inline constexpr int kMaxCodePageText = 1458;
// True when texts go to the card as Unicode codes, false when in its code page ([Setting] IsUnicode,
// read each time: the settings file is its one place).
bool CardTextIsUnicode();

// The card draws text and count-text areas in its own fonts, chosen by a code sent for the size the area
// stores in dots: the code of a size, its 16-dot font (2) for sizes it has none of.
uint8_t FontSizeCode(int ASize);
// The height in dots of the card's font for a stored size: a stored 12 comes out 16 dots high. Whatever
// lays such a text out (the design screen, the fitting of a new area, the send's height check) takes
// this height, so that it shows and judges what the card will draw; the document keeps the stored size.
int CardFontDots(int ASize);

// A plain text in one font, wrapped to the client width and cut into pages of the client height. The
// card gets it as character codes and draws its own glyphs; the screen only has to look alike.
class TLEDText : public TLEDElement {
 public:
  TLEDText();

  // Lays the text out and shows it from its first page (areas without a client area are skipped). In
  // code-page mode it shows what the card will: the text cut at the card's limit, "?" for what the code
  // page cannot hold.
  void RefreshBitmap() override;
  // Puts the text to show into Text; nothing in a plain text area.
  virtual void BuildText() {}

  const QString& Text() const { return FText; }
  // Stored as one line: line breaks (CR LF, then any LF left) are removed. Nothing is redrawn.
  void SetText(const QString& AValue);
  int FontSize() const { return FFont.Size; }
  void SetFontSize(int AValue) { FFont.Size = AValue; }
  // The size the area stores ("字体大小", dots). The card draws the text in its font for the size, so the
  // screen lays it out in lines of that font's height (LineDots), with the font's size in points. Nothing
  // is redrawn.
  virtual void SetStoredSize(int ASize);
  // The height of a line as drawn; 0 for lines of the font's own height.
  int LineDots() const { return FLineDots; }
  TColor FontColor() const { return FFont.Color; }
  void SetFontColor(TColor AValue) { FFont.Color = AValue; }
  const TFont& Font() const { return FFont; }
  // True redraws; nothing is kept.
  void SetIsRefresh(bool AValue);

 protected:
  // The text as the card will show it.
  virtual QString CardText() const;

  QString FText;
  TFont FFont;
  int FLineDots = 0;
};

// A text that the card speaks; on the screen it shows like a text area.
class TLEDVoiceText : public TLEDText {
 public:
  // Never drawn by the card: shown at the size stored, in lines of the font's own height.
  void SetStoredSize(int ASize) override;

 protected:
  QString CardText() const override { return FText; }  // spoken by the card, never sent as text
};

// Days, hours, minutes and seconds counted up from or down to a target moment, shown inside the
// count pattern between a front and a back text. A count past its target stays at zero.
class TLEDCount : public TLEDText {
 public:
  TLEDCount();
  ~TLEDCount() override;

  void Create() override;
  void PreviewChanged(bool AValue) override;
  // Draws the count in place of the user's text, which the property keeps.
  void RefreshBitmap() override;
  void BuildText() override;
  // The timer's second: the count drawn again on the page on show.
  void DoCountTimer();

  const QDateTime& Target_dateTime() const { return FTarget_dateTime; }
  void SetTarget_dateTime(const QDateTime& AValue);
  // The new date at the stored time of day.
  void SetTarget_date(const QDate& AValue);
  // The new time of day on the stored date.
  void SetTarget_time(const QTime& AValue);
  const QString& BackFormat() const { return FBackFormat; }
  void SetBackFormat(const QString& AValue);
  const QString& AppendFront() const { return FAppend_front; }
  void SetAppendFront(const QString& AValue);
  const QString& AppendBehind() const { return FAppend_behind; }
  void SetAppendBehind(const QString& AValue);
  bool Down() const { return FbDown; }
  void SetDown(bool AValue);
  // Runs from creation until preview first goes off, afterwards only in preview.
  QTimer& Timer() const { return *FTimer; }

 private:
  QDateTime FTarget_dateTime{QDate(1899, 12, 30), QTime(0, 0)};
  QString FBackFormat;
  QString FAppend_front, FAppend_behind;
  bool FbDown = false;
  std::unique_ptr<QTimer> FTimer;
};

// The subtitle area: the main window renders its rich text into the content; the area adds only the
// insert length.
class TLEDWordShow : public TLEDElement {
 public:
  // The insert length in dots: FInsertLength percent of the client width (AbVertical) or height.
  int getInsert(bool AbVertical) const;

  int FInsertLength = 0;  // percent
};

// ATextBitmap on black at the top left of a bitmap AClientWidth wide whose height is the text's
// rounded up to whole pages of AClientHeight.
QImage MakePageStack(const QImage& ATextBitmap, int AClientWidth, int AClientHeight);

}  // namespace tavrino
