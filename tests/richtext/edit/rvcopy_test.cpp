// Copying the selection to the clipboard: the component's block, 8-bit and Unicode text, the picture and
// RTF, in their order and as the options choose; the copy keys; RTF that LibreOffice reads back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <functional>

#include "../viewer/rvviewerhost.h"
#include "flatodt.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvstrings.h"
#include "richtext/format/rvfwriter.h"
#include "rvedithost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

const QString kRVF = QString::fromLatin1(RVFMimeType);
const QString kAnsi = QString::fromLatin1(RVAnsiTextMimeType);
// Qt lists picture data set through QMimeData::setImageData under this name, so it turns up in
// Formats() beside the component's own names.
const QString kImage = QStringLiteral("application/x-qt-image");

// Asked for afresh at each call: a copy puts a new QMimeData object on the clipboard, and a
// pointer kept from before it may already be deleted.
const QMimeData* Clip() { return QGuiApplication::clipboard()->mimeData(); }
// The names come in the order in which they were put on the clipboard, so comparing whole lists
// checks the order as well as the set.
QStringList Formats() { return Clip() ? Clip()->formats() : QStringList(); }

// The editor and a document of three items: "ab" is item 0, "cd中" item 1, the picture item 2.
// Offsets in text count from 1, so 1 is before the first character and 3 is after the second; a
// picture has 0 before it and 1 after it.
class RVCopy : public ::testing::Test {
 protected:
  // Known text on the clipboard lets a copy that writes nothing be told from one that writes:
  // Formats() is then still just text/plain and the text still "before".
  void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }
  // "ab" plain, "cd" bold, then a picture in a paragraph of its own.
  void Build() {
    ed.Text(1)->Style = fsBold;
    data.AddNL("ab", 0, 0);
    // The last argument -1 continues the paragraph where 0 starts a new one. 中 lies outside Latin
    // text, so the 8-bit and the Unicode text cannot be mistaken for each other.
    data.AddNL(QStringLiteral(u"cd中"), 1, -1);
    data.AddPictureEx("p", Picture(8, 6), 0, rvvaBaseline);
    ed.Format();
  }
  TEditor ed;
  // A reference into the editor, so it has to be declared after it.
  TRVEditRVData& data = ed.Data();
};

TEST_F(RVCopy, TheBlockIsTheLengthThenTheRVFOfTheSelectionWhichLoadsBackAsTheSelectedItems) {
  Build();
  // From after "a" to after "cd": "b" in style 0 and "cd" in style 1, with 中 and the picture left
  // out.
  ed.Select(0, 2, 1, 3);
  ed.Copy();
  const QByteArray block = Clip()->data(kRVF);
  ASSERT_GE(block.size(), 4);
  // Little-endian: the bytes 2C 01 00 00 give 300. The casts to uint8_t keep a byte of 0x80 or
  // more from being sign-extended, and the top byte is widened to uint32_t because shifting it by
  // 24 as an int could overflow.
  const uint32_t count = uint8_t(block[0]) | uint8_t(block[1]) << 8 | uint8_t(block[2]) << 16 |
                         uint32_t(uint8_t(block[3])) << 24;
  // The length leaves out its own four bytes.
  EXPECT_EQ(count, uint32_t(block.size() - 4));
  QByteArray rvf;
  QBuffer stream(&rvf);
  stream.open(QIODevice::WriteOnly);
  // Writes the same selection straight to a stream. Copy() has to leave the selection in place, or
  // the two byte arrays would differ.
  ASSERT_TRUE(rv::SaveRVFToStream(data, stream, true, ed.GetEffectiveColor(), ed.Background.get(), nullptr, true));
  EXPECT_EQ(block.mid(4), rvf);

  TEditor other(4, 3);
  // Bold as in the source editor, so both documents agree on what style 1 is when the loaded items
  // are checked by style number.
  other.Text(1)->Style = fsBold;
  QBuffer in;
  in.setData(block.mid(4));
  in.open(QIODevice::ReadOnly);
  ASSERT_TRUE(other.LoadRVFFromStream(in));
  ASSERT_EQ(other.ItemCount(), 2) << other.Dump().toStdString();
  EXPECT_EQ(other.GetItemText(0), "b");
  EXPECT_EQ(other.GetItemStyle(0), 0);
  EXPECT_EQ(other.GetItemText(1), "cd");
  EXPECT_EQ(other.GetItemStyle(1), 1);
}

