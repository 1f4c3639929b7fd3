/*
 * Draws the main window's small pictures and keeps what its pages hold in step with what the
 * screen can show. Disabled tiles are redrawn in light greys, and the zoom and page bar's pictures
 * are painted in code into a list whose places are the TZoomPageImage numbers. A digital clock
 * takes its switches and colours from its area through ReadClockFields; PrepareClockChange goes
 * before a change to it and BuildClockFormat after the last one. KeptTypedValue corrects a number
 * while it is typed by rewriting the box, whose new change then brings the kept value.
 */
#include "app/main/mainhelpers.h"

#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

#include "controls/widgets/spinedit.h"
#include "ledscreen/areas/ledclock.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/render/bitplanes.h"
#include "platform/system/dmservices.h"
#include "platform/system/messagebox.h"

namespace tavrino {

QImage TPictureImageList::Rendered(int index, bool enabled) const {
  QImage image = Image(index);
  if (image.isNull() || enabled) return image;
  // The loop below reads each pixel as a QRgb, so the image must have 32 bits a pixel. Its alpha
  // is not multiplied into the colours, so a grey can be stored without scaling.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Halved and lifted by 128, the greys stay between 128 and 255: black becomes 128, white 128
      // + 127 = 255.
      const int grey = 128 + qGray(row[x]) / 2;
      row[x] = qRgba(grey, grey, grey, qAlpha(row[x]));
    }
  }
  return image;
}

namespace {

QImage ZoomPageImage(int AIndex) {
  QImage img(kZoomPageImageSize, kZoomPageImageSize, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0x1E, 0x3C, 0x78), glass(0xDC, 0xEB, 0xFA);
  const auto lens = [&](const std::function<void()>& AInside) {
    p.setPen(QPen(ink, 2));
    p.setBrush(glass);
    p.drawEllipse(QRectF(3, 3, 13, 13));
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(20.5, 20.5));
    p.setPen(QPen(ink, 2));
    AInside();
  };
  switch (AIndex) {
    case zpZoomIn:
      lens([&] {
        p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
        p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
      });
      break;
    case zpZoomOut: lens([&] { p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5)); }); break;
    case zpOriginal: {
      p.setPen(QPen(ink, 1.5));
      p.setBrush(glass);
      p.drawRoundedRect(QRectF(1.5, 4.5, 21, 15), 2, 2);
      QFont f(QStringLiteral("Tahoma"));
      f.setPixelSize(10);
      f.setBold(true);
      p.setFont(f);
      p.drawText(QRect(1, 4, 22, 16), Qt::AlignCenter, QStringLiteral("1:1"));
      break;
    }
    case zpPrevPage:
    case zpNextPage: {
      const bool next = AIndex == zpNextPage;
      // The arrow is given as "next" and mirrored in the 24 pixel square for "previous": the tip
      // at 18 goes to 6, the base at 7 to 17.
      const auto x = [next](double v) { return next ? v : kZoomPageImageSize - v; };
      p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(QColor(0x3C, 0x78, 0xD2));
      const QPointF arrow[] = {{x(7), 4}, {x(18), 12}, {x(7), 20}};
      p.drawPolygon(arrow, 3);
      break;
    }
    default: break;
  }
  return img;
}

}  // namespace

TPictureImageList* MakeZoomPageImages(QObject* AOwner) {
  auto* list = new TPictureImageList(kZoomPageImageSize, kZoomPageImageSize, AOwner);
  // Places 3 and 4 get transparent pictures from the default case. Skipping them would move the
  // page arrows from 5 and 6 to 3 and 4.
  for (int i = 0; i <= zpNextPage; ++i) list->Add(ZoomPageImage(i));
  return list;
}

TFont FontOnScreen(TFont AFont, int AScreenType) {
  AFont.Color = ReduceColorToPlanes(AFont.Color, AScreenType);
  return AFont;
}

bool AskQuestion(const QString& Text) {
  // lifetime: returns at once: nothing is touched after
  if (const TDMServices* dm = TDMServices::Instance()) return dm->ShowQuestion(Text);
  return ShowMessage(TMsgKind::mkQuestion, QStringLiteral("Question"), Text);
}

bool ClockFieldShown(const IFreeNode& AArea, const QString& Key) {
  return !AArea->HasAttribute(Key) || TextToBoolDef(AArea->GetAttribute(Key), true);
}

void ReadClockFields(TLEDTimeClock& AClock, const IFreeNode& AArea) {
  const auto flag = [&AArea](const QString& Key) { return ClockFieldShown(AArea, Key); };
  const auto colour = [&AArea](const QString& Key, TColor Stored) {
    return AArea->HasAttribute(Key) ? TextToColor(AArea->GetAttribute(Key)) : Stored;
  };
  AClock.SetDateColor(colour(dockey::DateColor, AClock.DateColor()));
  AClock.SetTimeColor(colour(dockey::TimeColor, AClock.TimeColor()));
  AClock.SetWeekColor(colour(dockey::WeekColor, AClock.WeekColor()));
  AClock.SetYearEnable(flag(dockey::YearEnabled));
  AClock.SetMonthEnable(flag(dockey::MonthEnabled));
  AClock.SetDayEnable(flag(dockey::DayEnabled));
  AClock.SetHoursEnable(flag(dockey::HourEnabled));
  AClock.SetMinuteEnable(flag(dockey::MinuteEnabled));
  AClock.SetSecondsEnable(flag(dockey::SecondEnabled));
}

bool LeavesClockFieldsOut(const TLEDTimeClock& AClock) {
  return (AClock.DateEnable() && !(AClock.YearEnable() && AClock.MonthEnable() && AClock.DayEnable())) ||
         (AClock.TimeEnable() && !(AClock.HoursEnable() && AClock.MinuteEnable() && AClock.SecondsEnable()));
}

void PrepareClockChange(TLEDTimeClock& AClock) { AClock.SetIsRefresh(!LeavesClockFieldsOut(AClock)); }

void BuildClockFormat(TLEDTimeClock& AClock) {
  // IsRefresh must be settled before BuildDisplayText, which draws or not by it.
  PrepareClockChange(AClock);
  AClock.BuildDisplayText();
  // Built without drawing: the fields shown are drawn here.
  if (!AClock.IsRefresh()) AClock.RefreshBitmap();
}

std::optional<int> KeptTypedValue(rz::TRzSpinEdit* Spin) {
  const QString text = Spin->Text();
  const QString trimmed = text.trimmed();
  const int least = int(Spin->Min()), most = int(Spin->Max());
  bool ok = false;
  const qlonglong typed = trimmed.toLongLong(&ok);
  static const QRegularExpression kDigits(QStringLiteral("^[+-]?\\d+$"));
  // Digits past 64 bits fail in toLongLong too; the pattern tells them from a text that is no
  // number, such as an empty one or "-".
  const bool number = ok || kDigits.match(trimmed).hasMatch();
  int value = least;
  if (ok)
    value = int(std::clamp<qlonglong>(typed, least, most));
  else if (number)
    value = trimmed.startsWith(u'-') ? least : most;  // past every integer
  const QString kept = QString::number(value);
  // In a box from 5 to 100, "50" returns 50 here. "250" is rewritten to "100", "3" to "5" and
  // selected; both return nullopt.
  if (text == kept) return value;
  Spin->SetText(kept);
  if (!number || (ok && typed < least)) Spin->selectAll();
  return std::nullopt;
}

}  // namespace tavrino
