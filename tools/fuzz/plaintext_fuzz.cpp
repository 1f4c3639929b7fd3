// Plain-text import: 8-bit text (in the default code page, a Chinese one or UTF-8, into a Unicode or an
// 8-bit style) and UTF-16 text load without a fault; what loads saves as UTF-16, loads and saves the
// same bytes again. The first byte picks the options, the rest is the text.
#include <QBuffer>

#include "fuzztarget.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/document/rvstartup.h"
#include "rvtestdata.h"

namespace tavrino::fuzz {
namespace {

using namespace tavrino::rv;
using tavrino::rv::test::TTestRVData;

struct TTextDocument {
  TRVStyle Style;
  TTextDocument(bool tabsAsItems) {
    Style.SpacesInTab = tabsAsItems ? 0 : 4;
    Style.TextStyles().Items(1)->Unicode = false;
  }
};

QByteArray SaveUnicode(TTestRVData& data) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  if (!data.SaveTextToStream(QString(), out, 80, false, false, true, true, 0, true))
    FuzzFailure("loaded text does not save");
  return out.data();
}

bool LoadUnicode(TTestRVData& data, const QByteArray& bytes, bool single) {
  QByteArray copy = bytes;
  QBuffer in(&copy);
  in.open(QIODevice::ReadOnly);
  return data.LoadTextFromStreamW(in, 0, 0, single);
}

// Text kept from 8-bit text may hold the characters the UTF-16 loader takes as line and paragraph
// breaks; saved again, a break is a line end.
QByteArray BreaksAsLineEnds(const QByteArray& utf16) {
  QByteArray out;
  for (qsizetype i = 0; i + 1 < utf16.size(); i += 2) {
    const char16_t c = char16_t(uint8_t(utf16[i]) | uint8_t(utf16[i + 1]) << 8);
    if (i > 0 && (c == u'\v' || c == 0x2028 || c == 0x2029))
      out.append("\r\0\n\0", 4);
    else
      out.append(utf16.constData() + i, 2);
  }
  return out;
}

void FuzzPlainText(QByteArrayView input) {
  if (input.isEmpty()) return;
  const uint8_t options = uint8_t(input[0]);
  QByteArray text = input.sliced(1).toByteArray();
  const bool tabs = options & 1, single = options & 2, unicode = options & 4;
  static constexpr TRVCodePage kCodePages[] = {0, 936, CP_UTF8, 1252};
  const TRVCodePage codePage = kCodePages[(options >> 3) & 3];
  const int styleNo = unicode ? 0 : 1;

  TTextDocument doc(tabs);
  TTestRVData data(&doc.Style);
  QBuffer in(&text);
  in.open(QIODevice::ReadOnly);
  const bool loaded = (options & 0x20) ? data.LoadTextFromStreamW(in, styleNo, 0, single)
                                       : data.LoadTextFromStream(in, styleNo, 0, single, codePage);
  // 8-bit text always loads; UTF-16 text of an odd byte count is refused.
  if (!loaded && (!(options & 0x20) || text.size() % 2 == 0)) FuzzFailure("text does not load", text);
  const QByteArray saved = SaveUnicode(data);
  // An empty document writes an empty file, which loads as the one empty paragraph an editor has.
  if (saved.isEmpty()) return;
  TTextDocument doc2(tabs);
  TTestRVData again(&doc2.Style);
  if (!LoadUnicode(again, saved, single)) FuzzFailure("saved text does not load", saved);
  const QByteArray resaved = SaveUnicode(again);
  if (resaved != BreaksAsLineEnds(saved)) FuzzFailure("saved text loads and saves other bytes", saved.toHex() + "\n----\n" + resaved.toHex());
}

std::vector<QByteArray> PlainTextSeeds(const QString&) {
  const QByteArray gbk("\xD6\xD0\xCE\xC4 text\r\n\tsecond line\n\rthird\fpage\r\n\r\n");
  const QByteArray utf8 = QString::fromUtf8("中文 text\r\n\tline\x01 two\n").toUtf8();
  QByteArray utf16("\xFF\xFE");
  for (QChar c : QString::fromUtf8("宽 text\r\n\tline\r\n\xF0\x9F\x98\x80"))
    utf16 += char(c.unicode() & 0xFF), utf16 += char(c.unicode() >> 8);
  return {char(0x0D) + gbk, char(0x17) + utf8, char(0x05) + utf8, char(0x27) + utf16, char(0x22) + utf16,
          char(0x02) + gbk};
}

const TFuzzRegistrar kPlainText{{"plaintext", FuzzPlainText, {}, PlainTextSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
