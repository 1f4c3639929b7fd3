// Clock, countdown and temperature templates: field records, the glyph table and the background,
// read back with the card-side reading.
#include "protocol/content/areastream.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <memory>

#include "cardpages.h"
#include "cardside/cardside.h"
#include "contentdoc.h"
#include "ledscreen/render/getkeyword.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/base/textout.h"
#include "../connection/mgrtestsupport.h"
#include "platform/system/dmservices.h"
#include "testsupport.h"

using namespace tavrino;
using test::AreaNode;
using test::ErrorOf;
using test::ProgramNode;
using test::ToHex;

namespace {

const QString kRedFont = QStringLiteral("{Tahoma,12,255,1,0}");

template <typename T>
std::unique_ptr<T> LoadItem(TAreaKind kind, QRect bound, const QString& format, int screenType = 1,
                            const QString& font = kRedFont, test::TAttrs more = {}) {
  test::TAttrs attrs = {{dockey::Font, font}, {dockey::DisplayFormat, format}};
  attrs.insert(attrs.end(), more.begin(), more.end());
  IFreeNode area = AreaNode(ProgramNode(), kind, bound.x(), bound.y(), bound.width(), bound.height(), {}, attrs);
  auto item = std::make_unique<T>();
  item->Init(screenType, 0, 5, 1);
  item->SetBoundRect(bound);
  item->LoadFromXML(area);
  return item;
}

std::unique_ptr<TTimeAreaStream> Clock(const QString& format, int fontDiv = 0) {
  auto item = LoadItem<TTimeAreaStream>(TAreaKind::akClock, QRect(8, 4, 96, 32), format);
  item->SetFontDiv(fontDiv);
  item->CreateStream();
  return item;
}

std::vector<cardside::ItemPiece> Pieces(TAreaStream& item) {
  return test::DeliveredPieces(item, cardside::ReadTemplatePiece);
}

cardside::TemplateContent CardTemplate(TAreaStream& item) {
  const auto content = cardside::JoinPieces(Pieces(item));
  EXPECT_TRUE(content.has_value());
  const QRect r = item.BoundRect();
  const auto read = cardside::ReadTemplateContent(content.value_or(QByteArray()), {r.x(), r.y(), r.width(), r.height()},
                                                  item.ScreenType());
  EXPECT_TRUE(read.has_value());
  return read.value_or(cardside::TemplateContent{});
}

QByteArray Record(int code, int x, int y) {
  QByteArray r;
  WriteStreamByte(r, uint8_t(code));
  WriteStreamByte(r, 0);
  WriteStreamValue(r, uint32_t(x), 2);
  WriteStreamValue(r, uint32_t(y), 2);
  return r;
}

int DigitWidth(const QString& fontText) {
  TFont font;
  StringToFont(fontText, font);
  return QFontMetrics(LEDFont(font)).horizontalAdvance(QStringLiteral("0"));
}

// The glyph as the card should show it: the text at the left of a black bitmap as high as "高", its
// characters ADiv dots apart as the design screen spaces them, raised by half the empty rows above "高" as
// the template's lines are.
QImage DrawnGlyph(const TFont& font, const QString& text, int div = 0) {
  QImage probe(1, 1, QImage::Format_RGB32);
  TLEDCanvas fontCanvas(probe);
  fontCanvas.SetFont(font);
  int width = 0;
  for (const QChar c : text) width += fontCanvas.TextWidth(QString(c)) + div;
  QImage glyph = BlackImage(width - div, fontCanvas.TextHeight(QStringLiteral("高")));
  TLEDCanvas canvas(glyph);
  canvas.SetFont(font);
  canvas.BrushClear = true;
  const int y = -int(std::nearbyint(GlyphTopOffset(font) / 2.0));
  int x = 0;
  for (const QChar c : text) {
    canvas.TextOut(x, y, QString(c));
    x += fontCanvas.TextWidth(QString(c)) + div;
  }
  return glyph;
}

// The rows of their line the glyphs of a table keep: from the first row any of them lights to the last.
std::pair<int, int> GlyphRows(const TFont& font, const QStringList& texts, int div = 0) {
  int top = 1 << 20, bottom = -1;
  for (const QString& text : texts) {
    const QRect lit = LitBounds(DrawnGlyph(font, text, div), clBlack);
    if (lit.isEmpty()) continue;
    top = std::min(top, lit.top());
    bottom = std::max(bottom, lit.bottom());
  }
  return {top, bottom};
}

}  // namespace

