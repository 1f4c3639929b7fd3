/*
 * Checks what an editor does with content from outside: RVF and RTF fragments read from a stream,
 * and the text, links, pictures and files that the clipboard offers. An editor is filled, laid out
 * with Format and only then given a caret or a selection. The fragment then goes in through the
 * stream helpers, or the clipboard is filled and pasted by a call or a key press. Results are
 * judged by item texts, dumps and saved RVF bytes, and undo must give the earlier document back.
 * Text offsets count from 1, so offset 4 in "abcdef" lies between "c" and "d".
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "rvedithost.h"
#include "richtext/document/rvmarker.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/edit/rvnoteundo.h"
#include "richtext/layout/rvnote.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace fragments {

// Fills a temporary editor through the callback and returns its document as RVF bytes. The source
// editor is gone on return, so a fragment shares nothing with the editor it is later inserted
// into.
inline QByteArray RVFOf(const std::function<void(TEditor&)>& build) {
  TEditor source;
  build(source);
  return source.SaveRVF();
}

// Reads the bytes through a buffer that lives only for this call. The result tells whether the
// read succeeded, not whether the document changed: a read-only editor and a protected item both
// give true with nothing inserted, while a stream that breaks off midway gives false even though a
// part of it went in.
inline bool InsertRVF(TEditor& ed, const QByteArray& rvf) {
  QBuffer buffer;
  buffer.setData(rvf);
  buffer.open(QIODevice::ReadOnly);
  return ed.InsertRVFFromStreamEd(buffer);
}

inline bool InsertRTF(TEditor& ed, const QByteArray& rtf) {
  QBuffer buffer;
  buffer.setData(rtf);
  buffer.open(QIODevice::ReadOnly);
  return ed.InsertRTFFromStreamEd(buffer);
}

// Text of the same text and paragraph style must melt into the item it lands in. The caret at
// offset 4 splits "abcdef" into "abc" and "def", and after the insertion the three pieces have to
// be a single item again, not three neighbours.
TEST(EditorFragments, SameStyleRVFMidItemLeavesOneItem) {
  TEditor ed;
  ed.Data().AddNL(QStringLiteral("abcdef"), 0, 0);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  const QByteArray fragment = RVFOf([](TEditor& s) { s.Data().AddNL(QStringLiteral("XY"), 0, 0); });
  ed.Caret(0, 4);
  ASSERT_TRUE(InsertRVF(ed, fragment));
  ASSERT_EQ(ed.ItemCount(), 1) << ed.Dump().toStdString();
  EXPECT_EQ(ed.Data().GetItemTextW(0), QStringLiteral("abcXYdef"));
  EXPECT_EQ(ed.CurItemNo(), 0);
  // Five characters, "abcXY", now stand before the caret, which makes offset 6.
  EXPECT_EQ(ed.OffsetInCurItem(), 6) << "caret after the inserted text";
  const QByteArray after = ed.SaveRVF();
  ExpectUndoRedo(ed, before, after);
}

TEST(EditorFragments, RTFInsertionJoinsAndUndoes) {
  TEditor ed;
  ed.RTFReadProperties().SetTextStyleMode(rvrsUseSpecified);
  ed.RTFReadProperties().SetParaStyleMode(rvrsUseSpecified);
  ed.Data().AddNL(QStringLiteral("abcdef"), 0, 0);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  ed.Caret(0, 4);
  ASSERT_TRUE(InsertRTF(ed, "{\\rtf1\\ansi one\\par two}"));
  // The paragraph break in the RTF splits the line at the caret: "abc" takes "one" in front of the
  // break and "def" follows "two" after it. The dump is expected to have two lines for the two
  // items that result.
  EXPECT_EQ(ed.Dump().count(u'\n'), 2) << ed.Dump().toStdString();
  EXPECT_EQ(ed.Data().GetItemTextW(0), QStringLiteral("abcone"));
  EXPECT_EQ(ed.Data().GetItemTextW(1), QStringLiteral("twodef"));
  const QByteArray after = ed.SaveRVF();
  ExpectUndoRedo(ed, before, after);

  // The undo and redo check has left the document in its redone state, so it can be compared with
  // the bytes saved after the first insertion. An empty stream counts as a successful read that
  // inserts nothing.
  EXPECT_TRUE(InsertRTF(ed, QByteArray())) << "an empty stream";
  EXPECT_EQ(ed.SaveRVF(), after);
}

// A footnote without a mark of its own takes the last character of the text before it, when that text is the
// pasted RTF's first run too: as loading makes it, and as the editor's own RTF writes a note with a custom
// mark. The paste is one undo step that undo and redo replay to the same documents.
TEST(EditorFragments, APastedNoteWithoutItsOwnMarkTakesItFromTheFirstRun) {
  RVNoteInitialize();
  // The editor's own copy of a note with the mark "*" and nothing else.
  QByteArray copied;
  {
    TEditor source;
    source.Data().AddNL(QStringLiteral("Text"), 0, 0);
    auto note = std::make_unique<TRVFootnoteItemInfo>(&source.Data(), 0, 1, false);
    note->FormatString = QStringLiteral("*");
    note->Document()->AddNL(QStringLiteral("The note."), 0, 0);
    // Paragraph number -1 keeps the note on the line of the text before it, and the same value
    // keeps " after" on that line as well.
    note->ParaNo = -1;
    source.Data().AddItem(QString(), std::move(note));
    source.Data().AddNL(QStringLiteral(" after"), 0, -1);
    source.Format();
    // A non-text item has just two positions, 0 before it and 1 after it, so this selects the note
    // alone and none of the text on either side.
    source.Select(1, 0, 1, 1);
    QBuffer out(&copied);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.SaveRTFToStream(out, true));
  }
  // The second case rests on this form: the mark is written as ordinary text right in front of the
  // note, so on reading it arrives as a run of its own.
  ASSERT_TRUE(copied.contains("*{\\footnote")) << copied.toStdString();
  struct Case {
    const char* name;
    QByteArray rtf;
    // The run before the note loses its last character to the mark, and what is left joins the
    // "abc" already in the editor. "Text*" leaves "Text" and gives "abcText"; the copied run is
    // nothing but "*", so nothing is left and the text stays "abc".
    QString textBefore;  // the text item the note follows
  } cases[] = {
      {"a mark in the first run", "{\\rtf1\\ansi Text*{\\footnote The note.} after}", QStringLiteral("abcText")},
      {"the editor's own copy", copied, QStringLiteral("abc")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditor ed;
    ed.Data().AddNL(QStringLiteral("abc"), 0, 0);
    ed.Format();
    const QByteArray before = ed.SaveRVF();
    ed.Caret(0, 4);
    ASSERT_TRUE(InsertRTF(ed, c.rtf));
    int noteNo = -1;
    for (int i = 0; i < ed.ItemCount(); ++i)
      if (dynamic_cast<TRVFootnoteItemInfo*>(ed.Data().GetItem(i))) noteNo = i;
    // The index must be above zero, not merely found: the cast below needs a note at this place,
    // and the check of the text before it reads item noteNo - 1.
    ASSERT_GT(noteNo, 0) << ed.Dump().toStdString();
    auto* note = static_cast<TRVFootnoteItemInfo*>(ed.Data().GetItem(noteNo));
    EXPECT_EQ(note->FormatString, QStringLiteral("*"));
    ASSERT_GE(note->Document()->ItemCount(), 1);
    // Only the end of the last item is compared, so the note's document may hold something in
    // front of its text.
    EXPECT_TRUE(note->Document()->GetItemTextW(note->Document()->ItemCount() - 1).endsWith(u"The note."));
    EXPECT_EQ(ed.Data().GetItemTextW(noteNo - 1), c.textBefore) << ed.Dump().toStdString();
    const QByteArray after = ed.SaveRVF();
    ExpectUndoRedo(ed, before, after);
  }
}

// Input that cannot be used must leave the document recoverable. A missing file is reported
// through the error code, a read-only editor ignores the insertion, and truncated or damaged RTF
// may insert whatever it likes as long as undoing every step leads back to the starting bytes.
TEST(EditorFragments, MissingFileReadOnlyAndBadInput) {
  TEditor ed;
  ed.Data().AddNL(QStringLiteral("abc"), 0, 0);
  ed.Format();
  // A value is put in first so that the check below can tell that the failed open emptied it.
  ed.RTFReadProperties().BasePath = QStringLiteral("/x/");
  EXPECT_FALSE(ed.InsertRTFFromFileEd(QStringLiteral("/no/such/file.rtf")));
  EXPECT_EQ(ed.RTFReadProperties().ErrorCode, rtf_ec_FileOpenError);
  EXPECT_TRUE(ed.RTFReadProperties().BasePath.isEmpty());

  const QByteArray before = ed.SaveRVF();
  ed.SetReadOnly(true);
  const QByteArray fragment = RVFOf([](TEditor& s) { s.Data().AddNL(QStringLiteral("XY"), 0, 0); });
  ed.Caret(0, 2);
  // Read-only is not a read error: the call reports success and the saved bytes show that nothing
  // went in.
  EXPECT_TRUE(InsertRVF(ed, fragment));
  EXPECT_EQ(ed.SaveRVF(), before);
  ed.SetReadOnly(false);

  const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 one {\\b two}\\par three\\par}";
  // The cuts fall after "{\r", inside "\ansi", just before the font name and inside the last
  // "\par". The results are not checked, since a cut may or may not count as an error; what
  // matters is that each attempt can be undone.
  for (int cut : {3, 10, 25, int(rtf.size()) - 3}) {
    ed.Caret(0, 2);
    InsertRTF(ed, rtf.left(cut));
  }
  QByteArray corrupt = rtf;
  // Index 12 is the backslash of "\fonttbl". With a brace there the group closes as soon as it
  // opens, "fonttbl" turns into plain text and the braces after it no longer balance.
  corrupt[12] = '}';
  InsertRTF(ed, corrupt);
  while (!ed.Data().UndoList->Empty()) ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
}


// The clipboard holds exactly the formats given.
inline void SetClipboard(const std::vector<std::pair<QString, QByteArray>>& formats, const QString& text = QString()) {
  // The clipboard takes ownership of the data object in setMimeData, so it is created with new and
  // not deleted here.
  auto* data = new QMimeData;
  for (const auto& [mime, bytes] : formats) data->setData(mime, bytes);
  // A null string, the default, adds no text format at all. An empty string that is not null would
  // still add one.
  if (!text.isNull()) data->setText(text);
  QGuiApplication::clipboard()->setMimeData(data);
}

inline QString MimeOf(uint16_t format) { return ClipboardFormatMimeType(format); }

// An editor ready for a paste: it holds "abcdef" with the caret between "c" and "d", counts its
// beeps and keeps the saved document for comparison after undo. The hook captures this object, so
// the destructor has to clear it.
struct TPasteEditor : TEditor {
  TPasteEditor() {
    StyleSheet->UseSound = true;
    RVBeepHook = [this] { ++Beeps; };
    Data().AddNL(QStringLiteral("abcdef"), 0, 0);
    Format();
    Before = SaveRVF();
    Caret(0, 4);
  }
  ~TPasteEditor() override { RVBeepHook = nullptr; }
  // Pastes, checks one undo group takes the document back byte for byte, and redoes it.
  QString PasteAndText() {
    Paste();
    // The text is dumped before the undo and redo check runs, so the caller gets the state
    // straight after the paste.
    const QString text = Dump();
    const QByteArray after = SaveRVF();
    ExpectUndoRedo(*this, Before, after);
    return text;
  }
  int Beeps = 0;
  // The document as it was before the paste. A test that changes the content or a style after
  // construction has to save it again, or the undo check compares with a state that no longer
  // applies.
  QByteArray Before;
};

inline QByteArray FragmentRVF(const QString& text) {
  return RVFOf([&](TEditor& s) { s.Data().AddNL(text, 0, 0); });
}

TEST(EditorPaste, PreferenceOfFormats) {
  const QByteArray rvf = PackRVFClipboardData(FragmentRVF(QStringLiteral("RVF")));
  const QByteArray rtf = "{\\rtf1\\ansi RTF}";
  {
    TPasteEditor ed;
    SetClipboard({{MimeOf(RVClipboardFormatRVF()), rvf}, {MimeOf(RVClipboardFormatRTF()), rtf}});
    EXPECT_TRUE(ed.PasteAndText().contains(QStringLiteral("abcRVFdef")));
  }
  {
    TPasteEditor ed;
    // With RVF masked out the same clipboard must yield its RTF. The two formats carry different
    // words, so the text found in the document tells which one was read.
    ed.AcceptPasteFormats &= ~rvddRVF;
    ed.RTFReadProperties().SetTextStyleMode(rvrsUseSpecified);
    SetClipboard({{MimeOf(RVClipboardFormatRVF()), rvf}, {MimeOf(RVClipboardFormatRTF()), rtf}});
    EXPECT_TRUE(ed.PasteAndText().contains(QStringLiteral("abcRTFdef")));
  }
  {
    // A block longer than its prefix is read to the prefix.
    TPasteEditor ed;
    // The length is given because the tail has a zero byte inside it: seven letters, the zero and
    // one more byte make 9. Without it the array would end at the zero.
    SetClipboard({{MimeOf(RVClipboardFormatRVF()), rvf + QByteArray("garbage\0\xff", 9)}});
    EXPECT_TRUE(ed.PasteAndText().contains(QStringLiteral("abcRVFdef")));
  }
  {
    // A prefix beyond the block: the RVF format is passed over and the RTF pasted.
    TPasteEditor ed;
    QByteArray bad = rvf;
    bad[3] = char(0x40);
    SetClipboard({{MimeOf(RVClipboardFormatRVF()), bad}, {MimeOf(RVClipboardFormatRTF()), rtf}});
    ed.RTFReadProperties().SetTextStyleMode(rvrsUseSpecified);
    EXPECT_TRUE(ed.PasteAndText().contains(QStringLiteral("abcRTFdef")));
    // Passing over one format for another is not a refusal, so it makes no sound.
    EXPECT_EQ(ed.Beeps, 0);
  }
}

TEST(EditorPaste, TextKindsFollowTheCurrentStyle) {
  for (bool unicodeStyle : {true, false}) {
    SCOPED_TRACE(unicodeStyle);
    TPasteEditor ed;
    ed.Text(0)->Unicode = unicodeStyle;
    // The text is removed and added again after the flag changes, so that it is stored under the
    // new setting, and the saved document is renewed to match.
    ed.Data().Clear();
    ed.Data().AddNL(QStringLiteral("abcdef"), 0, 0);
    ed.Format();
    ed.Before = ed.SaveRVF();
    ed.Caret(0, 4);
    // The clipboard offers two texts at once, "ansi" as 8-bit and "wide" as Unicode. A Unicode
    // style must take the second and an 8-bit style the first.
    SetClipboard({{QString::fromLatin1(RVAnsiTextMimeType), QByteArray("ansi")}}, QStringLiteral("wide"));
    EXPECT_TRUE(ed.PasteAndText().contains(unicodeStyle ? QStringLiteral("abcwidedef") : QStringLiteral("abcansidef")));
  }
}

TEST(EditorPaste, URLsAsTextOrLinks) {
  const QString url = QStringLiteral("http://example.com/a");
  // The raw UTF-16 units of the address, two bytes each and without a terminator: 20 characters
  // give 40 bytes.
  const QByteArray mozUrl(reinterpret_cast<const char*>(url.utf16()), url.size() * 2);
  {
    TPasteEditor ed;
    SetClipboard({{MimeOf(RVClipboardFormatURL()), mozUrl}}, url);
    EXPECT_TRUE(ed.PasteAndText().contains(QStringLiteral("abchttp://example.com/adef")));
  }
  {
    TPasteEditor ed;
    // The URL format has to be switched on here. In the block above it is left at its default, and
    // the address arrives as plain text.
    ed.AcceptPasteFormats |= rvddURL;
    ed.Text(1)->Jump = true;
    ed.Before = ed.SaveRVF();
    QString asked;
    ed.OnReadHyperlink = [&](TCustomDaruZade*, const QString& target, const QString&, TRVLoadFormat format,
                             int& styleNo, TRVTag& tag, TRVRawByteString&) {
      EXPECT_EQ(format, rvlfURL);
      asked = target;
      styleNo = 1;
      tag = QStringLiteral("T");
    };
    SetClipboard({{MimeOf(RVClipboardFormatURL()), mozUrl}}, url);
    const QString dump = ed.PasteAndText();
    EXPECT_EQ(asked, url);
    EXPECT_TRUE(dump.contains(QStringLiteral("http://example.com/a|1|"))) << dump.toStdString();
  }
}

// A folder under the test root with an 8 x 8 picture of one colour: its image, saved under the names given.
struct TPictureFolder {
  // Dir is declared before Image and so is initialised first. The file extension picks the picture
  // format on saving. The check is an EXPECT because a fatal assertion returns from its function,
  // which a constructor does not allow.
  TPictureFolder(const QString& name, QColor color, const QStringList& files)
      : Dir(tavrino::test::TempRoot() + u'/' + name), Image(8, 8, QImage::Format_RGB32) {
    QDir().mkpath(Dir);
    Image.fill(color);
    for (const QString& file : files) EXPECT_TRUE(Image.save(Dir + u'/' + file)) << file.toStdString();
  }
  QString Dir;
  QImage Image;
};

TEST(EditorPaste, PictureFilesAsOneStep) {
  const TPictureFolder pictures(QStringLiteral("paste-files"), Qt::green,
                                {QStringLiteral("a.png"), QStringLiteral("b.bmp")});
  const QString& dir = pictures.Dir;
  QFile text(dir + QStringLiteral("/c.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  TPasteEditor ed;
  auto* data = new QMimeData;
  // The text file stands between the two pictures, so passing it over must not end the paste
  // early.
  data->setUrls({QUrl::fromLocalFile(dir + QStringLiteral("/a.png")), QUrl::fromLocalFile(dir + QStringLiteral("/c.txt")),
                 QUrl::fromLocalFile(dir + QStringLiteral("/b.bmp"))});
  QGuiApplication::clipboard()->setMimeData(data);
  EXPECT_TRUE(ed.CanPaste());
  EXPECT_TRUE(ed.PasteGraphicFiles(false, true));
  // "abc", the two pictures and "def" make four items; the text file adds none.
  EXPECT_EQ(ed.ItemCount(), 4) << ed.Dump().toStdString();
  EXPECT_EQ(ed.Data().UndoList->Count(), 1) << "one undo step";
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), ed.Before);
  // The clipboard holds only the file list, so once files are no longer accepted nothing on it can
  // be pasted.
  ed.AcceptPasteFormats &= ~rvddFiles;
  EXPECT_FALSE(ed.CanPaste()) << QGuiApplication::clipboard()->mimeData()->formats().join(u',').toStdString();
}

// A file list without a picture pastes nothing and leaves nothing to undo: the Undo command stays as it was.
TEST(EditorPaste, AFileListWithoutAPictureLeavesNoUndoStep) {
  const QString dir = tavrino::test::TempRoot() + QStringLiteral("/paste-no-picture");
  QDir().mkpath(dir);
  QFile text(dir + QStringLiteral("/c.txt"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  // Both routes are tried: the direct call, which reports false, and the general paste, which
  // comes upon the file list by itself.
  for (const bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "PasteGraphicFiles" : "Paste");
    TPasteEditor ed;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(dir + QStringLiteral("/c.txt"))});
    QGuiApplication::clipboard()->setMimeData(data);
    if (direct)
      EXPECT_FALSE(ed.PasteGraphicFiles(false, false));
    else
      ed.Paste();
    EXPECT_EQ(ed.SaveRVF(), ed.Before);
    EXPECT_EQ(ed.UndoAction(), rvutNone);
    EXPECT_FALSE(ed.EMCanUndo());
  }
}

TEST(EditorPaste, OnPasteReadOnlyAndCanPaste) {
  TPasteEditor ed;
  SetClipboard({}, QStringLiteral("text"));
  // The handler turns the default action off and does nothing in its place, so the paste must end
  // without a change and without a beep.
  ed.OnPaste = [](TCustomDaruZadeEdit*, bool& doDefault) { doDefault = false; };
  ed.Paste();
  EXPECT_EQ(ed.SaveRVF(), ed.Before);
  EXPECT_EQ(ed.Beeps, 0);
  ed.OnPaste = nullptr;
  EXPECT_EQ(ed.EMCanPaste(0), 1);
  EXPECT_EQ(ed.EMCanPaste(13), 1);
  ed.SetReadOnly(true);
  // The clipboard still holds the text that gave 1 for formats 0 and 13 a moment ago, so the zeros
  // here come from the read-only state alone.
  for (int format : {0, 1, 2, 3, 13, 15, int(RVClipboardFormatRTF()), int(RVClipboardFormatRVF())})
    EXPECT_EQ(ed.EMCanPaste(format), 0) << format;
}

TEST(EditorPaste, HTMLSourceGivesTheBasePath) {
  TPasteEditor ed;
  SetClipboard({{MimeOf(RVClipboardFormatHTML()), "Version:0.9\r\nSourceURL:http://host/dir/page.htm\r\n<html>"}});
  // The base path is the source address up to and including its last slash, so "page.htm" is
  // dropped.
  EXPECT_EQ(ed.GetHTMLClipboardBasePath(), QStringLiteral("http://host/dir/"));
  SetClipboard({{MimeOf(RVClipboardFormatHTML()), "SourceURL:file:///home/u/doc.htm\r\n"}});
  EXPECT_EQ(ed.GetHTMLClipboardBasePath(), QStringLiteral("\\home\\u\\"));
  SetClipboard({}, QStringLiteral("x"));
  EXPECT_EQ(ed.GetHTMLClipboardBasePath(), QString());
}

// The items as "text/text" with "<obj>" for a non-text item.
inline QString Texts(TEditor& ed) {
  // A negative style number marks an item that is not text. A slash inside a text looks the same
  // as the separator, so expected strings should be compared whole.
  QStringList parts;
  for (int i = 0; i < ed.ItemCount(); ++i)
    parts << (ed.Data().GetItem(i)->StyleNo >= 0 ? ed.Data().GetItemTextW(i) : QStringLiteral("<obj>"));
  return parts.join(u'/');
}

// Runs one scenario over each kind of clipboard content. The selection from offset 2 to 4 covers
// "bc", so text gives "a" + "XY" + "def" in one item, while a picture splits the rest into "a" and
// "def". Removing the selection and inserting must form a single undo step.
TEST(EditorPaste, CtrlVReplacesTheSelectionInEveryFormat) {
  const TPictureFolder pictures(QStringLiteral("paste-over"), Qt::blue, {QStringLiteral("p.png")});
  const QString& dir = pictures.Dir;
  const QImage& image = pictures.Image;
  const QString url = QStringLiteral("http://x.y/");
  struct Case {
    const char* name;
    std::function<void(TPasteEditor&)> fill;
    QString expected;
  };
  const Case cases[] = {
      {"rvf",
       [](TPasteEditor&) {
         SetClipboard({{MimeOf(RVClipboardFormatRVF()), PackRVFClipboardData(FragmentRVF(QStringLiteral("XY")))}});
       },
       QStringLiteral("aXYdef")},
      {"rtf",
       [](TPasteEditor& ed) {
         ed.RTFReadProperties().SetTextStyleMode(rvrsUseSpecified);
         ed.RTFReadProperties().SetParaStyleMode(rvrsUseSpecified);
         SetClipboard({{MimeOf(RVClipboardFormatRTF()), "{\\rtf1\\ansi XY}"}});
       },
       QStringLiteral("aXYdef")},
      {"unicode text", [](TPasteEditor&) { SetClipboard({}, QStringLiteral("XY")); }, QStringLiteral("aXYdef")},
      {"8-bit text", [](TPasteEditor&) { SetClipboard({{QString::fromLatin1(RVAnsiTextMimeType), QByteArray("XY")}}); },
       QStringLiteral("aXYdef")},
      {"url as text",
       [&](TPasteEditor& ed) {
         // The URL format is accepted here but no hyperlink handler is set, so the address goes in
         // as text in the current style and joins its neighbours. It is given as UTF-8 bytes this
         // time, not as UTF-16.
         ed.AcceptPasteFormats |= rvddURL;
         SetClipboard({{MimeOf(RVClipboardFormatURL()), url.toUtf8()}});
       },
       QStringLiteral("a") + url + QStringLiteral("def")},
      {"bitmap",
       [&](TPasteEditor&) {
         auto* data = new QMimeData;
         data->setImageData(image);
         QGuiApplication::clipboard()->setMimeData(data);
       },
       QStringLiteral("a/<obj>/def")},
      {"picture file",
       [&](TPasteEditor&) {
         auto* data = new QMimeData;
         data->setUrls({QUrl::fromLocalFile(dir + QStringLiteral("/p.png"))});
         QGuiApplication::clipboard()->setMimeData(data);
       },
       QStringLiteral("a/<obj>/def")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPasteEditor ed;
    c.fill(ed);
    ed.Select(0, 2, 0, 4);
    QTest::keyClick(&ed, Qt::Key_V, Qt::ControlModifier);
    // Lets events posted by the key press run before the document is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(ed), c.expected) << ed.Dump().toStdString();
    EXPECT_EQ(ed.Data().UndoList->Count(), 1) << "one undo step";
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), ed.Before);
  }
}

TEST(EditorFragments, DocumentsReplaceTheSelectionUnlessItIsProtected) {
  const QByteArray rvf = FragmentRVF(QStringLiteral("XY"));
  for (bool asRTF : {false, true}) {
    SCOPED_TRACE(asRTF ? "rtf" : "rvf");
    TPasteEditor ed;
    ed.RTFReadProperties().SetTextStyleMode(rvrsUseSpecified);
    ed.RTFReadProperties().SetParaStyleMode(rvrsUseSpecified);
    auto insert = [&] { return asRTF ? InsertRTF(ed, "{\\rtf1\\ansi XY}") : InsertRVF(ed, rvf); };
    ed.Select(0, 2, 0, 4);
    ASSERT_TRUE(insert());
    EXPECT_EQ(Texts(ed), QStringLiteral("aXYdef"));
    EXPECT_EQ(ed.Data().UndoList->Count(), 1);
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), ed.Before);
    // A modify-protected item may not lose part of its text: the insertion beeps and changes nothing.
    ed.Text(0)->Protection.Include(rvprModifyProtect);
    ed.Select(0, 2, 0, 4);
    // Counting starts afresh so that the single beep expected below belongs to the refused
    // insertion.
    ed.Beeps = 0;
    // A refusal by protection still returns true; the beep and the unchanged text are the signs of
    // it.
    EXPECT_TRUE(insert());
    EXPECT_EQ(ed.Beeps, 1);
    EXPECT_EQ(Texts(ed), QStringLiteral("abcdef"));
  }
}

// A paste refused inside a modify-protected item changes nothing and leaves nothing to undo: Undo stays as it
// was, and the step the user makes next is undone with its own caret.
TEST(EditorFragments, APasteRefusedAtAProtectedCaretLeavesNoUndoStep) {
  const QByteArray rvf = FragmentRVF(QStringLiteral("XY"));
  const QByteArray rtf = "{\\rtf1\\ansi XY}";
  // The same refusal is reached by two routes, straight from a stream and through the clipboard,
  // since both must avoid leaving an empty undo step.
  const std::pair<const char*, std::function<void(TPasteEditor&)>> pastes[] = {
      {"RVF API", [&](TPasteEditor& ed) { InsertRVF(ed, rvf); }},
      {"RTF API", [&](TPasteEditor& ed) { InsertRTF(ed, rtf); }},
      {"RVF clipboard",
       [&](TPasteEditor& ed) {
         SetClipboard({{MimeOf(RVClipboardFormatRVF()), PackRVFClipboardData(rvf)}});
         ed.Paste();
       }},
      {"RTF clipboard",
       [&](TPasteEditor& ed) {
         SetClipboard({{MimeOf(RVClipboardFormatRTF()), rtf}});
         ed.Paste();
       }},
  };
  for (const auto& [name, paste] : pastes) {
    SCOPED_TRACE(name);
    TPasteEditor ed;
    ed.RTFReadProperties().SetTextStyleMode(rvrsUseSpecified);
    ed.RTFReadProperties().SetParaStyleMode(rvrsUseSpecified);
    ed.Text(0)->Protection.Include(rvprModifyProtect);
    ed.Caret(0, 4);
    paste(ed);
    EXPECT_EQ(ed.Beeps, 1);
    EXPECT_EQ(Texts(ed), QStringLiteral("abcdef"));
    EXPECT_TRUE(ed.Data().UndoList->Empty());
    EXPECT_FALSE(ed.EMCanUndo());
  }
}

// A document inserted by the program (or dropped) changes the lines: Down after it goes from where the caret
// now is, not from the column Down remembered before, and the current tag is not carried on.
TEST(EditorFragments, AnInsertedDocumentEndsTheRememberedColumnAndTheCurrentTag) {
  const std::pair<const char*, std::function<bool(TEditor&)>> inserts[] = {
      {"RVF", [](TEditor& ed) { return InsertRVF(ed, RVFOf([](TEditor& s) { s.Data().AddNL("x", 0, 0); })); }},
      {"RTF", [](TEditor& ed) { return InsertRTF(ed, "{\\rtf1\\ansi x}"); }},
  };
  for (const auto& [name, insert] : inserts) {
    SCOPED_TRACE(name);
    TEditor ed;
    ed.RTFReadProperties().SetTextStyleMode(rvrsUseSpecified);
    ed.RTFReadProperties().SetParaStyleMode(rvrsUseSpecified);
    ed.Data().AddNL("abcdefgh", 0, 0);
    ed.Data().AddNL("ab", 0, 0);
    ed.Data().AddNL("abcdefgh", 0, 0);
    ed.Format();
    ed.Caret(0, 7);
    ed.Data().ChangeCaret(false, false, false, false);
    QTest::keyClick(&ed, Qt::Key_Down);
    ASSERT_EQ(ed.CurItemNo(), 1);
    // The line "ab" is too short for the column the caret came from, so the caret stops after its
    // last character while the farther column stays remembered.
    ASSERT_EQ(ed.OffsetInCurItem(), 3);
    // The tag is set by hand so that its return to the empty tag after the insertion can be seen.
    ed.Data().FCurTag = QStringLiteral("link");
    ASSERT_TRUE(insert(ed));
    ASSERT_EQ(ed.Data().GetItemTextW(1), "abx") << ed.Dump().toStdString();
    EXPECT_EQ(ed.Data().FCurTag, TRVTag(int32_t{0}));
    QTest::keyClick(&ed, Qt::Key_Down);
    EXPECT_EQ(ed.CurItemNo(), 2);
    // The caret stood after the three characters of "abx", and Down lands after "abc". Had the old
    // column been kept, it would have gone on to about offset 7.
    EXPECT_EQ(ed.OffsetInCurItem(), 4);
  }
}

// A numbered list pasted into the empty paragraph after a list that looks the same joins that list with its
// first paragraph; its other paragraphs go with it, so the numbers run on instead of starting again. The
// pasted list's style is another one of the same look (list styles of two editors differ by their ids).
TEST(EditorFragments, AListPastedUnderAnEqualListJoinsItWhole) {
  auto addNumbered = [](TRVStyle& style) {
    TRVListLevel* level = style.ListStyles().Add()->Levels.Add();
    level->ListType = rvlstDecimal;
    level->FormatString = QStringLiteral("%0:s.");
  };
  // Writes each marker as list number and counter, as in "0:1 0:2", so that one string shows both
  // which list a paragraph belongs to and how it is numbered.
  auto numbers = [](TCustomRVData& data) {
    QStringList out;
    for (int i = 0; i < data.ItemCount(); ++i)
      if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(data.GetItem(i)))
        out << QStringLiteral("%1:%2").arg(marker->ListNo).arg(marker->Counter);
    return out.join(u' ').toStdString();
  };
  TEditor ed;
  addNumbered(*ed.StyleSheet);
  TRVEditRVData& data = ed.Data();
  for (const char* text : {"a", "b"}) {
    // The marker opens the paragraph, so the text after it is added with paragraph -1 to stay on
    // the same line.
    data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    data.AddNL(QString::fromLatin1(text), 0, -1);
  }
  data.AddNL(QString(), 0, 0);
  ed.Format();
  const QByteArray pasted = RVFOf([&](TEditor& source) {
    addNumbered(*source.StyleSheet);
    for (const char* text : {"x", "y", "z"}) {
      source.Data().SetListMarkerInfo(-1, 0, 0, 1, 0, false);
      source.Data().AddNL(QString::fromLatin1(text), 0, -1);
    }
  });
  const QString before = ed.Dump();
  ed.Caret(data.ItemCount() - 1, 0);
  ASSERT_TRUE(InsertRVF(ed, pasted));
  // In its own editor the pasted list counted from 1 to 3. Here its paragraphs must all carry list
  // number 0 and go on with 3, 4 and 5; a second list number or a new 1 would mean that part of it
  // stayed separate.
  EXPECT_EQ(numbers(data), "0:1 0:2 0:3 0:4 0:5") << ed.Dump().toStdString();
  // The list style the paste added stays in the style sheet, as styles do: the items are compared.
  const QByteArray after = ed.SaveRVF();
  ed.Undo();
  EXPECT_EQ(ed.Dump(), before);
  EXPECT_EQ(numbers(data), "0:1 0:2");
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after);
  EXPECT_EQ(numbers(data), "0:1 0:2 0:3 0:4 0:5");
}

TEST(EditorFragments, AReadThatFailsMidwayKeepsWhatItReadLaysOutTheWholeDocumentAndBeeps) {
  QByteArray rvf = RVFOf([](TEditor& s) {
    s.Data().AddNL(QStringLiteral("one"), 0, 0);
    s.Data().AddNL(QStringLiteral("two"), 1, 0);
    s.Data().AddNL(QStringLiteral("three"), 0, 0);
  });
  // Cut inside the last item's record: the two before it are read.
  rvf.truncate(rvf.lastIndexOf(StringToRawUnicode(QStringLiteral("three"))));
  // The picture group is never closed and its data are not hexadecimal digits, so the read fails
  // after two whole paragraphs have been taken in.
  const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 one\\par two\\par {\\pict\\pngblip zz";
  for (bool asRTF : {false, true}) {
    SCOPED_TRACE(asRTF ? "rtf" : "rvf");
    TPasteEditor ed;
    ed.RTFReadProperties().SetTextStyleMode(rvrsUseSpecified);
    ed.RTFReadProperties().SetParaStyleMode(rvrsUseSpecified);
    // A second paragraph lies beyond the insertion point, so the layout checks also cover content
    // that the failed read never touched.
    ed.Data().AddNL(QStringLiteral("ghi"), 0, 0);
    ed.Format();
    ed.Before = ed.SaveRVF();
    ed.Caret(0, 4);
    EXPECT_FALSE(asRTF ? InsertRTF(ed, rtf) : InsertRVF(ed, rvf));
    EXPECT_EQ(ed.Beeps, 1);
    const QString texts = Texts(ed);
    EXPECT_TRUE(texts.contains(QStringLiteral("one")) && texts.contains(QStringLiteral("two"))) << texts.toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("thr"))) << texts.toStdString();
    // Every item has its place on screen, down to the last one.
    TRVEditRVData& data = ed.Data();
    for (int i = 0; i < data.ItemCount(); ++i) {
      // Starts from -1, so an item that got no place in the layout is caught by the check below.
      int d = -1;
      data.Item2FirstDrawItem(i, d);
      EXPECT_GE(d, 0) << i;
    }
    // The last drawn piece must belong to the last item, or the layout stopped short of the end of
    // the document.
    EXPECT_EQ((*data.DrawItems)[data.DrawItems->Count() - 1]->ItemNo, data.ItemCount() - 1);
    EXPECT_EQ(data.UndoList->Count(), 1) << "one undo step";
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), ed.Before) << ed.Dump().toStdString();
  }
}

TEST(EditorPaste, CutAndPasteKeysGoThroughTheClipboard) {
  TPasteEditor ed;
  ed.Select(0, 2, 0, 4);
  QTest::keyClick(&ed, Qt::Key_X, Qt::ControlModifier);
  QCoreApplication::processEvents();
  // The style is 8-bit: the text goes as 8-bit text.
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(RVAnsiTextMimeType)), QByteArray("bc"));
  EXPECT_TRUE(ed.Dump().contains(QStringLiteral("adef")));
  // Four characters are left after the cut, so offset 5 is the end of "adef" and the paste gives
  // "adefbc".
  ed.Caret(0, 5);
  QTest::keyClick(&ed, Qt::Key_V, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ed.Dump().contains(QStringLiteral("adefbc")));
  // Read-only: the cut neither copies nor deletes.
  SetClipboard({}, QStringLiteral("kept"));
  ed.Select(0, 1, 0, 3);
  ed.SetReadOnly(true);
  QTest::keyClick(&ed, Qt::Key_X, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
  EXPECT_TRUE(ed.Dump().contains(QStringLiteral("adefbc")));
}

}  // namespace fragments
}  // namespace tavrino::rv::test
