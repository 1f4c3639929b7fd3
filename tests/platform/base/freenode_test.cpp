/*
 * Exercises the IFreeNode tree through its handles: markup or bytes go in through SetXML,
 * LoadFromFile or LoadXmlFileInSteps, and come back through XML, Text or a saved file for
 * comparison. Handles often start on a throwaway root such as x or kept, which shows whether a
 * load replaced the node or a refused one left it alone. WriteFile and ReadFile pass raw bytes, so
 * encodings and byte order marks stay visible to the tests. Saving gives UTF-16LE after FF FE,
 * whatever encoding was loaded.
 */
#include "platform/base/freenode.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <vector>

#include "platform/base/freenodebytes.h"
#include "platform/base/gbk.h"
#include "platform/base/xmlsteps.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// A failed open is recorded with EXPECT, since ASSERT cannot stand in a function that returns a
// value; the caller then goes on with an empty array.
QByteArray ReadFile(const QString& name) {
  QFile f(name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// The file is closed when f goes out of scope, so the bytes can be loaded as soon as this returns.
// A failed ASSERT leaves only this function, and the calling test runs on.
void WriteFile(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QString Tmp(const QString& name) { return test::TempRoot() + u'/' + name; }

}  // namespace

TEST(FreeNode, NewRootSavesAsUtf16LeWithoutDeclaration) {
  IFreeNode root = CreateRootFreeNode(QStringLiteral("Screen"));
  root->SaveToFile(Tmp(QStringLiteral("screen.qv")));
  QByteArray bytes = ReadFile(Tmp(QStringLiteral("screen.qv")));
  ASSERT_GE(bytes.size(), 2);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
  QString text(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  EXPECT_EQ(text, QStringLiteral("<Screen/>"));
}

// Every encoding an older file may come in loads, and is written back as UTF-16LE with BOM.
TEST(FreeNode, LoadsEveryEncodingAndSavesUtf16) {
  const QString markup = QStringLiteral("<显示屏 设备名称=\"一号屏\"><节目 名称=\"节目1\">正文</节目></显示屏>");
  // The gbk-plain row has neither mark nor declaration, so only the fact that its bytes are not
  // valid UTF-8 can give its encoding away.
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"utf16le-bom", QByteArray("\xFF\xFE", 2) +
                          QByteArray(reinterpret_cast<const char*>(markup.utf16()), markup.size() * 2)},
      {"utf8-bom", QByteArray("\xEF\xBB\xBF") + markup.toUtf8()},
      {"utf8-plain", markup.toUtf8()},
      {"utf8-declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + markup.toUtf8()},
      {"gbk-plain", ToAnsi(markup)},
      {"gbk-declared", "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + ToAnsi(markup)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString file = Tmp(QString::fromLatin1(c.name) + QStringLiteral(".led"));
    WriteFile(file, c.bytes);
    IFreeNode root = CreateRootFreeNode(QStringLiteral("x"));
    root->LoadFromFile(file);
    EXPECT_EQ(root->NodeName(), QStringLiteral("显示屏"));
    EXPECT_EQ(root->GetAttribute(QStringLiteral("设备名称")), QStringLiteral("一号屏"));
    IFreeNode program = root->SelectSingleNode(QStringLiteral("节目"));
    ASSERT_TRUE(program);
    EXPECT_EQ(program->Text(), QStringLiteral("正文"));

    root->SaveToFile(file);
    QByteArray saved = ReadFile(file);
    EXPECT_TRUE(saved.startsWith(QByteArray("\xFF\xFE", 2)));
    IFreeNode again = CreateRootFreeNode(QStringLiteral("x"));
    again->LoadFromFile(file);
    EXPECT_EQ(again->XML(), root->XML());
  }
}

TEST(FreeNode, FailureTexts) {
  IFreeNode root = CreateRootFreeNode(QStringLiteral("a"));
  // An attribute that is present but empty returns an empty string; an absent one throws, with its
  // name in brackets at the end of the message.
  root->SetAttribute(QStringLiteral("empty"), QString());
  EXPECT_EQ(root->GetAttribute(QStringLiteral("empty")), QString());
  try {
    root->GetAttribute(QStringLiteral("name"));
    FAIL();
  } catch (const EXmlError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("xml can not find the Attribute![name]"));
  }

  // TDocXML is driven directly here, and its message must be a fixed text followed by the path.
  // The handle's own LoadFromFile below is held only to containing the path.
  TDocXML doc;
  const QString missing = Tmp(QStringLiteral("missing.xml"));
  try {
    doc.LoadFromFile(missing);
    FAIL();
  } catch (const EXmlError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("file can`t find!  ") + missing);
  }
  const QString broken = Tmp(QStringLiteral("broken.xml"));
  WriteFile(broken, "<a><b></a>");
  try {
    doc.LoadFromFile(broken);
    FAIL();
  } catch (const EXmlError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("LoadFromFile Fail!  ") + broken);
  }
  // Through a handle the retry fails too, and the text still names the file.
  try {
    root->LoadFromFile(broken);
    FAIL();
  } catch (const EXmlError& e) {
    EXPECT_TRUE(e.Message().contains(broken)) << e.what();
  }
  EXPECT_EQ(root->NodeName(), QStringLiteral("a"));  // the handle still names its node
  EXPECT_THROW(root->LoadFromFile(missing), EXmlError);
  EXPECT_THROW(root->SetXML(QStringLiteral("<a>")), EXmlError);
  EXPECT_EQ(root->NodeName(), QStringLiteral("a"));
  // An index past the children throws, unlike FirstChild, which returns a handle that is not
  // valid, and SelectSingleNode, which returns a null one. The attribute set above does not count
  // as a child.
  EXPECT_THROW(root->ChildNodes(0), EXmlError);
}