TEST_F(RVCopy, CopyWritesEveryFormatInItsOrderAfterTheApplicationsOwn) {
  Build();
  // The handler stays set for both copies below, which is why its format leads both lists.
  ed.OnCopy = [](TCustomDaruZade*, QMimeData& mime) { mime.setData("application/x-app", "app"); };
  // From before the picture to after it: the picture alone.
  ed.Select(2, 0, 2, 1);
  ed.Copy();
  // Copy() offers the text formats even when only a picture is selected; CopyDef() in the next
  // test gives no text in that case.
  EXPECT_EQ(Formats(), QStringList({"application/x-app", kRVF, kAnsi, kImage, "text/plain", "text/rtf"}));
  EXPECT_EQ(qvariant_cast<QImage>(Clip()->imageData()).size(), QSize(8, 6));

  // Text: no picture, and the text in both encodings without terminators.
  ed.Select(0, 1, 1, 4);
  ed.Copy();
  EXPECT_EQ(Formats(), QStringList({"application/x-app", kRVF, kAnsi, "text/plain", "text/rtf"}));
  EXPECT_EQ(Clip()->text(), QStringLiteral(u"abcd中"));
  // 中 takes two bytes in code page 936, so "abcd中" is six bytes; a terminator would make it longer
  // and fail the comparison.
  EXPECT_EQ(Clip()->data(kAnsi), UnicodeToCodePage(936, QStringLiteral(u"abcd中")));
  EXPECT_TRUE(Clip()->data("text/rtf").startsWith("{\\rtf1"));
}

// Each row replaces the editor's options, selects text or the picture, and compares both the
// return value of CopyDef() and the whole list of formats left on the clipboard.
TEST_F(RVCopy, CopyDefWritesWhatTheOptionsAsk) {
  struct Row {
    const char* Name;
    TRVOptions Options;
    bool Picture;
    bool Result;
    // What the clipboard holds afterwards. In the rows with a false result it is the untouched
    // "before" text, hence text/plain.
    QStringList Formats;
  };
  // A row replaces the whole option set, so the option that allows selecting has to be carried in
  // each of them.
  const TRVOptions base = rvoAllowSelection;
  const Row rows[] = {
      {"TextAndUnicodeGiveOnlyUnicode", base | rvoAutoCopyText | rvoAutoCopyUnicodeText, false, true, {"text/plain"}},
      // The system's conversion offers the 8-bit text as Unicode text too.
      {"TextAloneGives8BitAndItsUnicodeConversion", base | rvoAutoCopyText, false, true, {kAnsi, "text/plain"}},
      {"RVFAndRTF", base | rvoAutoCopyRVF | rvoAutoCopyRTF, false, true, {kRVF, "text/rtf"}},
      {"APictureGivesNoText", base | rvoAutoCopyText | rvoAutoCopyUnicodeText | rvoAutoCopyRVF, true, true, {kRVF}},
      {"APictureWithImage", base | rvoAutoCopyText | rvoAutoCopyImage, true, true, {kImage}},
      {"APictureWithOnlyTextOptionsCopiesNothing", base | rvoAutoCopyText, true, false, {"text/plain"}},
      {"NoOptions", base, false, false, {"text/plain"}},
  };
  Build();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Put back for each row, or a row that copies nothing would show the formats of the row before
    // it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ed.Options = row.Options;
    if (row.Picture)
      ed.Select(2, 0, 2, 1);
    else
      ed.Select(0, 1, 1, 3);
    EXPECT_EQ(ed.CopyDef(), row.Result);
    EXPECT_EQ(Formats(), row.Formats);
  }
}

