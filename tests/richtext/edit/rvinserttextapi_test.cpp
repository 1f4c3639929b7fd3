/*
 * Checks the editor's public calls that insert text, from strings and from files in several
 * encodings. The fixture starts each test with "abcdef" and the caret between c and d, and keeps
 * that state in before. TextAfter then undoes and redoes the last insertion against it, which
 * leaves the insertion in place, so a test that goes on has to undo once more and set the caret
 * again. Read-only editors and missing files are checked for leaving the document untouched.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <utility>

#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

class RVInsertTextApi : public ::testing::Test {
 protected:
  void SetUp() override {
    data.AddNL("abcdef", 0, 0);
    ed.Format();
    ed.Caret(0, 4);
    before = ed.SaveRVF();
  }
  QString File(const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a string. The file is closed, and so written out, when f goes out of scope.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // The first item's text after an insertion, checked to undo byte for byte in one step and redo.
  QString TextAfter() {
    const QString text = ed.Dump().section(QLatin1Char('|'), 0, 0);
    const QByteArray after = ed.SaveRVF();
    // One Undo has to restore the whole start state, so an insertion recorded as two steps fails
    // here.
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), before);
    ed.Redo();
    EXPECT_EQ(ed.SaveRVF(), after);
    return text;
  }

  QTemporaryDir dir;
  TEditor ed;
  TRVEditRVData& data = ed.Data();
  QByteArray before;
};

TEST_F(RVInsertTextApi, TextGoesInAsOneStepWithTheCaretWhereAsked) {
  ed.InsertTextW(QStringLiteral("XY"), true);
  EXPECT_EQ(ed.OffsetInCurItem(), 4);
  EXPECT_EQ(TextAfter(), QStringLiteral("abcXYdef"));
  ed.Undo();
  ed.Caret(0, 4);
  ed.InsertTextA("Z");
  EXPECT_EQ(ed.OffsetInCurItem(), 5);
  EXPECT_EQ(TextAfter(), QStringLiteral("abcZdef"));
}

TEST_F(RVInsertTextApi, FilesByTheirEncoding) {
  // UTF-16 text for PQ without a byte-order mark; the zero bytes are all that tells it from 8-bit
  // text. The length is given so that the literal is not cut at the first of them.
  const QByteArray zeroInside = QByteArray("P\0Q\0", 4);
  struct Case {
    const char* name;
    QByteArray bytes;
    const char16_t* expected;
  } cases[] = {
      {"utf8bom.txt", QByteArray("\xEF\xBB\xBF\xE6\x98\xBE", 6), u"abc显def"},
      {"utf16bom.txt", QByteArray("\xFF\xFE\x3E\x66", 4), u"abc显def"},
      {"zerobyte.txt", zeroInside, u"abcPQdef"},
      {"gbk.txt", QByteArray("\xCF\xD4", 2), u"abc显def"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ed.Caret(0, 4);
    ASSERT_TRUE(ed.InsertTextFileAutoEncoding(File(c.name, c.bytes)));
    EXPECT_EQ(TextAfter(), QString::fromUtf16(c.expected));
    ed.Undo();
  }
  ed.Caret(0, 4);
  ASSERT_TRUE(ed.InsertOEMTextFromFile(File("oem.txt", QByteArray("\xCF\xD4", 2))));
  EXPECT_EQ(TextAfter(), QStringLiteral("abc显def"));
  ed.Undo();
  const QString missing = dir.filePath(QStringLiteral("missing.txt"));
  EXPECT_FALSE(ed.InsertTextFromFile(missing, 0));
  EXPECT_FALSE(ed.InsertTextFromFileW(missing));
  EXPECT_FALSE(ed.InsertTextFromFileUTF8(missing));
  EXPECT_FALSE(ed.InsertTextFileAutoEncoding(missing));
  EXPECT_EQ(ed.SaveRVF(), before);
}

TEST_F(RVInsertTextApi, ARefusedChangeInsertsNothingButIsNoReadingFailure) {
  ed.SetReadOnly(true);
  ed.InsertText(QStringLiteral("no"));
  // The result tells whether the file could be read, not whether the text went in, so a readable
  // file gives true in a read-only editor.
  EXPECT_TRUE(ed.InsertTextFromFile(File("a.txt", "text"), 0));
  EXPECT_EQ(ed.SaveRVF(), before);
}

// A text file that cannot be read answers False and leaves the document as it was: the selection it would have
// replaced stays, with no undo step, the redo steps and no change notice, as for the other files and documents.
TEST_F(RVInsertTextApi, AFileThatCannotBeReadLeavesTheSelectionAlone) {
  const QString missing = dir.filePath(QStringLiteral("missing.txt"));
  const std::pair<const char*, std::function<bool()>> inserts[] = {
      {"8-bit", [&] { return ed.InsertTextFromFile(missing, 0); }},
      {"OEM", [&] { return ed.InsertOEMTextFromFile(missing); }},
      {"UTF-16", [&] { return ed.InsertTextFromFileW(missing); }},
      {"UTF-8", [&] { return ed.InsertTextFromFileUTF8(missing); }},
      {"by encoding", [&] { return ed.InsertTextFileAutoEncoding(missing); }},
      {"RVF", [&] { return ed.InsertRVFFromFileEd(missing); }},
      {"RTF", [&] { return ed.InsertRTFFromFileEd(missing); }},
  };
  // Typing and undoing leaves one redo step. An insertion that began a change before finding the
  // file missing would lose it, and the loop checks it after every call.
  QTest::keyClicks(&ed, "x");
  ed.Undo();
  ASSERT_EQ(ed.RedoAction(), rvutTyping);
  int changes = 0;
  ed.OnChange = [&](TCustomDaruZadeEdit*) { ++changes; };
  // Reset after the typing and undo above, so that the flag and the counter show only what the
  // failed insertions do.
  ed.Modified = false;
  for (const auto& [name, insert] : inserts) {
    SCOPED_TRACE(name);
    ed.Select(0, 2, 0, 5);
    EXPECT_FALSE(insert());
    EXPECT_EQ(ed.SaveRVF(), before) << ed.Dump().toStdString();
    EXPECT_TRUE(ed.Data().UndoList->Empty());
    EXPECT_EQ(ed.RedoAction(), rvutTyping);
    EXPECT_FALSE(ed.Modified);
    EXPECT_EQ(changes, 0);
  }
}

}  // namespace
}  // namespace tavrino::rv::test