// Whatever stands beside the document element besides blanks, comments and processing instructions makes
// no document: a file or text holding it is refused, the handle keeps its node, and nothing is dropped
// unseen to be lost with the next save.
TEST(FreeNode, ASecondElementOrTextBesideTheDocumentElementIsRefused) {
  // XML knows only space, tab, CR and LF as blanks, so U+3000 beside the root counts as text. Zero
  // bytes at the end are accepted; that row passes its length because the literal would otherwise
  // end at the first zero.
  const struct {
    const char* name;
    QByteArray bytes;
    bool loads;
  } cases[] = {
      {"two elements", "<显示屏 设备名称=\"一\"/><显示屏 设备名称=\"二\"/>", false},
      {"text after", "<a/>junk", false},
      {"one character after", "<a/>x", false},
      {"character reference after", "<a/>&amp;\r\n", false},
      {"cdata after", "<a/><![CDATA[z]]>", false},
      {"ideographic space before a comment", "<a/>\u3000<!-- c -->", false},
      {"ideographic space at the end", "<a/>\u3000", false},
      {"blanks around", " \r\n<a>t</a>\r\n\t ", true},
      {"declaration, comments, instruction", "<?xml version=\"1.0\"?><!-- c --><a/><!-- d --><?pi x?>\n", true},
      {"zero bytes after", QByteArray("<a/>\0\0", 6), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = Tmp(QStringLiteral("beside.xml"));
    WriteFile(file, c.bytes);
    // Two handles take the same content, one as a file and one as a string, so both ways in must
    // accept or refuse alike. Only the file load is held to EXmlFormatError and to naming the
    // file.
    IFreeNode root = CreateRootFreeNode(QStringLiteral("kept"));
    IFreeNode set = CreateRootFreeNode(QStringLiteral("kept"));
    if (c.loads) {
      EXPECT_NO_THROW(root->LoadFromFile(file));
      EXPECT_NO_THROW(set->SetXML(QString::fromUtf8(c.bytes)));
      EXPECT_EQ(set->XML(), root->XML());
      continue;
    }
    try {
      root->LoadFromFile(file);
      ADD_FAILURE() << "loaded as " << root->XML().toStdString();
    } catch (const EXmlFormatError& e) {
      EXPECT_TRUE(e.Message().contains(file)) << e.what();
    }
    EXPECT_EQ(root->NodeName(), QStringLiteral("kept"));
    EXPECT_THROW(set->SetXML(QString::fromUtf8(c.bytes)), EXmlError);
    EXPECT_EQ(set->NodeName(), QStringLiteral("kept"));
  }
}

// A file that decodes but does not parse is refused with its own fault; only bytes that are no UTF-8 are
// read again as GBK.
TEST(FreeNode, OnlyBytesThatDoNotDecodeAreReadAgain) {
  const QByteArray broken = QStringLiteral("<显示屏><节目></显示屏>").toUtf8();
  const QString file = Tmp(QStringLiteral("mismatch.led"));
  WriteFile(file, broken);
  IFreeNode root = CreateRootFreeNode(QStringLiteral("x"));
  try {
    root->LoadFromFile(file);
    FAIL();
  } catch (const EXmlError& e) {
    // The offset counts UTF-8 bytes, not characters: the two start tags take 11 and 8 bytes, so
    // the closing tag begins at 19 and its name, where the fault is reported, at 21.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("offset %1").arg(broken.indexOf("</") + 2))) << e.what();
  }
  WriteFile(file, ToAnsi(QStringLiteral("<显示屏><节目/></显示屏>")));
  root->LoadFromFile(file);
  EXPECT_EQ(root->XML(), QStringLiteral("<显示屏><节目/></显示屏>"));
}

// Bytes that cannot start a document are refused where they stand, naming the file and the offset,
// before the rest of the file is read or decoded.
TEST(FreeNode, NoXmlIsRefusedAtItsFirstBytes) {
  // Offsets count from the start of the file, with skipped blanks and the byte order mark
  // included: three blanks put the bad byte at 3, and after FF FE the lone surrogate D800 stands
  // at 2.
  const struct {
    const char* name;
    QByteArray bytes;
    int offset;  // -1: may be XML
  } cases[] = {
      {"binary", QByteArray("\x8F\x03\xC1", 3) + QByteArray(4 << 20, '\xAB'), 0},
      {"blanks then binary", QByteArray(" \r\n\x01<a/>", 7), 3},
      {"lt then digit", "<1a/>", 1},
      {"utf16 bom then binary", QByteArray("\xFF\xFE\x00\xD8\x00\x00", 6), 2},
      {"utf16be bom then lt", QByteArray("\xFE\xFF\x00<\x00a\x00/\x00>", 10), -1},
      {"utf8 bom then blanks", "\xEF\xBB\xBF \n<a/>", -1},
      {"declaration", "<?xml version=\"1.0\"?><a/>", -1},
      {"comment first", "<!-- c --><a/>", -1},
      {"gbk element name", ToAnsi(QStringLiteral("<显示屏/>")), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = Tmp(QStringLiteral("start.bin"));
    WriteFile(file, c.bytes);
    IFreeNode root = CreateRootFreeNode(QStringLiteral("x"));
    try {
      root->LoadFromFile(file);
      EXPECT_EQ(c.offset, -1);
    } catch (const EXmlError& e) {
      // A row with -1 promises only that its start is not refused. The load may still fail further
      // on, as long as the message does not blame the first bytes.
      if (c.offset < 0) {
        EXPECT_FALSE(e.Message().contains(QStringLiteral("no XML"))) << e.what();
        continue;
      }
      EXPECT_TRUE(e.Message().contains(file)) << e.what();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("no XML document"))) << e.what();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("offset %1").arg(c.offset))) << e.what();
    }
  }
}