// The application's editing panel copies 8-bit text and no Unicode text: a program (or a line edit) that reads
// plain text still gets the selection, as the system converts 8-bit clipboard text for its readers.
TEST_F(RVCopy, TextCopiedOnlyIn8BitIsReadAsTextToo) {
  Build();
  ed.Select(0, 1, 1, 4);
  // The options are left as the test editor has them, unlike in the table above.
  ed.CopyDef();
  EXPECT_EQ(Clip()->data(kAnsi), UnicodeToCodePage(936, QStringLiteral(u"abcd中")));
  EXPECT_EQ(Clip()->text(), QStringLiteral(u"abcd中"));
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  QTest::keyClick(&ed, Qt::Key_X, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(Clip()->text(), QStringLiteral(u"abcd中")) << "a cut";
  // Clears away what the cut left, so the last check can pass only through CopyTextA().
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  // Brings the cut text back; the selection of "b" in item 0 on the next line relies on it.
  ed.Undo();
  ed.Select(0, 2, 0, 3);
  ed.CopyTextA();
  EXPECT_EQ(Clip()->text(), "b");
}

TEST_F(RVCopy, AnEmptySelectionLeavesTheClipboardAsItWas) {
  Build();
  ed.Caret(0, 2);
  ed.Copy();
  // True although nothing was written: an empty selection does not count as a failure, while a
  // selection that the options give no format for returns false.
  EXPECT_TRUE(ed.CopyDef());
  ed.CopyRVF();
  ed.CopyRTF();
  ed.CopyText();
  ed.CopyTextA();
  ed.CopyImage();
  EXPECT_EQ(Clip()->text(), "before");
  EXPECT_EQ(Formats(), QStringList({"text/plain"}));
}

// One selection serves all five calls. Each call replaces the clipboard's whole content, so no
// format of an earlier call may show up in a later list.
TEST_F(RVCopy, SingleFormatOperationsWriteOneFormat) {
  Build();
  ed.Select(0, 1, 1, 3);
  ed.CopyRVF();
  EXPECT_EQ(Formats(), QStringList({kRVF}));
  ed.CopyRTF();
  EXPECT_EQ(Formats(), QStringList({"text/rtf"}));
  ed.CopyTextA();
  EXPECT_EQ(Formats(), QStringList({kAnsi, "text/plain"}));
  ed.CopyTextW();
  EXPECT_EQ(Formats(), QStringList({"text/plain"}));
  ed.CopyImage();  // no single picture: an empty clipboard
  EXPECT_TRUE(Formats().isEmpty());
}

TEST_F(RVCopy, CtrlCAndCtrlInsertCopyInTheDefaultFormats) {
  Build();
  // With Unicode text as the one format, the clipboard's text alone shows whether a key copied.
  ed.Options = rvoAllowSelection | rvoAutoCopyUnicodeText;
  struct Row {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    bool Copies;
  };
  const Row rows[] = {{Qt::Key_C, Qt::ControlModifier, true},
                      {Qt::Key_Insert, Qt::ControlModifier, true},
                      {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, true},
                      {Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, false},
                      {Qt::Key_Insert, Qt::ShiftModifier, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Key << " " << row.Modifiers);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ed.Select(0, 1, 1, 3);
    QTest::keyClick(&ed, row.Key, row.Modifiers);
    EXPECT_EQ(Clip()->text(), row.Copies ? QStringLiteral("abcd") : QStringLiteral("before"));
  }
  // No press may have edited the first item, Shift+Insert over the selection included.
  EXPECT_EQ(data.GetItemTextW(0), "ab");

  // The viewer answers the same key. Offsets 2 to 4 of "xyz" are "yz", and the clipboard still
  // held "before" from the last row, so the text can only come from here.
  TViewer viewer;
  viewer.Options = rvoAllowSelection | rvoAutoCopyUnicodeText;
  viewer.AddNL("xyz", 0, 0);
  viewer.Format();
  viewer.SetSelectionBounds(0, 2, 0, 4);
  QTest::keyClick(&viewer, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(Clip()->text(), "yz");
}

TEST_F(RVCopy, CopiedRTFReadsBackInLibreOfficeWithTheSelectedTextAndItsBoldness) {
  ed.Text(1)->Style = fsBold;
  data.AddNL("Hello ", 0, 0);
  data.AddNL("bold", 1, -1);
  data.AddNL(" world", 0, -1);
  data.AddNL("next line", 0, 0);
  ed.Format();
  // Offset 5 is after four characters: the first paragraph starts at the "o" of "Hello " and the
  // second ends after "next".
  ed.Select(0, 5, 3, 5);
  ed.CopyRTF();
  const QByteArray rtf = Clip()->data("text/rtf");
  ASSERT_FALSE(rtf.isEmpty());
  const QString dir = tavrino::test::OutputPath(QStringLiteral("rtf-copy"));
  QDir().mkpath(dir);
  QFile file(dir + QStringLiteral("/selection.rtf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(rtf);
  // Closed before the conversion, so that the bytes are on disk when the converter opens the file.
  file.close();
  QString error;
  ASSERT_TRUE(tavrino::test::ConvertToFlatODF({file.fileName()}, dir, error)) << error.toStdString();
  tavrino::test::FlatOdt odt;
  ASSERT_TRUE(odt.Load(dir + QStringLiteral("/selection.fodt")));
  ASSERT_EQ(odt.Paragraphs.size(), 2u);
  EXPECT_EQ(odt.Paragraphs[0].Text(), "o bold world");
  EXPECT_EQ(odt.Paragraphs[1].Text(), "next");
  for (const auto& run : odt.Paragraphs[0].Runs) {
    const bool bold = odt.TextProp(odt.Paragraphs[0], run, "fo:font-weight") == QStringLiteral("bold");
    // Compared in both directions: boldness that spreads to a neighbouring run fails just as
    // boldness that is lost does.
    EXPECT_EQ(bold, run.Text == "bold") << run.Text.toStdString();
  }
}

// A numbered "1. ab[picture]" followed by a plain "cdef": a selection from after the picture into "cd" holds
// no part of the list paragraph, so pasted in any format it gives a plain paragraph, not a list item.
TEST_F(RVCopy, ASelectionStartingAfterAPictureThatEndsAListParagraphPastesPlain) {
  struct Row {
    const char* Name;
    std::function<void(TEditor&)> Paste;
  };
  const Row rows[] = {
      {"RVF", [](TEditor& e) { EXPECT_TRUE(e.PasteRVF()); }},
      {"RTF", [](TEditor& e) { EXPECT_TRUE(e.PasteRTF()); }},
  };
  AddNumberedList(*ed.StyleSheet);
  data.AddNL("ab", 0, 0);
  data.AddPictureEx("p", Picture(8, 6), -1, rvvaBaseline);
  data.AddNL("cdef", 0, 0);
  ed.Format();
  ed.Caret(0, 1);
  // Puts a marker in as item 0 and moves the rest up by one: "ab" is 1, the picture 2, "cdef" 3.
  // The selection below counts with these numbers.
  ed.ApplyListStyle(0, 0, 1, false);
  ASSERT_EQ(data.GetItem(0)->StyleNo, rvsListMarker) << ed.Dump().toStdString();
  ed.Select(2, 1, 3, 3);
  ed.Copy();
  // The reader drops a paragraph that holds only a marker; the copy must not hold one.
  EXPECT_FALSE(Clip()->data("text/rtf").contains("\\listtext")) << Clip()->data("text/rtf").toStdString();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // A new target for each format. It gets the list style too, so a marker in the pasted data
    // would have a style to refer to.
    TEditor target(4, 3);
    AddNumberedList(*target.StyleSheet);
    target.Data().AddNL("", 0, 0);
    target.Format();
    target.Caret(0, 0);
    row.Paste(target);
    QString text;
    for (int i = 0; i < target.ItemCount(); ++i) {
      EXPECT_NE(target.Data().GetItem(i)->StyleNo, rvsListMarker) << target.Dump().toStdString();
      // Items that are not text have negative style numbers and add nothing to the collected text.
      if (target.Data().GetItem(i)->StyleNo >= 0) text += target.Data().GetItemTextW(i);
    }
    EXPECT_EQ(text, "cd") << target.Dump().toStdString();
  }
}

// A numbered "1. ab" then "cd": the selected text of the list paragraph starts with its marker's text
// wherever the selection starts on the paragraph's first line, the marker itself included.
TEST_F(RVCopy, TheSelectedTextOfAListParagraphStartsWithItsMarkerFromEveryStartOnItsLine) {
  AddNumberedList(*ed.StyleSheet);
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 0, 0);
  ed.Format();
  ed.Caret(0, 1);
  ed.ApplyListStyle(0, 0, 1, false);
  ASSERT_EQ(data.GetItem(0)->StyleNo, rvsListMarker) << ed.Dump().toStdString();
  struct Row {
    const char* Name;
    std::function<void()> Select;
    QString Text;
  };
  // The marker is item 0 and "ab" item 1, so the third row, offsets 2 to 3, selects just "b" and
  // still yields "1. b". Paragraphs are parted by a carriage return and a line feed.
  const Row rows[] = {
      {"from before the marker", [&] { data.RestoreSelBounds(0, 1, 0, 3); }, QStringLiteral("1. ab")},
      {"from the text's start", [&] { ed.Select(1, 1, 1, 3); }, QStringLiteral("1. ab")},
      {"into the text", [&] { ed.Select(1, 2, 1, 3); }, QStringLiteral("1. b")},
      {"everything", [&] { ed.SelectAll(); }, QStringLiteral("1. ab\r\ncd")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    row.Select();
    EXPECT_EQ(ed.GetSelTextW(), row.Text);
  }
}

}  // namespace
}  // namespace tavrino::rv::test
