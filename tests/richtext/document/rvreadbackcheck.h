#pragma once
// What the LibreOffice read-back tests compare: a document's paragraphs and runs against LibreOffice's.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

#include "flatodt.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvitem.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv::test {

// The document's paragraphs as text, the way LibreOffice shows them (list markers are its own).
inline QStringList DocumentParagraphs(TCustomRVData& data) {
  QStringList paragraphs;
  for (int i = 0; i < data.ItemCount(); ++i) {
    if (data.IsParaStart(i)) paragraphs << QString();
    const TCustomRVItemInfo* item = data.GetItem(i);
    if (item->StyleNo >= 0) paragraphs.last() += data.GetItemTextW(i);
    if (item->StyleNo == rvsTab) paragraphs.last() += u'\t';
  }
  return paragraphs;
}

inline QStringList OdtParagraphs(const tavrino::test::FlatOdt& odt) {
  QStringList paragraphs;
  for (const tavrino::test::FlatOdt::Para& p : odt.Paragraphs) paragraphs << p.Text();
  return paragraphs;
}

// Text style n of the style sheet (added as needed), plain apart from what is given.
inline TFontInfo& SetFont(TRVStyle& style, int n, const QString& name, int size, TColor color,
                          TFontStyles fontStyle) {
  while (style.TextStyles().Count() <= n) style.TextStyles().Add();
  TFontInfo& f = *style.TextStyles().Items(n);
  f.FontName = name;
  f.Size = size;
  f.Color = color;
  f.Style = fontStyle;
  f.BackColor = clNone;
  f.Charset = DEFAULT_CHARSET;
  f.SubSuperScriptType = rvsssNormal;
  return f;
}

// Documents that higher layers (the tables) add to the read-back runs of the RTF and DOCX writers and to
// the HTML readers' pages: Build fills a document over its style sheet, Check looks at what LibreOffice
// made of it.
struct TReadBackDocument {
  std::function<void(TCustomRVData& data, TRVStyle& style)> Build;
  std::function<void(const tavrino::test::FlatOdt& odt)> Check;
};
inline std::map<QString, TReadBackDocument>& RegisteredReadBackDocuments() {
  static std::map<QString, TReadBackDocument> documents;
  return documents;
}

// "#rrggbb" as ODF writes colours.
inline QString Hex(TColor color) {
  return QStringLiteral("#%1%2%3")
      .arg(color & 0xFF, 2, 16, QChar(u'0'))
      .arg((color >> 8) & 0xFF, 2, 16, QChar(u'0'))
      .arg((color >> 16) & 0xFF, 2, 16, QChar(u'0'));
}

// The run of LibreOffice's paragraph that holds the character at offset; null when none does.
inline const tavrino::test::FlatOdt::Run* RunAt(const tavrino::test::FlatOdt::Para& para, int offset) {
  int position = 0;
  for (const tavrino::test::FlatOdt::Run& r : para.Runs) {
    if (offset >= position && offset < position + r.Text.size()) return &r;
    position += static_cast<int>(r.Text.size());
  }
  return nullptr;
}

// The "lists" document read back: a numbered list of two levels, then a bulleted one, between plain
// paragraphs.
inline void ExpectTheListFixture(const tavrino::test::FlatOdt& odt) {
  const QStringList expected = {"before", "one", "one.one", "two", "bullet", "bullet two", "after"};
  ASSERT_EQ(OdtParagraphs(odt), expected);
  const struct {
    int level;
    const char* kind;
  } lists[] = {{-1, ""}, {0, "number"}, {1, "number"}, {0, "number"}, {0, "bullet"}, {0, "bullet"}, {-1, ""}};
  for (size_t i = 0; i < odt.Paragraphs.size(); ++i) {
    const tavrino::test::FlatOdt::Para& p = odt.Paragraphs[i];
    SCOPED_TRACE(p.Text().toStdString());
    EXPECT_EQ(p.ListLevel, lists[i].level);
    if (p.ListLevel >= 0) {
      EXPECT_EQ(odt.ListLevelKind(p.ListStyle, p.ListLevel), QLatin1String(lists[i].kind));
    }
  }
}

}  // namespace tavrino::rv::test