TEST(AreaStream, TemplateTextsWriteOutTheirShortForms) {
  const struct {
    const char* format;
    TTemplateKind kind;
    const char* text;
  } cases[] = {
      {"yyyy-mm-dd hh:nn:ss", tkClock, "20yy-mm-dd hh:nn:ss"},
      {"YYYY年", tkClock, "20yy年"},
      {"wwENS wwenl", tkClock, "wens wenlonger"},
      {"温度 TT℃\r\n湿度 ZZ%", tkTemperature, "温度 ttt℃\r\n湿度 zzz%"},
      {"还有%0.4d天 %0.3D %0.2d %0.1d", tkCountdown, "还有bbb|天 bb| b| b"},
      {"%0.4d", tkClock, "%0.4d"},  // only a countdown has digit fields of this form
  };
  for (const auto& c : cases)
    EXPECT_EQ(TAreaStream::TemplateText(QString::fromUtf8(c.format), c.kind), QString::fromUtf8(c.text)) << c.format;
}

TEST(AreaStream, FieldRecordsStandAtTheKeywordsInScreenDots) {
  const int w = DigitWidth(kRedFont);
  for (int fontDiv : {0, 2}) {
    SCOPED_TRACE(fontDiv);
    // Where the finder puts the two fields of "hh:nn" in the 96 x 32 area.
    TGetKeyWord finder;
    TFont font;
    StringToFont(kRedFont, font);
    finder.SetFont(font);
    finder.SetBitmapSize(96, 32);
    finder.SetFontDiv(fontDiv);
    finder.SetSourceText(QStringLiteral("hh:nn"));
    ASSERT_TRUE(finder.FindFirst());
    QPoint hh = finder.KeyPos() + QPoint(8, 4);
    ASSERT_TRUE(finder.FindNext());
    QPoint nn = finder.KeyPos() + QPoint(8, 4);

    auto clock = Clock(QStringLiteral("hh:nn"), fontDiv);
    // The glyphs keep the rows they light: a field's record stands at its first.
    const int top = GlyphRows(font, clock->CharList(), fontDiv).first;
    hh.ry() += top;
    nn.ry() += top;
    QByteArray expected = Record(17, hh.x(), hh.y()) + Record(18, hh.x() + w + fontDiv, hh.y()) +
                          Record(19, nn.x(), nn.y()) + Record(20, nn.x() + w + fontDiv, nn.y());
    expected.append(kFieldTableSize - expected.size(), '\0');
    EXPECT_EQ(ToHex(clock->Content().left(kFieldTableSize)), ToHex(expected));
    EXPECT_EQ(CardTemplate(*clock).Fields.size(), 4u);
  }
}

