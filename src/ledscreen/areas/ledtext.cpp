/*
 * Lays text out as a bitmap wrapped to the client width, pads it to whole pages and hands it to
 * the base element as content. The count area puts its computed text into the same text field,
 * draws it through the plain text path, then puts the user's text back. Its count setters redraw
 * at once, while the text and size setters only store, so their caller must refresh afterwards.
 */
#include "ledscreen/areas/ledtext.h"

#include <QPainter>
#include <QTimer>

#include "ledscreen/base/areasupport.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/render/dotrender.h"
#include "platform/base/gbk.h"
#include "platform/system/dmservices.h"

namespace tavrino {

QImage MakePageStack(const QImage& ATextBitmap, int AClientWidth, int AClientHeight) {
  if (AClientWidth < 1 || AClientHeight < 1) return {};
  // Rounds up so that a partly filled last page still counts: text 33 dots high on 16-dot pages
  // gives (33 + 15) / 16 = 3 pages, a stack 48 dots high.
  const int pages = (ATextBitmap.height() + AClientHeight - 1) / AClientHeight;
  QImage stack = BlackImage(AClientWidth, pages * AClientHeight);
  if (stack.isNull() || ATextBitmap.isNull()) return stack;
  QPainter painter(&stack);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(0, 0, ATextBitmap);
  return stack;
}

bool CardTextIsUnicode() {
  TDMServices* dm = TDMServices::Instance();
  return dm && dm->Ini().ReadBool(QStringLiteral("Setting"), QStringLiteral("IsUnicode"), false);
}

uint8_t FontSizeCode(int ASize) {
  switch (ASize) {
    case 9: return 1;
    case 12:
    case 16: return 2;
    case 20:
    case 24: return 3;
    case 32: return 4;
    case 48: return 5;
    case 64: return 6;
    default: return 2;
  }
}

int CardFontDots(int ASize) {
  // Each code's font is the largest size sent with it.
  static constexpr int kDots[] = {0, 9, 16, 24, 32, 48, 64};
  // Codes run from 1 to 6, so the leading 0 is only filler and the index stays in range: 20 gives
  // code 3 and 24 dots, an unlisted 10 gives code 2 and 16 dots.
  return kDots[FontSizeCode(ASize)];
}

// --- TLEDText

TLEDText::TLEDText() { FFont.Name = QStringLiteral("宋体"); }

void TLEDText::SetText(const QString& AValue) {
  FText = AValue;
  FText.remove(QStringLiteral("\r\n"));
  FText.remove(u'\n');
}

void TLEDText::SetStoredSize(int ASize) {
  FFont.Size = RoundHalfEven(CardFontDots(ASize) * 3.0 / 4.0);
  FLineDots = CardFontDots(ASize);
}

void TLEDVoiceText::SetStoredSize(int ASize) {
  FFont.Size = RoundHalfEven(ASize * 3.0 / 4.0);
  FLineDots = 0;
}

void TLEDText::SetIsRefresh(bool AValue) {
  if (AValue) RefreshBitmap();
}

QString TLEDText::CardText() const {
  return CardTextIsUnicode() ? FText : FromAnsi(CodePageText(FText, kMaxCodePageText));
}

void TLEDText::RefreshBitmap() {
  if (!hasValidRect()) return;
  QImage text;
  if (FLineDots > 0)
    BuildCardTextWrap(text, ClientWidth(), CardText(), FFont, FLineDots, FFont.Color, clBlack, ClientHeight());
  else
    BuildMatrixTextWrap(text, ClientWidth(), CardText(), FontToString(FFont), FFont.Color, clBlack);
  SetSourceGraphic(MakePageStack(text, ClientWidth(), ClientHeight()));
  TLEDElement::RefreshBitmap();
}

// --- TLEDCount

TLEDCount::TLEDCount() : FTimer(MakeSecondTimer([this] { DoCountTimer(); })) {}

TLEDCount::~TLEDCount() = default;

void TLEDCount::Create() {
  TLEDText::Create();
  FTimer->start();
}

void TLEDCount::PreviewChanged(bool AValue) {
  TLEDText::PreviewChanged(AValue);
  SetTimerRunning(*FTimer, AValue);
}

void TLEDCount::RefreshBitmap() {
  const QString userText = FText;
  BuildText();
  TLEDText::RefreshBitmap();
  FText = userText;
}

void TLEDCount::DoCountTimer() {
  // The next second is no edit: it stays on the page turned to, also before the first preview, where the
  // new content would show its first page again under the page boxes' number of the page chosen.
  const int page = ActivePageIndex();
  RefreshBitmap();
  // The new text may fill fewer pages; a page past the new end is not restored.
  if (ActivePageIndex() != page && page < PageCount()) SetActivePageIndex(page);
}

void TLEDCount::BuildText() {
  constexpr qint64 kHour = 3600000, kMinute = 60000, kSecond = 1000;
  const qint64 toTarget = CalendarMSecsBetween(AreaNow(), FTarget_dateTime);
  // Counting down before the target, or up after it; otherwise everything stays at zero.
  qint64 span = 0;
  if (FbDown && toTarget > 0) span = toTarget;
  if (!FbDown && toTarget < 0) span = -toTarget;
  // A unit missing from the pattern rolls its amount into the next smaller one present.
  auto take = [&](const char* AField, qint64 AUnit) -> qint64 {
    if (!FBackFormat.contains(QLatin1String(AField))) return 0;
    const qint64 whole = span / AUnit;
    span %= AUnit;
    return whole;
  };
  // The calls must run from the largest unit down, as each leaves its remainder in span. With
  // 90061000 ms, "dd hh:mm:ss" gives 01 01:01:01, while "hh:mm:ss" gives 25:01:01. What is left
  // below the smallest unit present is dropped.
  const qint64 days = take("dd", kMSecsPerDay);
  const qint64 hours = take("hh", kHour);
  const qint64 minutes = take("mm", kMinute);
  const qint64 seconds = take("ss", kSecond);
  auto digits = [](qint64 AValue, int AMin) { return QStringLiteral("%1").arg(AValue, AMin, 10, QLatin1Char('0')); };
  QString text = FBackFormat;
  for (const auto& [field, value] : {std::pair{"dd", days}, {"hh", hours}, {"mm", minutes}, {"ss", seconds}}) {
    const QString two = QString::fromLatin1(field);
    // The doubled field goes first, or the two-letter replacement would write the value twice: 5
    // days turn "dddd" into 0005, not 0505. Widths are minimums, so 120 days in "dd" show as 120.
    text.replace(two + two, digits(value, 4));
    text.replace(two, digits(value, 2));
  }
  SetText(FAppend_front + text + FAppend_behind);
}

void TLEDCount::SetTarget_dateTime(const QDateTime& AValue) {
  FTarget_dateTime = AValue;
  RefreshBitmap();
}

void TLEDCount::SetTarget_date(const QDate& AValue) {
  FTarget_dateTime = QDateTime(AValue, FTarget_dateTime.time());
  RefreshBitmap();
}

void TLEDCount::SetTarget_time(const QTime& AValue) {
  FTarget_dateTime = QDateTime(FTarget_dateTime.date(), AValue);
  RefreshBitmap();
}

void TLEDCount::SetBackFormat(const QString& AValue) {
  FBackFormat = AValue;
  RefreshBitmap();
}

void TLEDCount::SetAppendFront(const QString& AValue) {
  FAppend_front = AValue;
  RefreshBitmap();
}

void TLEDCount::SetAppendBehind(const QString& AValue) {
  FAppend_behind = AValue;
  RefreshBitmap();
}

void TLEDCount::SetDown(bool AValue) {
  FbDown = AValue;
  RefreshBitmap();
}

// --- TLEDWordShow

int TLEDWordShow::getInsert(bool AbVertical) const {
  const int s = AbVertical ? ClientWidth() : ClientHeight();
  // Halves round to even: 25 percent of 10 dots is 2.5 and gives 2.
  return RoundHalfEven(double(s) * FInsertLength / 100);
}

}  // namespace tavrino