// Read in steps, a file loads as it does at once; the steps report a share that rises to the whole,
// a stop leaves the node as it was, and bytes that cannot be XML are refused before any step.
TEST(FreeNode, AFileReadInStepsLoadsTheSameAndCanBeStopped) {
  IFreeNode source = CreateRootFreeNode(QStringLiteral("显示屏"));
  // 5000 texts of 1000 characters make over 10 million bytes in UTF-16, above the 8388608 asserted
  // below. The changing letter helps a lost or misplaced piece show up in the comparison.
  for (int i = 0; i < 5000; ++i)
    source->AddChild(QStringLiteral("节目"))->SetText(QString(1000, QChar(u'a' + i % 26)));
  const QString file = Tmp(QStringLiteral("steps.xml"));
  source->SaveToFile(file);
  const qint64 size = QFile(file).size();
  ASSERT_GT(size, qint64(8) << 20);  // more than two steps

  IFreeNode whole = CreateRootFreeNode(QStringLiteral("x"));
  whole->LoadFromFile(file);
  IFreeNode stepped = CreateRootFreeNode(QStringLiteral("x"));
  std::vector<qint64> reports;
  ASSERT_TRUE(LoadXmlFileInSteps(*stepped, file, [&](qint64 done, qint64 total) {
    EXPECT_EQ(total, size);
    reports.push_back(done);
    return true;
  }));
  EXPECT_EQ(stepped->XML(), whole->XML());
  ASSERT_GE(reports.size(), 3u);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  // The first report must fall short of the size; otherwise the file was read in one piece and the
  // test showed nothing about steps.
  EXPECT_LT(reports.front(), size);
  EXPECT_EQ(reports.back(), size);

  IFreeNode stopped = CreateRootFreeNode(QStringLiteral("kept"));
  int steps = 0;
  // The first call gives 1 < 2 and goes on, the second gives 2 < 2 and stops, so a count of 2 also
  // shows that no call follows a stop.
  EXPECT_FALSE(LoadXmlFileInSteps(*stopped, file, [&](qint64, qint64) { return ++steps < 2; }));
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(stopped->NodeName(), QStringLiteral("kept"));

  WriteFile(file, QByteArray("\x01\x02") + QByteArray(16 << 20, '\x03'));
  steps = 0;
  // This callback never asks to stop, so the throw can come only from the bytes, and a count of 0
  // shows that it came before the first call.
  EXPECT_THROW(LoadXmlFileInSteps(*stopped, file, [&](qint64, qint64) { return ++steps > 0; }), EXmlError);
  EXPECT_EQ(steps, 0);
}

