// A selection written as RTF and RVF, in the main document and in an open cell: what the selection takes is
// what is written, no paragraph break it did not take and nothing of what lies around it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QRegularExpression>
#include <functional>
#include <map>

#include "flatodt.h"
#include "rvtableedithost.h"

namespace tavrino::rv::test {
namespace {

class RVSelectionWrite : public RVTableEdit {
 protected:
  // The document "hello world", "second" (two paragraphs), in the main editor or in the open cell of a table;
  // answers the document the selection is made in.
  TRVEditRVData& Document(bool inCell) {
    if (!inCell) {
      data.AddNL("hello world", 0, 0);
      data.AddNL("second", 0, 0);
      ed.Format();
      return data;
    }
    TRVTableItemInfo* t = Insert(1, 1, false, [](TRVTableItemInfo& table) {
      SetCellText(table.GetCell(0, 0), "hello world");
      table.GetCell(0, 0)->AddNL("second", 0, 0);
    });
    TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
    EXPECT_NE(cell, nullptr);
    return cell->InplaceData();
  }
  // A document built by fill, in the main editor or in the open cell of a table; answers the document the
  // selection is made in.
  TRVEditRVData& Document(bool inCell, const std::function<void(TCustomRVData&)>& fill) {
    if (!inCell) {
      fill(data);
      ed.Format();
      return data;
    }
    TRVTableItemInfo* t = Insert(1, 1, false, [&](TRVTableItemInfo& table) {
      table.GetCell(0, 0)->Clear();
      fill(*table.GetCell(0, 0));
    });
    TRVTableInplaceEdit* cell = OpenCell(t, 0, 0);
    EXPECT_NE(cell, nullptr);
    return cell->InplaceData();
  }
  // The selection's RVF read into an editor of its own, as "text#style" items, "|" before a paragraph and "+"
  // before an item continuing a line, "<n>" for other items.
  QString SelectionReadBack() {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(ed.SaveRVFToStream(b, true));
    TEditor back;
    AddNumberedList(*back.StyleSheet);
    QByteArray bytes = b.data();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    EXPECT_TRUE(back.LoadRVFFromStream(in));
    QString s;
    for (int i = 0; i < back.ItemCount(); ++i) {
      const TCustomRVItemInfo* item = back.RVData->GetItem(i);
      if (i > 0) s += item->SameAsPrev() ? u'+' : u'|';
      if (item->StyleNo < 0) {
        s += QStringLiteral("<%1>").arg(item->StyleNo);
        continue;
      }
      s += back.RVData->GetItemTextW(i);
      if (item->StyleNo != 0) s += QStringLiteral("#%1").arg(item->StyleNo);
    }
    return s;
  }
  QByteArray SelectionRTF(bool selectionOnly = true) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(ed.SaveRTFToStream(b, selectionOnly));
    return b.data();
  }
  // The main document part of the selection's DOCX.
  QByteArray SelectionDocXDocument() {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(ed.SaveDocXToStream(b, true));
    std::vector<tavrino::test::ZipMember> members;
    QString error;
    EXPECT_TRUE(tavrino::test::ReadZip(b.data(), members, error)) << error.toStdString();
    for (const auto& m : members)
      if (m.Name == "word/document.xml") return m.Data;
    return {};
  }
};

TEST_F(RVSelectionWrite, RTFClosesTheLastParagraphOnlyWhenTheSelectionTakesItsEnd) {
  struct Case {
    const char* name;
    int startItem, startOffs, endItem, endOffs;
    bool closes;
    const char* has;
    const char* lacks;
  };
  const Case cases[] = {
      {"a word inside a paragraph", 0, 1, 0, 6, false, "hello", "world"},
      {"to the paragraph's end", 0, 7, 0, 12, true, "world", "second"},
      {"into the next paragraph", 0, 7, 1, 4, false, "sec", "hello"},
      {"to the document's end", 0, 7, 1, 7, true, "second", "hello"},
      {"to the start of the next paragraph", 0, 1, 1, 1, true, "hello world", "sec"},
  };
  for (const bool inCell : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inCell ? " in a cell" : " at the top level"));
      data.Clear();
      TRVEditRVData& doc = Document(inCell);
      doc.SetSelectionBounds(c.startItem, c.startOffs, c.endItem, c.endOffs);
      const QByteArray rtf = SelectionRTF();
      EXPECT_TRUE(rtf.contains(c.has)) << rtf.constData();
      EXPECT_FALSE(rtf.contains(c.lacks)) << rtf.constData();
      EXPECT_TRUE(rtf.endsWith("}")) << rtf.constData();
      EXPECT_EQ(rtf.endsWith("\\par}"), c.closes) << rtf.constData();
      data.DestroyInplaceEditor();
      Settle();
    }
}