// Italic letters lean into their neighbours, so the design screen spaces the letters of an italic
// clock, countdown or temperature font 2 dots apart; the card's fields stand where that spacing puts
// them, the digits of a field one digit and the spacing apart.
TEST(AreaStream, AnItalicFontKeepsTheDesignScreensSpacingOnTheCard) {
  const struct {
    const char* name;
    TAreaKind kind;
    const char* format;
    int style;   // font style bits
    int div;     // the design screen's spacing
  } cases[] = {
      {"upright clock", TAreaKind::akClock, "hh:nn", 0, 0},
      {"bold clock", TAreaKind::akClock, "hh:nn", fsBold, 0},
      {"italic clock", TAreaKind::akClock, "hh:nn", fsItalic, 2},
      {"bold italic clock", TAreaKind::akClock, "hh:nn", fsBold | fsItalic, 2},
      {"italic countdown", TAreaKind::akBackClock, "Left %0.3d days", fsItalic, 2},
      {"italic temperature", TAreaKind::akWeather, "Temp tt C", fsItalic, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString fontText = QStringLiteral("{Tahoma,12,255,1,%1}").arg(c.style);
    const QRect bound(8, 4, 96, 32);
    const QString format = QString::fromUtf8(c.format);
    std::unique_ptr<TAreaStream> item;
    TTemplateKind kind = tkClock;
    if (c.kind == TAreaKind::akClock) item = LoadItem<TTimeAreaStream>(c.kind, bound, format, 1, fontText);
    if (c.kind == TAreaKind::akBackClock) {
      item = LoadItem<TBackAreaStream>(c.kind, bound, format, 1, fontText);
      kind = tkCountdown;
    }
    if (c.kind == TAreaKind::akWeather) {
      item = LoadItem<TTempetureAreaStream>(c.kind, bound, format, 1, fontText);
      kind = tkTemperature;
    }
    ASSERT_TRUE(item);
    item->CreateStream();
    const cardside::TemplateContent card = CardTemplate(*item);

    TFont font;
    StringToFont(fontText, font);
    TGetKeyWord finder;
    finder.SetFont(font);
    finder.SetBitmapSize(bound.width(), bound.height());
    finder.SetFontDiv(c.div);
    finder.SetSourceText(TAreaStream::TemplateText(format, kind));
    std::vector<QPoint> starts;
    for (bool found = finder.FindFirst(); found; found = finder.FindNext())
      if (!QStringList{QStringLiteral("Left"), QStringLiteral("days"), QStringLiteral("Temp"), QStringLiteral("C")}
               .contains(finder.KeyWord()))
        starts.push_back(finder.KeyPos() + bound.topLeft());
    ASSERT_FALSE(starts.empty());
    ASSERT_FALSE(card.Fields.empty());
    // The glyphs keep the rows they light: a field's record stands at its first.
    for (QPoint& start : starts) start.ry() += GlyphRows(font, item->CharList(), c.div).first;
    EXPECT_EQ(QPoint(card.Fields[0].X, card.Fields[0].Y), starts[0]);
    if (c.kind == TAreaKind::akClock) {
      ASSERT_EQ(card.Fields.size(), 4u);
      ASSERT_EQ(starts.size(), 2u);
      EXPECT_EQ(card.Fields[1].X - card.Fields[0].X, DigitWidth(fontText) + c.div);
      EXPECT_EQ(QPoint(card.Fields[2].X, card.Fields[2].Y), starts[1]);
    }
  }
}

// Where the card puts the digits: a template that fits its area keeps the centred positions it always
// had; one wider than its area starts at the area's left edge, where the background starts its static
// text too, so the card's digits fall into the blank the background leaves and the text keeps its
// beginning (centred, both ends were cut and the first field lay left of the area).
TEST(AreaStream, TemperatureFieldsFallIntoTheBackgroundsBlankWhetherTheTemplateFitsOrNot) {
  const QString fontText = QStringLiteral("{宋体,9,255,1,0}");
  TFont font;
  StringToFont(fontText, font);
  const QFontMetrics metrics(LEDFont(font));
  // Characters set one after the other.
  const auto advance = [&](const QString& text) {
    int x = 0;
    for (const QChar c : text) x += metrics.horizontalAdvance(QString(c));
    return x;
  };
  const int w = advance(QStringLiteral("0"));
  const int prefix = advance(QStringLiteral("温度 "));
  const int line = advance(QStringLiteral("温度 000℃"));
  ASSERT_GT(line, prefix + 3 * w + 1);
  ASSERT_LT(line, 96);
  const struct {
    const char* name;
    QRect bound;
    int lineLeft;  // where the line starts in the area
  } cases[] = {
      {"fits: centred as before", QRect(8, 4, 96, 16), int(std::nearbyint((96 - line) / 2.0))},
      // Its digits still inside the area, "℃" not.
      {"wider than the area: from its left edge", QRect(8, 4, prefix + 3 * w + 1, 16), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = LoadItem<TTempetureAreaStream>(TAreaKind::akWeather, c.bound, QStringLiteral("温度 TT℃"), 1, fontText);
    item->CreateStream();
    const cardside::TemplateContent card = CardTemplate(*item);
    ASSERT_EQ(card.Fields.size(), 3u);
    const int x = c.bound.x() + c.lineLeft + prefix;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(card.Fields[i].Code, i + 1);
      EXPECT_EQ(card.Fields[i].X, x + i * w) << "field " << i;
    }
    // The background leaves the sign's and the tens' columns dark, after the static text. (The blank
    // drawn for the fields is as many blanks as come nearest to three digits, so "℃" may reach into the
    // last digit's column by a dot.)
    const QImage background = test::DotsToImage(card.Background).copy(0, 0, c.bound.width(), c.bound.height());
    EXPECT_LE(LitBounds(background, clBlack).left(), c.lineLeft + 2);
    const int fieldLeft = x - c.bound.x(), fieldRight = std::min(fieldLeft + 2 * w, c.bound.width());
    ASSERT_LT(fieldLeft, fieldRight);
    EXPECT_EQ(LitBounds(background.copy(fieldLeft, 0, fieldRight - fieldLeft, c.bound.height()), clBlack), QRect());
    EXPECT_NE(LitBounds(background.copy(0, 0, fieldLeft, c.bound.height()), clBlack), QRect()) << "温度";

    // What the card shows for +10: the background with the glyphs "+", "1", "0" at their fields.
    QImage shown = background;
    QPainter painter(&shown);
    const int glyphs[] = {10, 1, 0};
    for (int i = 0; i < 3; ++i)
      painter.drawImage(card.Fields[i].X - c.bound.x(), card.Fields[i].Y - c.bound.y(),
                        test::DotsToImage(card.Glyphs[size_t(glyphs[i])]));
    painter.end();
    test::SaveEnlarged({background, shown},
                       QStringLiteral("temperature_template_%1.png").arg(c.lineLeft == 0 ? "narrow" : "wide"));
  }
}

TEST(AreaStream, EveryKeywordGivesItsFieldCodes) {
  const struct {
    const char* name;
    TTemplateKind kind;
    const char* format;
    std::vector<int> codes;
  } cases[] = {
      {"date", tkClock, "yyyy-mm-dd", {11, 12, 13, 14, 15, 16}},
      {"time and weekday", tkClock, "hh:nn:ss ww", {17, 18, 19, 20, 23, 24, 21}},
      {"words of the static text", tkClock, "Date dd", {15, 16}},
      {"temperature and humidity", tkTemperature, "TT℃ ZZ%", {1, 2, 3, 1, 4, 5}},
      {"four countdown digits", tkCountdown, "%0.4d天", {28, 29, 30, 31}},
      {"three countdown digits", tkCountdown, "%0.3d", {29, 30, 31}},
      {"two countdown digits", tkCountdown, "%0.2d", {30, 31}},
      {"one countdown digit", tkCountdown, "%0.1d", {31}},
  };
  const int w = DigitWidth(kRedFont);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TAreaStream> item;
    const QString format = QString::fromUtf8(c.format);
    const QRect bound(0, 0, 128, 32);
    switch (c.kind) {
      case tkClock: item = LoadItem<TTimeAreaStream>(TAreaKind::akClock, bound, format); break;
      case tkCountdown: item = LoadItem<TBackAreaStream>(TAreaKind::akBackClock, bound, format); break;
      case tkTemperature: item = LoadItem<TTempetureAreaStream>(TAreaKind::akWeather, bound, format); break;
    }
    item->SetFontDiv(3);
    item->CreateStream();
    const auto fields = CardTemplate(*item).Fields;
    std::vector<int> codes;
    for (const auto& f : fields) codes.push_back(f.Code);
    EXPECT_EQ(codes, c.codes);
    // A field's digits step by the digit width and the spacing, the countdown's too (by the digit width
    // alone, they stood crowded in the room laid out for them).
    // A sign takes the room of its wider glyph where that is wider than a digit, so that no digit cuts it.
    if (fields.size() > 1 && fields[1].Y == fields[0].Y && fields[1].Code == fields[0].Code + 1) {
      TFont font;
      StringToFont(kRedFont, font);
      const QFontMetrics metrics(LEDFont(font));
      const int sign =
          std::max({w, metrics.horizontalAdvance(QStringLiteral("+")), metrics.horizontalAdvance(QStringLiteral("-"))});
      EXPECT_EQ(fields[1].X - fields[0].X, (fields[0].Code == 1 ? sign : w) + 3);
    }
  }
}