// Written in steps from a copy, a document gives the bytes of a direct save; the copy stands alone, the
// text size counts the bytes of every value, and a file that cannot be written fails with its name and stays as it was.
TEST(FreeNode, ACopyWrittenInStepsSavesTheSameBytes) {
  IFreeNode source = CreateRootFreeNode(QStringLiteral("显示屏"));
  source->SetAttribute(QStringLiteral("名称"), QStringLiteral("屏"));
  for (int i = 0; i < 3000; ++i)
    source->AddChild(QStringLiteral("节目"))->SetText(QString(1000, QChar(u'a' + i % 26)));
  // Names and tags are left out of the size: one attribute value of 3 bytes and 3000 texts of 1000
  // ASCII bytes give 3000003.
  EXPECT_EQ(XmlTextSize(*source), 3 + 3000 * 1000);  // "屏" is three bytes of UTF-8
  const QString whole = Tmp(QStringLiteral("whole.xml")), stepped = Tmp(QStringLiteral("stepped.xml"));
  // This must be saved before the source is changed below, because it holds the state the copy was
  // taken from. Nodes shared between source and copy would make the two files differ.
  source->SaveToFile(whole);

  const IFreeNode copy = CopyXmlDocument(*source);
  source->SetAttribute(QStringLiteral("名称"), QStringLiteral("changed"));
  source->ChildNodes(0)->SetText(QStringLiteral("changed"));
  std::vector<qint64> reports;
  // Unlike the loading callback this one returns nothing, so it cannot stop the save.
  SaveXmlFileInSteps(*copy, stepped, [&](qint64 done, qint64 total) {
    reports.push_back(done);
    EXPECT_LE(done, total);
  });
  EXPECT_EQ(ReadFile(stepped), ReadFile(whole));
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports.front(), 0);
  EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
  EXPECT_EQ(reports.back(), QFile(whole).size());

  const QString folder = Tmp(QStringLiteral("missing-folder/steps.xml"));
  try {
    SaveXmlFileInSteps(*copy, folder, {});
    ADD_FAILURE() << "no failure";
  } catch (const EXmlError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(folder)) << e.what();
  }
  EXPECT_FALSE(QFile::exists(folder));
}