// RVF of a selection, read back: a selection starting inside a list paragraph keeps the marker, the next text
// continuing its line; one starting after a tab at its line's end begins with an empty text in the tab's
// style, and one ending before a tab at its line's start ends with an empty line in that style. In a cell
// being edited, the cell's selection is what is written.
TEST_F(RVSelectionWrite, RVFKeepsTheMarkerAndTheStylesAtTheSelectionsEdges) {
  AddNumberedList(*ed.StyleSheet);
  struct Case {
    const char* name;
    std::function<void(TCustomRVData&)> fill;
    int startItem, startOffs, endItem, endOffs;
    const char* expected;
  };
  const Case cases[] = {
      {"plain paragraphs",
       [](TCustomRVData& d) {
         d.AddNL("hello world", 0, 0);
         d.AddNL("second", 0, 0);
       },
       0, 7, 1, 4, "world|sec"},
      {"from inside a list paragraph",
       [](TCustomRVData& d) {
         d.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
         d.AddNL("hello world", 0, -1);
         d.AddNL("second", 0, 0);
       },
       1, 7, 2, 4, "<-11>+world|sec"},
      {"from after a tab ending its line",
       [](TCustomRVData& d) {
         d.AddNL("ab", 0, 0);
         d.AddTab(1, -1);
         d.AddNL("second", 0, 0);
       },
       1, 1, 2, 4, "#1|sec"},
      {"to before a tab starting its line",
       [](TCustomRVData& d) {
         d.AddNL("first", 0, 0);
         d.AddTab(1, 0);
         d.AddNL("x", 0, -1);
       },
       0, 1, 1, 0, "first|#1"},
  };
  for (const bool inCell : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inCell ? " in a cell" : " at the top level"));
      data.Clear();
      TRVEditRVData& doc = Document(inCell, c.fill);
      doc.SetSelectionBounds(c.startItem, c.startOffs, c.endItem, c.endOffs);
      EXPECT_EQ(SelectionReadBack(), QString::fromUtf8(c.expected));
      data.DestroyInplaceEditor();
      Settle();
    }
}


// The list override a paragraph of the RTF follows, and where that override starts ("base" for the list's own,
// "undefined" when the table has no such override).
QString OverrideStartOf(const QString& rtf, const QString& text) {
  const qsizetype ls = rtf.lastIndexOf(QStringLiteral("\\ls"), rtf.indexOf(text));
  if (ls < 0) return QStringLiteral("none");
  const int no = QRegularExpression(QStringLiteral("^\\\\ls(\\d+)")).match(rtf.mid(ls)).captured(1).toInt();
  const QRegularExpressionMatch entry =
      QRegularExpression(QStringLiteral("\\{\\\\listoverride\\\\listid\\d+([^\\r\\n]*)\\\\ls%1\\}").arg(no))
          .match(rtf);
  if (!entry.hasMatch()) return QStringLiteral("undefined");
  const QRegularExpressionMatch start = QRegularExpression(QStringLiteral("levelstartat(\\d+)")).match(entry.captured(1));
  return start.hasMatch() ? start.captured(1) : QStringLiteral("base");
}

// A selection taken after a list restart it leaves out: each restart it holds follows its own override, not
// the one of the restart before the selection, in the main editor and in an open cell.
TEST_F(RVSelectionWrite, RTFOfASelectionKeepsEachRestartsOwnStart) {
  AddNumberedList(*ed.StyleSheet);
  const auto fill = [](TCustomRVData& d) {
    d.SetListMarkerInfo(-1, 0, 0, 5, 0, true);
    d.AddNL("one", 0, -1);
    d.SetListMarkerInfo(-1, 0, 0, 10, 0, true);
    d.AddNL("two", 0, -1);
    d.SetListMarkerInfo(-1, 0, 0, 20, 0, true);
    d.AddNL("three", 0, -1);
  };
  const struct {
    const char* name;
    int startItem, startOffs;
  } cases[] = {{"from the marker", 2, 0}, {"from inside the paragraph", 3, 1}, {"from after the marker", 2, 1}};
  for (const bool inCell : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inCell ? " in a cell" : " at the top level"));
      data.Clear();
      TRVEditRVData& doc = Document(inCell, fill);
      const QString whole = QString::fromLatin1(SelectionRTF(false));
      EXPECT_EQ(OverrideStartOf(whole, "one"), "5");
      EXPECT_EQ(OverrideStartOf(whole, "two"), "10");
      doc.SetSelectionBounds(c.startItem, c.startOffs, 5, 6);
      const QString rtf = QString::fromLatin1(SelectionRTF());
      EXPECT_FALSE(rtf.contains("one"));
      if (c.startOffs == 0 || c.startItem == 3) {
        EXPECT_EQ(OverrideStartOf(rtf, "wo"), "10") << rtf.toStdString();
      }
      EXPECT_EQ(OverrideStartOf(rtf, "three"), "20") << rtf.toStdString();
      data.DestroyInplaceEditor();
      Settle();
    }
}