TEST(AreaStream, GlyphListsByKindAndTheirTable) {
  const struct {
    const char* name;
    TTemplateKind kind;
    const char* format;
    int screenType;
    QStringList extra;  // after the digits
  } cases[] = {
      {"clock without weekday", tkClock, "hh:nn", 1, {}},
      {"clock, Chinese weekday", tkClock, "yyyy-mm-dd ww", 2, {"一", "二", "三", "四", "五", "六", "日"}},
      {"clock, short weekday", tkClock, "wwENS", 1, {"MON", "TUES", "WED", "THUR", "FRI", "SAT", "SUN"}},
      {"clock, long weekday",
       tkClock,
       "wwENL",
       3,
       {"   Monday   ", "  Tuesday  ", "Wednesday", " Thursday ", "   Friday   ", " Saturday ", "   Sunday   "}},
      {"countdown", tkCountdown, "%0.3d", 1, {}},
      {"temperature", tkTemperature, "TT℃", 2, {"+", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TAreaStream> item;
    const QRect bound(0, 0, 160, 32);
    const QString format = QString::fromUtf8(c.format);
    switch (c.kind) {
      case tkClock: item = LoadItem<TTimeAreaStream>(TAreaKind::akClock, bound, format, c.screenType); break;
      case tkCountdown: item = LoadItem<TBackAreaStream>(TAreaKind::akBackClock, bound, format, c.screenType); break;
      case tkTemperature:
        item = LoadItem<TTempetureAreaStream>(TAreaKind::akWeather, bound, format, c.screenType);
        break;
    }
    item->CreateStream();
    QStringList expected = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    expected += c.extra;
    EXPECT_EQ(item->CharList(), expected);

    const QByteArray table = item->Content().mid(kFieldTableSize);
    const int length = uint8_t(table[0]) | uint8_t(table[1]) << 8;
    const int maxWidth = uint8_t(table[2]), maxHeight = uint8_t(table[3]);
    EXPECT_EQ(length, expected.size() * (item->MaxMatrixLength() + 2));
    EXPECT_EQ(item->MaxMatrixLength(), c.screenType * ((maxWidth + 7) / 8) * maxHeight);
    EXPECT_EQ(CardTemplate(*item).Glyphs.size(), size_t(expected.size()));
  }
  EXPECT_EQ(LoadItem<TTimeAreaStream>(TAreaKind::akClock, QRect(0, 0, 64, 16), "ww")->GetAreaType(), 2);
}

// Every glyph reaches the card as drawn: in an italic font the letters of a weekday name stand 2 dots
// apart, as on the design screen (drawn as one text they were crowded: "TUES" 7 columns narrower).
TEST(AreaStream, TheCardDecodesEveryGlyphAsDrawnAndTheStaticText) {
  const struct {
    const char* name;
    const char* font;
    const char* format;
    int glyphs, div;
  } cases[] = {
      // Yellow on a dual-colour screen: both planes of every glyph count.
      {"upright", "{Tahoma,12,65535,1,0}", "yyyy-mm-dd\r\nhh:nn ww", 17, 0},
      {"italic names", "{Tahoma,12,65535,1,2}", "hh:nn\r\nwwENS", 17, 2},
      {"italic long names", "{Arial,10,65535,1,3}", "wwENL", 17, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto clock = LoadItem<TTimeAreaStream>(TAreaKind::akClock, QRect(13, 2, 120, 36), QString::fromUtf8(c.format), 2,
                                           QString::fromUtf8(c.font));
    clock->CreateStream();
    ASSERT_EQ(clock->FontDiv(), c.div);
    const cardside::TemplateContent card = CardTemplate(*clock);
    ASSERT_EQ(card.Glyphs.size(), size_t(c.glyphs));
    std::vector<QImage> glyphs;
    for (size_t i = 0; i < card.Glyphs.size(); ++i) {
      glyphs.push_back(test::DotsToImage(card.Glyphs[i]));
      const QString text = clock->CharList()[int(i)];
      const auto [top, bottom] = GlyphRows(clock->Font(), clock->CharList(), c.div);
      const QImage drawn = DrawnGlyph(clock->Font(), text, c.div);
      const QImage expected = drawn.copy(0, top, drawn.width(), bottom - top + 1);
      // Said by the lit columns too: a name drawn without its spacing is narrower.
      EXPECT_EQ(glyphs.back(), expected) << text.toStdString() << ": the card's glyph lights "
                                         << LitBounds(glyphs.back(), clBlack).width() << " columns, the design screen "
                                         << LitBounds(expected, clBlack).width();
    }
    EXPECT_GT(card.MaxHeight, 0);
    test::SaveEnlarged(glyphs, QStringLiteral("clock_glyph_table_%1.png").arg(QString::fromUtf8(c.name).replace(u' ', u'_')));
  }
  auto clock = LoadItem<TTimeAreaStream>(TAreaKind::akClock, QRect(13, 2, 120, 36),
                                         QStringLiteral("yyyy-mm-dd\r\nhh:nn ww"), 2, QStringLiteral("{Tahoma,12,65535,1,0}"));
  clock->CreateStream();
  const cardside::TemplateContent card = CardTemplate(*clock);

  // The background is the finder's drawing: the static text with the fields left blank.
  TGetKeyWord finder;
  finder.SetFont(clock->Font());
  finder.SetBitmapSize(120, 36);
  finder.SetSourceText(TAreaStream::TemplateText(clock->TimeFormat(), tkClock));
  const QImage background = test::DotsToImage(card.Background);
  EXPECT_EQ(background, finder.Bitmap());
  EXPECT_NE(LitBounds(background, clBlack), QRect());  // "20", "-", ":" are lit
  test::SaveEnlarged({background}, QStringLiteral("clock_template_background.png"));
}

TEST(AreaStream, FramesCarryTheKindAndTheCountdownDate) {
  auto clock = LoadItem<TTimeAreaStream>(TAreaKind::akClock, QRect(0, 0, 64, 16), "hh:nn");
  auto countdown = LoadItem<TBackAreaStream>(TAreaKind::akBackClock, QRect(0, 0, 64, 16), "%0.3d", 1, kRedFont,
                                             {{dockey::TargetTime, "2024-12-31"}});
  auto weather = LoadItem<TTempetureAreaStream>(TAreaKind::akWeather, QRect(0, 0, 64, 16), "TT");
  const struct {
    TAreaStream* item;
    int attribute;
    const char* tail;
  } cases[] = {{clock.get(), 2, "00 00 00 00 00"},
               {countdown.get(), 3, "18 0C 1F 00 00"},
               {weather.get(), 4, "00 00 00 00 00"}};
  for (const auto& c : cases) {
    const QByteArray frame = c.item->Memory();
    ASSERT_EQ(cardside::CheckFrame(frame), cardside::FrameCheck::Ok);
    EXPECT_EQ(ToHex(frame.left(27)),
              QStringLiteral("A5 00 00 2D 04 00 00 00 00 00 00 00 01 00 4A 05 %1 01 01 01 01 00 00 00 00 00 01")
                  .arg(c.attribute, 2, 16, QLatin1Char('0')));
    const auto piece = cardside::ReadTemplatePiece(frame);
    ASSERT_TRUE(piece.has_value());
    EXPECT_EQ(piece->Attribute, c.attribute);
    EXPECT_EQ(ToHex(piece->Tail), c.tail);
    EXPECT_EQ(piece->PackCount, c.item->PackCount());
    EXPECT_EQ(piece->Effect, 1);
    EXPECT_EQ(piece->Speed, 10);
    EXPECT_EQ(piece->BorderDirect, 2);
    EXPECT_EQ(piece->Data.size(), 1024);
  }
  countdown->SetIsBackCount(true);
  EXPECT_EQ(ToHex(countdown->Memory().mid(37, 5)), "18 0C 1F 01 00");
  countdown->Memory();
  EXPECT_FALSE(countdown->RuleData().contains(QStringLiteral("解析过程出错")));
}

TEST(AreaStream, BadTemplatesFailNamingTheArea) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/areastream.ini"));  // the Chinese texts
  auto textOf = [](const char* path) { return LangText(QString::fromUtf8(path)).section(QStringLiteral("%1"), 0, 0); };
  auto build = [](const QString& format, const QString& font, int screenType, int width) {
    return [=] {
      LoadItem<TTimeAreaStream>(TAreaKind::akClock, QRect(0, 0, width, 16), format, screenType, font)->CreateStream();
    };
  };
  const struct {
    const char* name;
    std::function<void()> build;
    QString error;
  } cases[] = {
      {"no font",
       [] {
         TTimeAreaStream item;
         item.LoadFromXML(test::BareAreaNode(ProgramNode(), QStringLiteral("时钟"), QStringLiteral("分区1"),
                                             {{dockey::DisplayFormat, "hh:nn"}}));
       },
       QStringLiteral("xml can not find the Attribute![字体]")},
      {"glyphs higher than 255 dots", build("hh", "{Tahoma,200,255,1,0}", 1, 64), textOf("提示框/字模尺寸超范围")},
      {"eighteen fields", build("hh nn ss hh nn ss hh nn ss", kRedFont, 1, 512),
       LangText(QStringLiteral("提示框/模板字段过多")).arg(18)},
      {"glyph table longer than its length field", build("ww", "{Tahoma,72,255,1,0}", 3, 64),
       textOf("提示框/字模表过长")},
      // The card would draw the last digits past the area's right edge.
      {"fields outside the area", build("hh:nn:ss", kRedFont, 1, 30), LangText(QStringLiteral("提示框/模板超出分区")).arg(4)},
  };
  for (const auto& c : cases) {
    const QString error = ErrorOf(c.build);
    EXPECT_TRUE(error.startsWith(QStringLiteral("分区“分区1”：") + c.error)) << c.name << ": " << error.toStdString();
  }
}