TEST(FreeNode, PathLookup) {
  IFreeNode root = CreateRootFreeNode(QStringLiteral("Message"));
  root->AddChild(QStringLiteral("提示框"))->AddChild(QStringLiteral("超时"))->SetText(QStringLiteral("超时了"));
  IFreeNode found = root->SelectSingleNode(QStringLiteral("提示框/超时"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Text(), QStringLiteral("超时了"));
  // A path starts below the node it is called on, and each part names one level. An empty part
  // matches nothing, so a leading, trailing or doubled slash gives a null handle, as does an empty
  // path; none of them throws.
  for (const char* path : {"a/b", "提示框/b", "", "提示框/", "/提示框", "提示框//超时"})
    EXPECT_FALSE(root->SelectSingleNode(QString::fromUtf8(path))) << path;

  IFreeNode empty = root->AddChild(QStringLiteral("empty"));
  // FirstChild on a childless node gives a handle that is not null, so a caller must ask IsValid
  // instead of testing the handle itself.
  ASSERT_TRUE(empty->FirstChild());
  EXPECT_FALSE(empty->FirstChild()->IsValid());
  EXPECT_FALSE(empty->LastChild()->IsValid());
  EXPECT_EQ(found->Parent()->NodeName(), QStringLiteral("提示框"));
}

// The UTF-8 bytes are the text: set either way, read either way, saved alike; an element's text gathers
// its children's, and empty text leaves no text node.
TEST(FreeNode, TextAsBytesIsTheSameText) {
  const QString text = QStringLiteral("温度 <+10>&\r\nQk02AAAA==");
  IFreeNode root = CreateRootFreeNode(QStringLiteral("Screen"));
  IFreeNode byText = root->AddChild(QStringLiteral("内容"));
  byText->SetText(text);
  IFreeNode byBytes = root->AddChild(QStringLiteral("内容"));
  SetTextBytes(*byBytes, text.toUtf8());
  EXPECT_EQ(byBytes->Text(), text);
  EXPECT_EQ(TextBytes(*byText), text.toUtf8());
  EXPECT_EQ(byBytes->XML(), byText->XML());
  IFreeNode outer = root->AddChild(QStringLiteral("outer"));
  outer->AddChild(QStringLiteral("a"))->SetText(QStringLiteral("温"));
  outer->AddChild(QStringLiteral("b"))->SetText(QStringLiteral("度"));
  EXPECT_EQ(TextBytes(*outer), QStringLiteral("温度").toUtf8());
  SetTextBytes(*byBytes, {});
  EXPECT_EQ(byBytes->ChildCount(), 0);
  EXPECT_EQ(TextBytes(*byBytes), QByteArray());

  // Saved, a node is its markup in UTF-16LE after FF FE, characters beyond 16 bits included.
  root->SetAttribute(QStringLiteral("名"), QStringLiteral("𠀋 \"<>\" 😀"));
  QByteArray expected("\xFF\xFE", 2);
  const QString markup = root->XML();
  // The size counts UTF-16 units, so a character beyond 16 bits counts as two and fills four
  // bytes, as 𠀋 does with D840 DC0B.
  expected.append(reinterpret_cast<const char*>(markup.utf16()), markup.size() * 2);
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  root->SaveToStream(stream);
  EXPECT_EQ(stream.data(), expected);
  root->SaveToFile(Tmp(QStringLiteral("bytes.xml")));
  EXPECT_EQ(ReadFile(Tmp(QStringLiteral("bytes.xml"))), expected);
}

TEST(FreeNode, DeleteNodeByMarkup) {
  IFreeNode root = CreateRootFreeNode(QStringLiteral("r"));
  root->SetXML(QStringLiteral("<r><a x=\"1\"/><b/><a x=\"1\"/><A X=\"1\"/><c/></r>"));
  IFreeNode probe = CreateRootFreeNode(QStringLiteral("a"));
  probe->SetAttribute(QStringLiteral("x"), QStringLiteral("1"));
  // The probe belongs to another document, so matching goes by markup and not by identity. Each
  // matching child goes, and case is ignored: both lowercase a elements and the uppercase A are
  // removed, leaving two of five children.
  root->DeleteNode(probe);
  EXPECT_EQ(root->XML(), QStringLiteral("<r><b/><c/></r>"));
  IFreeNode other = CreateRootFreeNode(QStringLiteral("zz"));
  root->DeleteNode(other);
  EXPECT_EQ(root->ChildCount(), 2);
}

TEST(FreeNode, SwapNodeKeepsTheOthersInPlace) {
  for (bool firstPassedFirst : {true, false}) {
    IFreeNode root = CreateRootFreeNode(QStringLiteral("r"));
    root->SetXML(QStringLiteral("<r><a/><b/><c/><d/><e/></r>"));
    IFreeNode first = root->ChildNodes(0), last = root->ChildNodes(4);
    // The order of the arguments must not matter: either way a and e trade places while b, c and d
    // stay.
    if (firstPassedFirst)
      root->SwapNode(first, last);
    else
      root->SwapNode(last, first);
    EXPECT_EQ(root->XML(), QStringLiteral("<r><e/><b/><c/><d/><a/></r>"));
  }
  IFreeNode root = CreateRootFreeNode(QStringLiteral("r"));
  root->SetXML(QStringLiteral("<r><a/><b/></r>"));
  // Neighbours are the tight case, since moving one shifts the place of the other; here the later
  // one is also passed first.
  root->SwapNode(root->ChildNodes(1), root->ChildNodes(0));
  EXPECT_EQ(root->XML(), QStringLiteral("<r><b/><a/></r>"));
}

TEST(FreeNode, CopiesAcrossDocumentsAndOutlivesItsDocument) {
  IFreeNode child;
  {
    IFreeNode source = CreateRootFreeNode(QStringLiteral("src"));
    source->SetXML(QStringLiteral("<src><item k=\"v\"><sub>t</sub></item></src>"));
    IFreeNode target = CreateRootFreeNode(QStringLiteral("dst"));
    // The item arrives in the target's document with its attribute and child, and the returned
    // handle belongs there. Once the block ends, child is the only handle left, and it must still
    // reach the parent dst.
    child = target->AddChild(source->FirstChild());
  }
  EXPECT_EQ(child->XML(), QStringLiteral("<item k=\"v\"><sub>t</sub></item>"));
  EXPECT_EQ(child->Parent()->NodeName(), QStringLiteral("dst"));
  EXPECT_EQ(child->GetAttributeCount(), 1);
  EXPECT_EQ(child->GetAttributeName(0), QStringLiteral("k"));
}

TEST(FreeNode, AttributesWithLineBreaksAndMarkupRoundTrip) {
  IFreeNode root = CreateRootFreeNode(QStringLiteral("r"));
  // By the XML rules a raw line break in an attribute value is read as a space, so CR LF survives
  // only if it is written as character references. Both kinds of quote are included because either
  // may delimit the value.
  const QString value = QStringLiteral("line1\r\nline2 <&> \"quoted\" 'single'");
  root->SetAttribute(QStringLiteral("v"), value);
  IFreeNode again = CreateRootFreeNode(QStringLiteral("x"));
  again->SetXML(root->XML());
  EXPECT_EQ(again->GetAttribute(QStringLiteral("v")), value);
}

TEST(FreeNode, StreamsWithBom) {
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  IFreeNode root = CreateRootFreeNode(QStringLiteral("r"));
  root->SetText(QStringLiteral("内容"));
  root->SaveToStream(buffer);
  EXPECT_TRUE(buffer.data().startsWith(QByteArray("\xFF\xFE", 2)));

  QBuffer in;
  // The data must be set before open, as QBuffer refuses new data while it is open. The UTF-8 mark
  // has to be consumed: if kept, it would lead the text as U+FEFF and fail the comparison.
  in.setData(QByteArray("\xEF\xBB\xBF") + QStringLiteral("文本").toUtf8());
  in.open(QIODevice::ReadOnly);
  IFreeNode t = CreateRootFreeNode(QStringLiteral("t"));
  t->SetTextFromStream(in);
  EXPECT_EQ(t->Text(), QStringLiteral("文本"));
  EXPECT_EQ(t->CodeNO, 0xFFFE);
}