// DOCX of a selection takes what RTF takes: in a cell being edited, the cell's selected text.
TEST_F(RVSelectionWrite, DocXOfASelectionInACellHoldsTheSelectedText) {
  for (const bool inCell : {false, true}) {
    SCOPED_TRACE(inCell ? "in a cell" : "at the top level");
    data.Clear();
    TRVEditRVData& doc = Document(inCell);
    doc.SetSelectionBounds(0, 7, 0, 12);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(ed.SaveDocXToStream(b, true));
    std::vector<tavrino::test::ZipMember> members;
    QString error;
    ASSERT_TRUE(tavrino::test::ReadZip(b.data(), members, error)) << error.toStdString();
    QByteArray document;
    for (const auto& m : members)
      if (m.Name == "word/document.xml") document = m.Data;
    EXPECT_TRUE(document.contains(">world<")) << document.constData();
    EXPECT_FALSE(document.contains("hello")) << document.constData();
    EXPECT_FALSE(document.contains("<w:tbl>")) << document.constData();
    data.DestroyInplaceEditor();
    Settle();
  }
}

// The list marker of the paragraph a DOCX selection starts in numbers that paragraph only: a selection that
// starts at the very end of a list paragraph does not write it, and the paragraph after it is no list item.
TEST_F(RVSelectionWrite, DocXNumbersOnlyTheListParagraphTheSelectionStartsIn) {
  AddNumberedList(*ed.StyleSheet);
  struct Case {
    const char* name;
    bool tableBetween;
    int startItem, startOffs, endItem, endOffs;
    int numbered;  // paragraphs with numbering
    const char* text;
  };
  const Case cases[] = {
      {"from inside the list paragraph", false, 1, 7, 2, 4, 1, "world"},
      {"from the list paragraph's end", false, 1, 12, 2, 4, 0, "sec"},
      {"from the list paragraph's end over a table", true, 1, 12, 3, 4, 0, "sec"},
  };
  for (const bool inCell : {false, true})
    for (const Case& c : cases) {
      if (inCell && c.tableBetween) continue;
      SCOPED_TRACE(std::string(c.name) + (inCell ? " in a cell" : " at the top level"));
      data.Clear();
      TRVEditRVData& doc = Document(inCell, [&](TCustomRVData& d) {
        d.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
        d.AddNL("hello world", 0, -1);
        if (c.tableBetween) {
          auto table = std::make_unique<TRVTableItemInfo>(1, 1, &d);
          SetCellText(table->GetCell(0, 0), "cell");
          d.AddItem(QString(), std::move(table));
        }
        d.AddNL("second", 0, 0);
      });
      doc.SetSelectionBounds(c.startItem, c.startOffs, c.endItem, c.endOffs);
      const QByteArray document = SelectionDocXDocument();
      EXPECT_EQ(document.count("<w:numPr>"), c.numbered) << document.constData();
      EXPECT_TRUE(document.contains(">" + QByteArray(c.text) + "<")) << document.constData();
      data.DestroyInplaceEditor();
      Settle();
    }
}

// A DOCX selection holding a list paragraph that restarts its numbering names the instance that starts where
// that paragraph does, also when other restarting paragraphs come before it: in the main editor and in an open
// cell, whose paragraphs the editor of the cell holds.
TEST_F(RVSelectionWrite, DocXOfASelectionKeepsEachRestartsOwnStartInACellToo) {
  AddNumberedList(*ed.StyleSheet);
  for (const bool inCell : {false, true}) {
    SCOPED_TRACE(inCell ? "in a cell" : "at the top level");
    data.Clear();
    TRVEditRVData& doc = Document(inCell, [](TCustomRVData& d) {
      d.SetListMarkerInfo(-1, 0, 0, 5, 0, true);
      d.AddNL("five", 0, -1);
      d.SetListMarkerInfo(-1, 0, 0, 9, 0, true);
      d.AddNL("nine", 0, -1);
    });
    doc.SetSelectionBounds(3, 1, 3, 5);
    const QByteArray document = SelectionDocXDocument();
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(ed.SaveDocXToStream(b, true));
    std::vector<tavrino::test::ZipMember> members;
    QString error;
    ASSERT_TRUE(tavrino::test::ReadZip(b.data(), members, error));
    QByteArray numbering;
    for (const auto& m : members)
      if (m.Name == "word/numbering.xml") numbering = m.Data;
    static const QRegularExpression kNum(
        QStringLiteral(R"re(<w:num w:numId="(\d+)">(?:(?!</w:num>).)*<w:startOverride w:val="(\d+)"/>)re"));
    std::map<int, int> docxStarts;
    for (const QRegularExpressionMatch& m : kNum.globalMatch(QString::fromUtf8(numbering)))
      docxStarts[m.captured(1).toInt()] = m.captured(2).toInt();
    static const QRegularExpression kNumId(QStringLiteral(R"re(<w:numId w:val="(\d+)"/>)re"));
    const QRegularExpressionMatch numId = kNumId.match(QString::fromUtf8(document));
    ASSERT_TRUE(numId.hasMatch()) << document.constData();
    EXPECT_EQ(docxStarts[numId.captured(1).toInt()], 9) << numbering.constData() << document.constData();
    data.DestroyInplaceEditor();
    Settle();
  }
}

}  // namespace
}  // namespace tavrino::rv::test
