#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/gbk.h"

using namespace tavrino;

namespace {

QByteArray Utf16(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray Convert(const char* to, const char* from, QByteArrayView in, int unitSize, QByteArrayView bad) {
  QByteArray out;
  EXPECT_TRUE(IconvConvert(to, from, in, unitSize, bad, out)) << to << " from " << from;
  return out;
}

struct TConversion {
  const char* To;
  const char* From;
  QByteArray In;
  int UnitSize;
  QByteArray Expected;
};

// Each direction of several code pages, with text each cannot hold or read and a stateful encoding whose
// shift sequences must open and close every conversion.
std::vector<TConversion> Conversions() {
  return {
      {"GBK", "UTF-16LE", Utf16(QStringLiteral("显示屏 LED")), 2, QByteArray("\xcf\xd4\xca\xbe\xc6\xc1 LED")},
      {"UTF-16LE", "GBK", QByteArray("\xcf\xd4\xca\xbe\xff!"), 1, Utf16(QStringLiteral("显示?!"))},
      {"CP1252", "UTF-16LE", Utf16(QStringLiteral("café €显")), 2, QByteArray("caf\xe9 \x80?")},
      {"UTF-16LE", "CP1252", QByteArray("caf\xe9 \x80\x81"), 1, Utf16(QStringLiteral("café €?"))},
      {"BIG5", "UTF-16LE", Utf16(QStringLiteral("中文")), 2, QByteArray("\xa4\xa4\xa4\xe5")},
      {"ISO-2022-JP", "UTF-16LE", Utf16(QStringLiteral("日本a")), 2, QByteArray("\x1b$BF|K\\\x1b(Ba")},
      {"UTF-16LE", "ISO-2022-JP", QByteArray("\x1b$BF|K\\\x1b(Ba"), 1, Utf16(QStringLiteral("日本a"))},
      {"UTF-16LE", "MAC-CYRILLIC", QByteArray("\x80\x81"), 1, Utf16(QStringLiteral("АБ"))},
  };
}

}  // namespace

TEST(IconvConvert, KeptConvertersStartEveryConversionAfresh) {
  // Text that ends shifted, or cut off inside a shifted character, must not leave the next conversion
  // reading shifted bytes.
  const QByteArray q16 = Utf16(QStringLiteral("?"));
  for (const char* shifted : {"\x1b$BF|", "\x1b$BF|K"}) {
    EXPECT_EQ(Convert("UTF-16LE", "ISO-2022-JP", QByteArray(shifted), 1, q16).left(2), Utf16(QStringLiteral("日")));
    EXPECT_EQ(Convert("UTF-16LE", "ISO-2022-JP", QByteArray("F|"), 1, q16), Utf16(QStringLiteral("F|")));
  }
  // Output far longer than the input still comes whole, appended to what the buffer held.
  QByteArray out("head");
  const QByteArray long16 = Utf16(QString(5000, QChar(0x4E2D)));
  ASSERT_TRUE(IconvConvert("UTF-8", "UTF-16LE", long16, 2, "?", out));
  EXPECT_EQ(out, "head" + QString(5000, QChar(0x4E2D)).toUtf8());
  // An encoding iconv does not know is refused every time, and an empty input converts to nothing.
  for (int i = 0; i < 2; ++i) {
    QByteArray none;
    EXPECT_FALSE(IconvConvert("UTF-16LE", "NO-SUCH-CODE-PAGE", "abc", 1, "?", none));
    EXPECT_TRUE(IconvConvert("UTF-16LE", "CP1252", {}, 1, "?", none));
    EXPECT_TRUE(none.isEmpty());
  }
}

TEST(IconvConvert, ConvertersSharedByThreadsGiveTheSameBytes) {
  const std::vector<TConversion> conversions = Conversions();
  for (const TConversion& c : conversions)
    EXPECT_EQ(Convert(c.To, c.From, c.In, c.UnitSize, c.UnitSize == 1 ? Utf16(QStringLiteral("?")) : "?").toHex(),
              c.Expected.toHex())
        << c.To << " from " << c.From;
  // Every thread goes through the code pages in its own order, so that each converter is met by several
  // threads at once and right after other code pages.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        const TConversion& c = conversions[size_t(i * (t + 1) + t) % conversions.size()];
        QByteArray out;
        IconvConvert(c.To, c.From, c.In, c.UnitSize, c.UnitSize == 1 ? Utf16(QStringLiteral("?")) : "?", out);
        if (out != c.Expected) ++wrong;
        if (FromAnsi(ToAnsi(QStringLiteral("显示屏 %1").arg(i))) != QStringLiteral("显示屏 %1").arg(i)) ++wrong;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}
