#pragma once
// The screen file "programs.xml": a single-colour screen of 256 by 128 dots with two programs that hold
// every area kind between them. Program "节目1": a picture of 192 x 128 dots (3 KB) before a subtitle of
// 160 x 128 dots whose stored picture is two pages high (5 KB), texts of "字体大小" 16 and 15, a clock and
// an analog clock, all in the left 192 columns above row 80 save the small ones on the right; its picture
// has "阙值G" "x", which a single-colour screen never reads. Program "节目2": a countdown, a count text,
// a temperature, a GIF, a cool word and a text reaching out of the screen on the right.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "platform/base/freenode.h"
#include "testsupport.h"

namespace tavrino::test {

inline QString ProgramsPath() { return DataPath(QStringLiteral("screendoc/programs.xml")); }

inline IFreeNode BuildProgramsScreen() {
  IFreeNode root = CreateDefaultScreen(true);
  TScreenProps props = ReadScreenProps(root);
  props.DeviceName = QStringLiteral("节目屏");
  props.ScreenWidth = 256;
  props.ScreenHeight = 128;
  props.ScreenColorIndex = 0;
  WriteScreenProps(root, props);
  TNewAreaContext context;
  context.Now = QDateTime(QDate(2024, 2, 10), QTime(9, 5, 7));
  context.FontName = QStringLiteral("宋体");
  const auto add = [&context](const IFreeNode& program, TAreaKind kind, const char* id, const QString& name, QRect bounds,
                              auto&& tune) {
    TAreaNode area = NewArea(kind, QString::fromLatin1(id), name, context);
    area.Common.Left = bounds.x();
    area.Common.Top = bounds.y();
    area.Common.Width = bounds.width();
    area.Common.Height = bounds.height();
    tune(area);
    return AddArea(program, area);
  };
  const auto none = [](TAreaNode&) {};

  IFreeNode first = AddProgram(root, QStringLiteral("N1001"), QStringLiteral("节目1"));
  IFreeNode picture = add(first, TAreaKind::akPicture, "N2001", QStringLiteral("图片"), QRect(0, 0, 192, 128), none);
  picture->SetAttribute(dockey::ThresholdG, QStringLiteral("x"));
  IFreeNode subtitle = add(first, TAreaKind::akSubtitle, "N2002", QStringLiteral("字幕"), QRect(0, 0, 160, 128), none);
  QImage pages(160, 256, QImage::Format_RGB32);
  pages.fill(Qt::black);
  for (int y = 0; y < 256; y += 8)
    for (int x = (y / 8) % 2; x < 160; x += 4) pages.setPixel(x, y, qRgb(255, 0, 0));
  // Stored with one bit per dot, so that the file stays small; readers take any BMP.
  TDocPicture stream;
  stream.Kind = TDocPicture::pkBitmap;
  QBuffer buffer(&stream.Data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "BMP").write(pages.convertToFormat(QImage::Format_Mono));
  WriteAreaPicture(subtitle, dockey::ShowStream, stream);
  const auto font = [](int pixels) {
    return [pixels](TAreaNode& a) {
      if (auto* t = std::get_if<TTextProps>(&a.Props)) t->FontSize = pixels, t->Text = QStringLiteral("文本");
      if (auto* v = std::get_if<TVoiceProps>(&a.Props)) v->FontSize = pixels, v->Text = QStringLiteral("语音");
    };
  };
  add(first, TAreaKind::akText, "N2003", QStringLiteral("文本"), QRect(192, 0, 64, 16), font(16));
  add(first, TAreaKind::akVoice, "N2004", QStringLiteral("语音"), QRect(192, 16, 64, 16), font(15));
  add(first, TAreaKind::akClock, "N2005", QStringLiteral("时钟"), QRect(192, 32, 64, 16), none);
  add(first, TAreaKind::akVirtualClock, "N2006", QStringLiteral("模拟时钟"), QRect(192, 48, 32, 32), none);

  IFreeNode second = AddProgram(root, QStringLiteral("N1002"), QStringLiteral("节目2"));
  add(second, TAreaKind::akBackClock, "N2007", QStringLiteral("倒计时"), QRect(0, 0, 128, 16), none);
  add(second, TAreaKind::akCount, "N2008", QStringLiteral("计时文本"), QRect(0, 16, 128, 16), none);
  add(second, TAreaKind::akWeather, "N2009", QStringLiteral("温湿度"), QRect(0, 32, 128, 16), none);
  add(second, TAreaKind::akGif, "N2010", QStringLiteral("动画"), QRect(0, 48, 64, 32), none);
  add(second, TAreaKind::akAnimateWord, "N2011", QStringLiteral("炫酷字"), QRect(64, 48, 64, 32), none);
  add(second, TAreaKind::akText, "N2012", QStringLiteral("出界文本"), QRect(240, 96, 64, 16), font(16));
  return root;
}

}  // namespace tavrino::test
