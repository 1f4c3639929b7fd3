/*
 * Checks how screen documents are created, read, written, repaired and loaded, as a tree of a
 * screen holding programs that hold areas. Attribute order and exact spelling are part of the file
 * format here, so new nodes are compared with golden files and with literal lists. Other tests
 * pass nodes through the typed structures and back, or damage a document and see what the readers
 * and CheckScreenAreas make of it. The ScreenDoc fixture supplies the language texts, FixedContext
 * keeps new areas independent of the clock, and ScreenWithEveryKind builds the shared sample
 * document whose areas the tests address by position.
 */
#include "ledscreen/document/screendoc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ledscreen/document/areabounds.h"
#include "ledscreen/document/screendoc_areas.h"
#include "platform/system/dmservices.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// A file that cannot be opened gives an empty array. CheckGolden relies on this to report a
// missing golden file, as an expected file is never meant to be empty.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the stored order, since the tests compare the joined names and a moved attribute must show
// as a difference.
QStringList AttributeNames(const IFreeNode& node) {
  QStringList names;
  for (int i = 0; i < node->GetAttributeCount(); ++i) names << node->GetAttributeName(i);
  return names;
}

// Lists the direct children in document order and does not descend into them.
QStringList ChildNames(const IFreeNode& node) {
  QStringList names;
  for (int i = 0; i < node->ChildCount(); ++i) names << node->ChildNodes(i)->NodeName();
  return names;
}

// A fixed moment and fixed list positions, so that new areas are the same on every run.
TNewAreaContext FixedContext() {
  TNewAreaContext c;
  // The date lies in a leap February and the hour has one digit, so that the month-end and
  // time-format checks below have something to show.
  c.Now = QDateTime(QDate(2024, 2, 10), QTime(9, 5, 7));
  c.FontName = QStringLiteral("宋体");
  c.IsFontSize = true;
  c.ScreenColorIndex = 0;
  c.TextSizeIndex = 3;
  c.VoiceSizeIndex = 1;
  c.CountText = QStringLiteral("0000D00H00M");
  return c;
}

// The order matters beyond this table: ScreenWithEveryKind adds its areas in it, and tests then
// take child 0 as the subtitle, 7 as the picture and 9 as the cool word. A kind inserted in the
// middle shifts these positions.
const TAreaKind kAllKinds[] = {TAreaKind::akSubtitle,  TAreaKind::akText,    TAreaKind::akClock,
                               TAreaKind::akVirtualClock, TAreaKind::akBackClock, TAreaKind::akCount,
                               TAreaKind::akWeather,   TAreaKind::akPicture, TAreaKind::akGif,
                               TAreaKind::akAnimateWord, TAreaKind::akVoice};

// Indexed by the numeric value of the kind, so the words must stay in the order of the
// enumeration, and a new kind needs its word here or the lookup runs past the end. The words serve
// as golden file names and as test name suffixes, for which googletest takes only letters, digits
// and underscores.
const char* KindWord(TAreaKind kind) {
  static const char* words[] = {"subtitle", "text",    "clock", "analogclock", "countdown", "counttext",
                                "weather",  "picture", "gif",   "coolword",    "voice"};
  return words[static_cast<int>(kind)];
}

// Googletest builds a new fixture for each test, so a test that loads English leaves the next one
// to start with its own TDMServices.
class ScreenDoc : public ::testing::Test {
 protected:
  TDMServices dm;  // the Chinese language document
};

// Saves the node below the output folder and compares it byte for byte with the stored file, so
// even a change in spacing or attribute order counts. The output stays there for a comparison by
// hand. A failed ASSERT leaves this helper only; the calling test goes on.
void CheckGolden(const IFreeNode& node, const QString& name) {
  const QString out = test::OutputPath(QStringLiteral("screendoc/") + name);
  QDir().mkpath(QFileInfo(out).path());
  node->SaveToFile(out);
  const QString golden = test::DataPath(QStringLiteral("screendoc/") + name);
  // Golden files are rewritten only on request:
  //   build/test/tests/ledscreen_tests --gtest_filter='*ScreenDoc*' --regenerate-golden
  if (test::RegenerateGolden()) {
    // QFile::copy does not overwrite an existing file, so the old one has to go first. The result
    // of remove is ignored because a new golden file has nothing to remove.
    QFile::remove(golden);
    ASSERT_TRUE(QFile::copy(out, golden)) << golden.toStdString();
  }
  // Read after the optional rewrite, so a regenerating run compares against the file it has just
  // copied.
  const QByteArray expected = ReadFile(golden);
  ASSERT_FALSE(expected.isEmpty()) << "missing golden file " << golden.toStdString();
  EXPECT_EQ(ReadFile(out), expected) << "differs from " << golden.toStdString() << "; written to "
                                     << out.toStdString();
}

}  // namespace

// Joins the language fixture with a kind as parameter, so each kind becomes a test of its own that
// passes or fails separately.
class ScreenDocGolden : public ScreenDoc, public ::testing::WithParamInterface<TAreaKind> {};

TEST_P(ScreenDocGolden, NewAreaMatchesItsGoldenFile) {
  IFreeNode root = CreateDefaultScreen(true);
  IFreeNode program = AddProgram(root, QStringLiteral("N1111"));
  const TAreaKind kind = GetParam();
  // Fixed identities and the fixed context keep generated numbers and the current time out of the
  // saved file; otherwise no two runs would match.
  IFreeNode area = AddNewArea(program, kind, QStringLiteral("N2222"), AreaBaseName(kind) + u'1', FixedContext());
  CheckGolden(area, QString::fromLatin1(KindWord(kind)) + QStringLiteral(".xml"));
}

// Names each instance by its word, so that a filter can pick one kind, for example the one ending
// in /clock.
INSTANTIATE_TEST_SUITE_P(EveryKind, ScreenDocGolden, ::testing::ValuesIn(kAllKinds),
                         [](const auto& info) { return std::string(KindWord(info.param)); });

TEST_F(ScreenDoc, NewProgramAndDefaultScreenMatchTheirGoldenFiles) {
  IFreeNode root = CreateDefaultScreen(true);
  // The screen has to be saved before the program is added, or its golden file would contain the
  // program as well.
  CheckGolden(root, QStringLiteral("defaultscreen.xml"));
  CheckGolden(AddProgram(root, QStringLiteral("N1111")), QStringLiteral("program.xml"));
}

TEST_F(ScreenDoc, NewProgramHasItsAttributesInOrder) {
  IFreeNode root = CreateDefaultScreen(true);
  // Takes the number 1, so that the second program, created without a name, has to move on to 2.
  AddProgram(root, QStringLiteral("N7"), QStringLiteral("节目1"));
  IFreeNode program = AddProgram(root, QStringLiteral("N8"));
  EXPECT_EQ(AttributeNames(program).join(u','),
            QStringLiteral("编号,名称,播放方式,播放方式值,是否插播,边框_类型,边框_尺码,边框_自定义,边框_方向,边框_颜色,"
                           "播放时间_起始日期,播放时间_截至日期,播放时间_星期,播放时段,启用播放时间"));
  EXPECT_EQ(program->GetAttribute(dockey::Name), QStringLiteral("节目2"));  // lowest free number
  EXPECT_EQ(program->GetAttribute(dockey::Weeks), QStringLiteral("11111111"));
  EXPECT_EQ(program->GetAttribute(dockey::FromDate), QStringLiteral("2000-01-01"));
  EXPECT_EQ(program->GetAttribute(dockey::ToDate), QStringLiteral("2179-06-05"));
  EXPECT_EQ(program->GetAttribute(dockey::Periods), QString());
  // The two switches are spelled differently, false here and False on the next line. Both read as
  // the same value, but the file keeps each spelling, so the texts are compared and not the
  // booleans.
  EXPECT_EQ(program->GetAttribute(dockey::EnablePlayTime), QStringLiteral("false"));
  EXPECT_EQ(program->GetAttribute(dockey::IsInsert), QStringLiteral("False"));
  EXPECT_EQ(program->ChildCount(), 0);
}

TEST_F(ScreenDoc, NewSubtitleHasItsAttributesAndChildrenInOrder) {
  IFreeNode program = AddProgram(CreateDefaultScreen(true), QStringLiteral("N1"));
  IFreeNode area =
      AddNewArea(program, TAreaKind::akSubtitle, QStringLiteral("N2"), QStringLiteral("字幕1"), FixedContext());
  EXPECT_EQ(AttributeNames(area).join(u','),
            QStringLiteral("编号,名称,起点X,起点Y,动画方式,移动速度,停留时间,区域宽度,区域高度,边框_颜色,边框_方向,"
                           "边框_类型,边框_尺码,边框_自定义,单行显示,角度,行信息,首尾间隔,连续移动"));
  // Matches the attribute names above by position: 64 and 16, for instance, are the width and
  // height, and the empty texts belong to the custom border and the line information. A new
  // attribute needs an entry at the same place in both lists.
  const QStringList values = {"N2", "字幕1", "0", "0", "1", "10", "3", "64", "16", "0", "2", "0", "0", "", "false",
                              "0",  "",      "0", "false"};
  for (int i = 0; i < area->GetAttributeCount(); ++i)
    EXPECT_EQ(area->GetAttribute(area->GetAttributeName(i)), values[i]) << i;
  EXPECT_EQ(ChildNames(area).join(u','), QStringLiteral("内容,ShowStream,背景"));
  EXPECT_EQ(area->SelectSingleNode(dockey::Content)->Text(), QString());
  EXPECT_EQ(area->SelectSingleNode(dockey::ShowStream)->Text(), QString());
  IFreeNode background = area->SelectSingleNode(dockey::Background);
  EXPECT_EQ(AttributeNames(background).join(u','), QStringLiteral("类型,阙值,阙值G,阙值B,停留时间"));
  // Comparing the XML pins names, order and values at once. The kind -1 stands for no background,
  // while the thresholds and the stay time are written all the same.
  EXPECT_EQ(background->XML(), QStringLiteral("<背景 类型=\"-1\" 阙值=\"187\" 阙值G=\"255\" 阙值B=\"255\" 停留时间=\"10\"/>"));
}

TEST_F(ScreenDoc, EveryKindHasItsChildren) {
  IFreeNode program = AddProgram(CreateDefaultScreen(true), QStringLiteral("N1"));
  // Position matters as well as presence: the subtitle, picture and GIF have their preview between
  // content and background, the cool word has it last, and the clock and voice areas have none.
  struct Case {
    TAreaKind kind;
    const char* children;
  } cases[] = {
      {TAreaKind::akSubtitle, "内容,ShowStream,背景"}, {TAreaKind::akPicture, "内容,ShowPic,背景"},
      {TAreaKind::akGif, "内容,ShowGif,背景"},         {TAreaKind::akAnimateWord, "内容,背景,WordGifShow"},
      {TAreaKind::akClock, "内容,背景"},               {TAreaKind::akVoice, "内容,背景"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(KindWord(c.kind));
    IFreeNode area = AddNewArea(program, c.kind, QStringLiteral("N9"), QStringLiteral("x"), FixedContext());
    EXPECT_EQ(ChildNames(area).join(u','), QString::fromUtf8(c.children));
  }
}

TEST_F(ScreenDoc, KindDefaultsThatDependOnTheContext) {
  IFreeNode program = AddProgram(CreateDefaultScreen(true), QStringLiteral("N1"));
  const TNewAreaContext context = FixedContext();
  // Works on the node AddNewArea returns and does not search for it, so the same identity and name
  // can be used for every area added here.
  auto add = [&](TAreaKind kind, const TNewAreaContext& c) {
    return AddNewArea(program, kind, QStringLiteral("N5"), QStringLiteral("名字"), c);
  };
  IFreeNode clock = add(TAreaKind::akClock, context);
  // The font is stored as one text in braces, with the name first, then the size and the colour,
  // where 255 is red. With IsFontSize set, the font name of the context is used at size 8; without
  // it the result is Tahoma at size 12, as checked further down.
  EXPECT_EQ(clock->GetAttribute(dockey::Font), QStringLiteral("{宋体,8,255,1,0}"));
  // How this attribute is spelled depends on the kind: 0 for the clock, True for the analog clock
  // at the end of this test, false for the subtitle.
  EXPECT_EQ(clock->GetAttribute(dockey::SingleLine), QStringLiteral("0"));
  EXPECT_EQ(clock->GetAttribute(dockey::DisplayFormat),
            clock->GetAttribute(dockey::DateFormat) + u' ' + clock->GetAttribute(dockey::WeekFormat) + u' ' +
                clock->GetAttribute(dockey::TimeFormat));
  // The equation above would also hold if the formats were empty, so one of them is checked to
  // have content.
  EXPECT_FALSE(clock->GetAttribute(dockey::DateFormat).isEmpty());

  TNewAreaContext tahoma = context;
  tahoma.IsFontSize = false;
  EXPECT_EQ(add(TAreaKind::akBackClock, tahoma)->GetAttribute(dockey::Font), QStringLiteral("{Tahoma,12,255,1,0}"));
  IFreeNode countdown = add(TAreaKind::akBackClock, context);
  EXPECT_EQ(countdown->GetAttribute(dockey::TargetTime), QStringLiteral("2024-02-29"));  // end of a leap February
  EXPECT_EQ(countdown->GetAttribute(dockey::ExtraText), LangText(QStringLiteral("主界面元素/离月末")));

  IFreeNode count = add(TAreaKind::akCount, context);
  // The counter starts from the moment in the context, written with the one-digit hour of
  // DateTimeToText. The countdown above stores just a date.
  EXPECT_EQ(count->GetAttribute(dockey::TargetTime), QStringLiteral("2024-02-10 9:05:07"));
  EXPECT_EQ(count->GetAttribute(dockey::CountDown), QStringLiteral("1"));

  IFreeNode weather = add(TAreaKind::akWeather, context);
  // The same text is stored twice: here with the line break between temperature and humidity, and
  // in the next attribute with the two parts run together.
  EXPECT_EQ(weather->GetAttribute(dockey::DisplayFormat), QStringLiteral("温度 TT℃\r\n湿度 ZZ%"));
  EXPECT_EQ(weather->GetAttribute(dockey::Format), QStringLiteral("温度 TT℃湿度 ZZ%"));

  // A new text area shows its own name. Its content is an attribute, whereas the subtitle keeps
  // its content in a child node.
  EXPECT_EQ(add(TAreaKind::akText, context)->GetAttribute(dockey::Content), QStringLiteral("名字"));
  EXPECT_EQ(add(TAreaKind::akVirtualClock, context)->GetAttribute(dockey::SingleLine), QStringLiteral("True"));
}

TEST_F(ScreenDoc, PictureThresholdsFollowTheScreenColour) {
  // Index 0 gives 128 to the first threshold alone, index 1 to the first two and index 2 to all
  // three; the rest stay at 255. An unknown index or a text that is no number is treated like
  // index 2.
  struct Case {
    const char* name;
    const char* colorIndex;
    const char* thresholds;
  } cases[] = {{"single", "0", "128,255,255"}, {"dual", "1", "128,128,255"}, {"three", "2", "128,128,128"},
               {"unknown", "7", "128,128,128"}, {"no_number", "x", "128,128,128"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IFreeNode root = CreateDefaultScreen(true);
    // Must be set before TNewAreaContext::Current is called below, since that call takes the
    // colour from the document as it stands then.
    root->SetAttribute(dockey::ScreenColorIndex, QString::fromLatin1(c.colorIndex));
    IFreeNode program = AddProgram(root, QStringLiteral("N1"));
    for (TAreaKind kind : {TAreaKind::akPicture, TAreaKind::akGif}) {
      IFreeNode area = AddNewArea(program, kind, QStringLiteral("N2"), QStringLiteral("图片1"),
                                  TNewAreaContext::Current(program));
      EXPECT_EQ(QStringList({area->GetAttribute(dockey::Threshold), area->GetAttribute(dockey::ThresholdG),
                             area->GetAttribute(dockey::ThresholdB)})
                    .join(u','),
                QString::fromLatin1(c.thresholds));
    }
  }
}

TEST_F(ScreenDoc, DefaultScreen) {
  const TScreenProps p = ReadScreenProps(CreateDefaultScreen(true));
  EXPECT_EQ(p.ScreenWidth, 32);
  EXPECT_EQ(p.ScreenHeight, 16);
  EXPECT_EQ(p.ScreenColorIndex, 0);
  EXPECT_EQ(p.ScanTypeIndex, 4);
  EXPECT_EQ(p.OEPoleIndex, 1);
  EXPECT_EQ(p.LightMode, QStringLiteral("默认"));
  EXPECT_EQ(p.FixLight, 15);
  EXPECT_EQ(p.DeviceNO, 1);
  EXPECT_EQ(p.CardLanguage, 0);
  EXPECT_EQ(p.DeviceName, QStringLiteral("显示屏"));
  EXPECT_EQ(p.ScreenColor, LanguageListName(QStringLiteral("配置参数/屏幕颜色"), 0));
  EXPECT_FALSE(p.ScanType.isEmpty());
  // A default screen carries no identity; it gets one when a saved document is loaded, as
  // OpeningAFileWithoutIdentityAddsOneThatStays shows.
  EXPECT_FALSE(CreateDefaultScreen(true)->HasAttribute(dockey::ID));
  // Start-up writes the scan type before the indexes and the polarity texts after them.
  const QString order = AttributeNames(CreateDefaultScreen(true)).join(u',');
  EXPECT_TRUE(order.contains(QStringLiteral(
      "屏高点数,扫描类型,数据极性INDEX,OE极性INDEX,RGB类型INDEX,数据极性,OE极性,扫描类型INDEX,屏幕参数,")))
      << order.toStdString();
  // A screen written from fresh properties has its scan type after the polarity texts and before
  // the indexes. The two ways to create a screen thus differ in attribute order, and both orders
  // have to be kept.
  TScreenProps fresh;
  ApplyNewScreenDefaults(fresh);
  IFreeNode created = CreateScreenDocument();
  WriteScreenProps(created, fresh);
  EXPECT_TRUE(AttributeNames(created).join(u',').contains(
      QStringLiteral("屏高点数,数据极性,OE极性,扫描类型,数据极性INDEX,OE极性INDEX,RGB类型INDEX,扫描类型INDEX,")));
  EXPECT_EQ(ScreenTypeOf(CreateDefaultScreen(true)), 1);
}

// A program's name leads a message about it, after a colon as the language writes one: English puts a
// space after it.
TEST_F(ScreenDoc, AProgramsNameLeadsItsMessageAfterTheLanguagesColon) {
  IFreeNode root = CreateScreenDocument();
  // A bare program node is enough, because the message needs nothing from it but the name.
  IFreeNode program = root->AddChild(dockey::Program);
  program->SetAttribute(dockey::Name, QStringLiteral("Program2"));
  const QStringList areas{QStringLiteral("Subtitle1"), QStringLiteral("Clock1")};
  EXPECT_EQ(OverlapsText(program, areas), QStringLiteral("Program2:当前节目有相交区域 (Subtitle1, Clock1)"));
  // The same nodes give an English message after the switch, so the text is looked up at each call
  // and not kept from the first one.
  dm.LoadLanguage(QStringLiteral("Language\\English.xml"));
  EXPECT_EQ(OverlapsText(program, areas), QStringLiteral("Program2: Areas of this program overlap (Subtitle1, Clock1)"));
}

TEST_F(ScreenDoc, BrightnessModeIsTheLiteralWordInEveryLanguage) {
  dm.LoadLanguage(QStringLiteral("Language\\English.xml"));
  // The language changes the device name to Screen, yet the brightness mode stays the Chinese
  // word, because that word is a stored value which the reader compares and not a caption.
  IFreeNode root = CreateDefaultScreen(false);
  EXPECT_EQ(root->GetAttribute(dockey::LightMode), QStringLiteral("默认"));
  EXPECT_EQ(root->GetAttribute(dockey::CardLanguage), QStringLiteral("1"));
  EXPECT_EQ(root->GetAttribute(dockey::DeviceName), QStringLiteral("Screen"));

  EXPECT_EQ(ScreenBrightnessMode(root), TBrightnessMode::bmFixed);
  // A translated caption is no mode word: it goes as the fixed level, as does a missing one.
  const std::pair<const char*, TBrightnessMode> words[] = {{"自动调节", TBrightnessMode::bmAutoFit},
                                                           {"自定义", TBrightnessMode::bmByTime},
                                                           {"默认", TBrightnessMode::bmFixed},
                                                           {"Default", TBrightnessMode::bmFixed},
                                                           {"", TBrightnessMode::bmFixed}};
  for (const auto& [word, mode] : words) {
    root->SetAttribute(dockey::LightMode, QString::fromUtf8(word));
    EXPECT_EQ(ScreenBrightnessMode(root), mode) << word;
  }

  TScreenProps props;
  props.LightMode = QStringLiteral("Default");  // as a dialog might hand it over
  props.ScreenHeight = 32;
  // Replaces the mode text even though it is not empty, so a translated caption cannot get from
  // the properties into the file.
  ApplyNewScreenDefaults(props);
  EXPECT_EQ(props.LightMode, QStringLiteral("默认"));
}

TEST_F(ScreenDoc, NewScreenDefaults) {
  // Low screens start enlarged: heights 8 and 16 get zoom step 2, heights 32 and 128 get 1.
  struct Case {
    int height;
    int zoom;
  } cases[] = {{8, 2}, {16, 2}, {32, 1}, {128, 1}};
  for (const Case& c : cases) {
    TScreenProps props;
    props.ScreenHeight = c.height;
    ApplyNewScreenDefaults(props);
    EXPECT_EQ(props.ZoomStep, c.zoom) << c.height;
  }
  TScreenProps props;
  ApplyNewScreenDefaults(props);
  IFreeNode root = CreateScreenDocument();
  WriteScreenProps(root, props);
  // These default times are stored with a two-digit hour, unlike the output of TimeToText, which
  // would give 6:30:00.
  EXPECT_EQ(root->GetAttribute(dockey::LightTime(1)), QStringLiteral("06:30:00"));
  EXPECT_EQ(root->GetAttribute(dockey::LightTime(4)), QStringLiteral("17:30:00"));
  EXPECT_EQ(root->GetAttribute(dockey::LightUse(2)), QStringLiteral("False"));
  EXPECT_EQ(root->GetAttribute(dockey::LightLevel(3)), QStringLiteral("255"));
  EXPECT_EQ(root->GetAttribute(dockey::PowerOffTime), QStringLiteral("00:00:00"));
  EXPECT_EQ(root->GetAttribute(dockey::Magnify), QStringLiteral("3"));
  // Writing and reading must give back equal properties, so a property that is added to one
  // direction only would show here if its default is not what the reader falls back to.
  EXPECT_EQ(ReadScreenProps(root), props);
}

TEST_F(ScreenDoc, ScreenTypeIsTheColourIndexPlusOne) {
  IFreeNode root = CreateDefaultScreen(true);
  // Index 2 gives type 3, for example. An empty text or one that is no number gives 255 and raises
  // no error.
  for (auto [text, type] : {std::pair{"0", 1}, {"1", 2}, {"2", 3}, {"", 255}, {"two", 255}}) {
    root->SetAttribute(dockey::ScreenColorIndex, QString::fromLatin1(text));
    EXPECT_EQ(ScreenTypeOf(root), type) << text;
  }
}

TEST_F(ScreenDoc, MissingRequiredAttributeFailsWithItsName) {
  IFreeNode program = AddProgram(CreateDefaultScreen(true), QStringLiteral("N1"));
  IFreeNode area =
      AddNewArea(program, TAreaKind::akSubtitle, QStringLiteral("N2"), QStringLiteral("字幕1"), FixedContext());
  QString xml = area->XML();
  // Cuts the attribute out together with its leading blank, which leaves well-formed XML. The text
  // must match what the writer produced; if it did not, ReadArea would succeed and FAIL would
  // report it.
  xml.replace(QStringLiteral(" 起点X=\"0\""), QString());
  IFreeNode broken = CreateRootFreeNode(QStringLiteral("x"));
  broken->SetXML(xml);
  try {
    ReadArea(broken);
    FAIL();
  } catch (const EXmlError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("xml can not find the Attribute![起点X]"));
  }

  IFreeNode bareProgram = CreateRootFreeNode(dockey::Program);
  // With the identity present, the name is the first attribute found missing, and the message has
  // to give exactly that one.
  bareProgram->SetAttribute(dockey::ID, QStringLiteral("N1"));
  try {
    ReadProgramProps(bareProgram);
    FAIL();
  } catch (const EXmlError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("xml can not find the Attribute![名称]"));
  }
}

TEST_F(ScreenDoc, OptionalAttributesMayBeMissing) {
  IFreeNode program = AddProgram(CreateDefaultScreen(true), QStringLiteral("N1"));
  program->SetXML(program->XML().remove(QStringLiteral(" 启用播放时间=\"false\"")));
  EXPECT_FALSE(ReadProgramProps(program).EnablePlayTime);
  // The limit is optional: a missing attribute leaves it unset, which is not the same as a stored
  // 0.
  EXPECT_FALSE(ReadProgramProps(program).MaxSize);

  IFreeNode subtitle = CreateRootFreeNode(QStringLiteral("字幕"));
  WriteArea(subtitle, NewArea(TAreaKind::akSubtitle, QStringLiteral("N2"), QStringLiteral("字幕1"), FixedContext()));
  QString xml = subtitle->XML();
  // The fragments must follow the writer's spelling to the letter, since remove passes over a text
  // it does not find without a word.
  for (const char* key : {" 连续移动=\"false\"", " 边框_尺码=\"0\"", " 首尾间隔=\"0\"", " 单行显示=\"false\""})
    xml.remove(QString::fromUtf8(key));
  subtitle->SetXML(xml);
  const TAreaNode read = ReadArea(subtitle);
  EXPECT_FALSE(read.Common.SingleLine);
  EXPECT_EQ(read.Common.BorderSize, 0);
  EXPECT_FALSE(std::get<TSubtitleProps>(read.Props).Continuous);
  // Vertical is an optional boolean, so this checks that it is unset, not that it holds false. A
  // new subtitle writes no such attribute.
  EXPECT_FALSE(std::get<TSubtitleProps>(read.Props).Vertical);
  EXPECT_FALSE(read.MaxSize);

  IFreeNode text = CreateRootFreeNode(QStringLiteral("文本"));
  TAreaNode newText = NewArea(TAreaKind::akText, QStringLiteral("N3"), QStringLiteral("文本1"), FixedContext());
  // A name other than the fallback is stored first, so the default font read at the end cannot be
  // a left-over of the written one.
  std::get<TTextProps>(newText.Props).FontName = QStringLiteral("Arial");
  WriteArea(text, newText);
  text->SetXML(text->XML().remove(QStringLiteral(" 字体=\"Arial\"")));
  EXPECT_EQ(std::get<TTextProps>(ReadArea(text).Props).FontName, QStringLiteral("宋体"));
}

TEST_F(ScreenDoc, SingleLineAndOtherLenientBooleansReadEveryForm) {
  // The last case is the lenient one: a word that is no boolean reads as false, where TextToBool
  // would throw.
  struct Case {
    const char* text;
    bool value;
  } cases[] = {{"0", false}, {"-1", true}, {"False", false}, {"true", true}, {"TRUE", true}, {"maybe", false}};
  IFreeNode area = CreateRootFreeNode(QStringLiteral("字幕"));
  WriteArea(area, NewArea(TAreaKind::akSubtitle, QStringLiteral("N2"), QStringLiteral("字幕1"), FixedContext()));
  for (const Case& c : cases) {
    area->SetAttribute(dockey::SingleLine, QString::fromLatin1(c.text));
    area->SetAttribute(dockey::Continuous, QString::fromLatin1(c.text));
    area->SetAttribute(dockey::Vertical, QString::fromLatin1(c.text));
    const TAreaNode read = ReadArea(area);
    EXPECT_EQ(read.Common.SingleLine, c.value) << c.text;
    EXPECT_EQ(std::get<TSubtitleProps>(read.Props).Continuous, c.value) << c.text;
    // Compared with a filled optional, so an attribute that is present must give a set value, even
    // if it is false. Only a missing one leaves it unset.
    EXPECT_EQ(std::get<TSubtitleProps>(read.Props).Vertical, std::optional<bool>(c.value)) << c.text;
  }
}

TEST_F(ScreenDoc, BackgroundKindThatIsNoNumberIsNone) {
  IFreeNode area = CreateRootFreeNode(QStringLiteral("图片"));
  WriteArea(area, NewArea(TAreaKind::akPicture, QStringLiteral("N2"), QStringLiteral("图片1"), FixedContext()));
  // A word in place of the number must not make the area unreadable; the kind becomes -1, the same
  // value a new subtitle has.
  area->SelectSingleNode(dockey::Background)->SetAttribute(dockey::BackKind, QStringLiteral("自定义GIF"));
  EXPECT_EQ(ReadArea(area).Background.Kind, -1);
  area->SelectSingleNode(dockey::Background)->SetAttribute(dockey::BackKind, QStringLiteral("3"));
  EXPECT_EQ(ReadArea(area).Background.Kind, 3);
}

TEST_F(ScreenDoc, BackgroundThresholdsAndStayTimeAreReadFromTheFile) {
  IFreeNode area = CreateRootFreeNode(QStringLiteral("炫酷字"));
  WriteArea(area, NewArea(TAreaKind::akAnimateWord, QStringLiteral("N3"), QStringLiteral("炫酷字1"), FixedContext()));
  IFreeNode background = area->SelectSingleNode(dockey::Background);
  // Four different numbers, so that two values read from each other's attributes would be noticed.
  background->SetAttribute(dockey::Threshold, QStringLiteral("11"));
  background->SetAttribute(dockey::ThresholdG, QStringLiteral("22"));
  background->SetAttribute(dockey::ThresholdB, QStringLiteral("33"));
  background->SetAttribute(dockey::StaySeconds, QStringLiteral("44"));
  // The area has a blue threshold under the same key as its background. Different values, 55 here
  // and 33 there, show that each is read from its own node.
  area->SetAttribute(dockey::ThresholdB, QStringLiteral("55"));
  const TAreaNode read = ReadArea(area);
  EXPECT_EQ(read.Background.Threshold, 11);
  EXPECT_EQ(read.Background.ThresholdG, 22);
  EXPECT_EQ(read.Background.ThresholdB, 33);
  EXPECT_EQ(read.Background.StaySeconds, 44);
  EXPECT_EQ(std::get<TAnimateWordProps>(read.Props).ThresholdB, 55);
}

TEST_F(ScreenDoc, AreaElementNamesAndIdentitiesIgnoreCase) {
  EXPECT_EQ(AreaKindOf(QStringLiteral("字幕")), TAreaKind::akSubtitle);
  EXPECT_EQ(AreaKindOf(QStringLiteral("炫酷字")), TAreaKind::akAnimateWord);
  // A program element is no area, so the result is empty and not some default kind.
  EXPECT_FALSE(AreaKindOf(QStringLiteral("节目")));
  for (TAreaKind kind : kAllKinds) EXPECT_EQ(AreaKindOf(AreaNodeName(kind)), kind);

  IFreeNode program = AddProgram(CreateDefaultScreen(true), QStringLiteral("N1"));
  AddNewArea(program, TAreaKind::akText, QStringLiteral("Nabc1"), QStringLiteral("文本1"), FixedContext());
  IFreeNode second =
      AddNewArea(program, TAreaKind::akText, QStringLiteral("N22"), QStringLiteral("文本3"), FixedContext());
  // Differs from the stored identity in the case of all its letters, and must still find the area.
  IFreeNode found = FindChildByID(program, QStringLiteral("nABC1"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetAttribute(dockey::Name), QStringLiteral("文本1"));
  // N2 is the beginning of N22 but must not match it: identities are compared whole.
  EXPECT_FALSE(FindChildByID(program, QStringLiteral("N2")));
  // The numbers 1 and 3 are in use, so the gap at 2 is filled. Once the second area is renamed to
  // 2, number 3 is free again and comes next.
  EXPECT_EQ(MakeUniqueName(program, QStringLiteral("文本")), QStringLiteral("文本2"));
  second->SetAttribute(dockey::Name, QStringLiteral("文本2"));
  EXPECT_EQ(MakeUniqueName(program, QStringLiteral("文本")), QStringLiteral("文本3"));
}

namespace {

// One program holding one area of every kind, with content in the areas that carry some.
IFreeNode ScreenWithEveryKind() {
  TScreenProps screen = DefaultScreenProps(true);
  // A fixed identity, so that building the document twice gives the same screen attributes.
  screen.ID = QStringLiteral("P77");
  IFreeNode root = CreateScreenDocument();
  WriteScreenProps(root, screen);
  IFreeNode program = AddProgram(root, QStringLiteral("N1"));
  program->SetAttribute(dockey::Periods, QStringLiteral("8:00-12:00,13:30-18:00"));
  // Set here because the limit is optional: the round trip would otherwise not show whether a
  // stored one survives.
  program->SetAttribute(dockey::MaxSize, QStringLiteral("3"));
  QImage image(4, 2, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 0));
  // Numbers the identities from N10 on, so the area at position i is N(10 + i) and the picture at
  // 7 is N17, which the error message test relies on. Left takes the number after it was raised,
  // 11 for N10, so no two areas share a position.
  int n = 10;
  for (TAreaKind kind : kAllKinds) {
    TNewAreaContext context = FixedContext();
    // Handed to each kind, and read back later from the cool word area, the one at position 9.
    context.CoolWordRVF = "cool word document";
    TAreaNode area = NewArea(kind, QStringLiteral("N%1").arg(n++), AreaBaseName(kind) + u'1', context);
    area.Common.Left = n;
    area.MaxSize = 2;
    if (kind == TAreaKind::akSubtitle) {
      // Rich text as content and a picture as preview, so that one area exercises both decoders.
      area.Content = RVFToBase64("subtitle document");
      area.Preview = GraphicToBase64(PictureFromBitmap(image));
      std::get<TSubtitleProps>(area.Props).ControlWidth = 120;
      std::get<TSubtitleProps>(area.Props).ControlHeight = 40;
      std::get<TSubtitleProps>(area.Props).Vertical = true;
    }
    if (kind == TAreaKind::akPicture) {
      area.Content = GraphicToBase64(PictureFromBitmap(image));
      area.Background.Kind = 3;
      // Signature and end mark alone count as a GIF: the readers take it, and CheckScreenAreas
      // finds no damage in this document.
      area.Background.Picture = GraphicToBase64(PictureFromGifBytes(QByteArray("GIF89a;")));
    }
    AddArea(program, area);
  }
  return root;
}

}  // namespace

TEST_F(ScreenDoc, ScreenWithEveryKindRoundTripsUnchanged) {
  IFreeNode root = ScreenWithEveryKind();
  const QString first = test::TempRoot() + QStringLiteral("/every-kind.led");
  root->SaveToFile(first);

  IFreeNode loaded = CreateRootFreeNode(dockey::Screen);
  loaded->LoadFromFile(first);
  // First the tree itself: saving and loading must not change a character of its XML. The rebuild
  // below then checks the typed structures.
  EXPECT_EQ(loaded->XML(), root->XML());
  EXPECT_EQ(ReadScreenProps(loaded), ReadScreenProps(root));
  IFreeNode program = loaded->ChildNodes(0);
  EXPECT_EQ(ReadProgramProps(program), ReadProgramProps(root->ChildNodes(0)));
  ASSERT_EQ(program->ChildCount(), kAreaKindCount);

  // Reading every node and writing it into a fresh document gives the same file.
  IFreeNode rebuilt = CreateScreenDocument();
  WriteScreenProps(rebuilt, ReadScreenProps(loaded));
  // A bare node and not AddProgram, so no defaults are there beforehand and the order of the
  // attributes in the second file comes from WriteProgramProps alone.
  IFreeNode rebuiltProgram = rebuilt->AddChild(dockey::Program);
  WriteProgramProps(rebuiltProgram, ReadProgramProps(program));
  for (int i = 0; i < program->ChildCount(); ++i) {
    const TAreaNode area = ReadArea(program->ChildNodes(i));
    EXPECT_EQ(area.Kind(), kAllKinds[i]);
    EXPECT_EQ(area, ReadArea(root->ChildNodes(0)->ChildNodes(i))) << KindWord(kAllKinds[i]);
    AddArea(rebuiltProgram, area);
  }
  const QString second = test::TempRoot() + QStringLiteral("/every-kind-rebuilt.led");
  rebuilt->SaveToFile(second);
  // Comparing bytes also catches what the structures do not hold: an attribute that ReadArea
  // ignores would be missing from the second file.
  EXPECT_EQ(ReadFile(second), ReadFile(first));

  EXPECT_EQ(ReadAreaRichText(program->ChildNodes(0)), QByteArray("subtitle document"));
  EXPECT_EQ(ReadAreaRichText(program->ChildNodes(9)), QByteArray("cool word document"));
  // The last pixel of the 4 by 2 picture.
  EXPECT_EQ(ReadAreaPicture(program->ChildNodes(7), dockey::Content).Bitmap.pixel(3, 1), qRgb(255, 0, 0));
  EXPECT_TRUE(ReadAreaPicture(program->ChildNodes(7), dockey::Background).IsGif());
}

TEST_F(ScreenDoc, CorruptContentFailsClearlyAndTheRestStaysLoaded) {
  IFreeNode root = ScreenWithEveryKind();
  IFreeNode program = root->ChildNodes(0);
  // The asterisk is outside the Base64 alphabet, so this content already fails at the first
  // decoding step.
  program->ChildNodes(7)->SelectSingleNode(dockey::Content)->SetText(QStringLiteral("Qk0*broken"));
  const QByteArray packed = PackRVF("subtitle document");
  // Here the Base64 text is intact and the packed data inside is not. A zlib stream ends with a
  // four-byte checksum, so these four bytes are just that, and the stream no longer ends properly.
  program->ChildNodes(0)->SelectSingleNode(dockey::Content)->SetText(EncodeBase64Lines(packed.left(packed.size() - 4)));
  const QString file = test::TempRoot() + QStringLiteral("/corrupt.led");
  root->SaveToFile(file);

  IFreeNode loaded = CreateRootFreeNode(dockey::Screen);
  loaded->LoadFromFile(file);
  IFreeNode areas = loaded->ChildNodes(0);
  ASSERT_EQ(areas->ChildCount(), kAreaKindCount);
  // ReadArea does not complain about damaged content. The damage shows when ReadAreaPicture or
  // ReadAreaRichText decodes it, so one bad area does not keep the document from opening.
  for (int i = 0; i < areas->ChildCount(); ++i) EXPECT_NO_THROW(ReadArea(areas->ChildNodes(i)));

  try {
    ReadAreaPicture(areas->ChildNodes(7), dockey::Content);
    FAIL();
  } catch (const EScreenDocError& e) {
    // The message leads to the place of the damage with element name, identity and child node; N17
    // is the area at position 7.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("图片 N17/内容: The picture data is corrupt"))) << e.what();
  }
  try {
    ReadAreaRichText(areas->ChildNodes(0));
    FAIL();
  } catch (const EScreenDocError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("字幕 N10/内容: The rich text data is corrupt"))) << e.what();
  }
  // The picture's preview, its background and the other areas' content still decode.
  EXPECT_TRUE(ReadAreaPicture(areas->ChildNodes(7), dockey::Background).IsGif());
  EXPECT_FALSE(ReadAreaPicture(areas->ChildNodes(0), dockey::ShowStream).IsEmpty());
  EXPECT_EQ(ReadAreaRichText(areas->ChildNodes(9)), QByteArray("cool word document"));
}

// Each area with damaged data is named once, whatever it holds damaged; what cannot be read at all
// leaves the document, the rest of every area stays.
TEST_F(ScreenDoc, CheckingTheAreasNamesEachDamagedAreaOnce) {
  IFreeNode root = ScreenWithEveryKind();
  IFreeNode program = root->ChildNodes(0);
  IFreeNode picture = program->ChildNodes(7), subtitle = program->ChildNodes(0);
  picture->SelectSingleNode(dockey::Content)->SetText(QStringLiteral("Qk0*broken"));
  const QByteArray packed = PackRVF("subtitle document");
  subtitle->SelectSingleNode(dockey::Content)->SetText(EncodeBase64Lines(packed.left(packed.size() - 4)));
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QByteArray bmp = BitmapToBmpBytes(image);
  // Cuts from the end, so the BMP header stays and announces more data than there is. The subtitle
  // now has two damaged parts.
  subtitle->SelectSingleNode(dockey::ShowStream)->SetText(EncodeBase64Lines(bmp.left(bmp.size() - 30)));
  // Kept before the check, because CheckScreenAreas alters the document it is given.
  const QString pictureBackground = picture->SelectSingleNode(dockey::Background)->Text();

  const std::vector<TDamagedArea> damaged = CheckScreenAreas(root);
  // Three damaged parts but two entries: both parts of the subtitle go into one reason. The
  // entries follow the order of the areas, so the subtitle comes before the picture although it
  // was damaged later.
  ASSERT_EQ(damaged.size(), 2u);
  EXPECT_EQ(damaged[0].Name, subtitle->GetAttribute(dockey::Name));
  EXPECT_TRUE(damaged[0].Reason.contains(dockey::Content)) << damaged[0].Reason.toStdString();
  EXPECT_TRUE(damaged[0].Reason.contains(dockey::ShowStream)) << damaged[0].Reason.toStdString();
  EXPECT_EQ(damaged[1].Name, picture->GetAttribute(dockey::Name));
  EXPECT_TRUE(damaged[1].Reason.contains(QStringLiteral("corrupt"))) << damaged[1].Reason.toStdString();

  // Nothing that reads the areas later meets the damage again; the sound parts are as they were.
  for (int i = 0; i < program->ChildCount(); ++i) EXPECT_NO_THROW(ReadArea(program->ChildNodes(i)));
  // A part that could not be decoded is now empty, which the readers accept as no content.
  EXPECT_TRUE(ReadAreaPicture(picture, dockey::Content).IsEmpty());
  EXPECT_TRUE(ReadAreaRichText(subtitle).isEmpty());
  EXPECT_EQ(picture->SelectSingleNode(dockey::Background)->Text(), pictureBackground);
  EXPECT_EQ(ReadAreaRichText(program->ChildNodes(9)), QByteArray("cool word document"));
  EXPECT_TRUE(CheckScreenAreas(ScreenWithEveryKind()).empty());
}

namespace tavrino {
// Lets googletest print a readable problem when the lists below differ. It has to be in the
// namespace of its type, since googletest finds it by argument-dependent lookup.
void PrintTo(const TValueProblem& p, std::ostream* os) {
  *os << int(p.Rule) << ' ' << p.Key.toStdString() << "='" << p.Text.toStdString() << "' -> " << p.StandIn.toStdString()
      << " [" << p.Min << ", " << p.Max << ']';
}
}  // namespace tavrino

// Values its dialogs would not take: thresholds of a colour the screen does not have are never read and
// stay as written; a screen of more dots than a card drives gets the widest width that fits.
TEST_F(ScreenDoc, ValuesTheDialogsWouldNotTakeAreNamedAndReplaced) {
  for (int colorIndex = 0; colorIndex <= 2; ++colorIndex) {
    SCOPED_TRACE(colorIndex);
    IFreeNode root = ScreenWithEveryKind();
    root->SetAttribute(dockey::ScreenColorIndex, QString::number(colorIndex));
    const IFreeNode picture = root->ChildNodes(0)->ChildNodes(7);
    const IFreeNode background = picture->SelectSingleNode(dockey::Background);
    // The same four bad values go in for every screen colour: two thresholds on the area, and a
    // threshold and a stay time on its background. What is reported depends on the colour: two
    // problems for index 0, three for index 1, four for index 2.
    picture->SetAttribute(dockey::ThresholdG, QStringLiteral("x"));
    picture->SetAttribute(dockey::ThresholdB, QStringLiteral("x"));
    background->SetAttribute(dockey::Threshold, QStringLiteral("300"));
    background->SetAttribute(dockey::StaySeconds, QStringLiteral("0"));
    const std::vector<TDamagedArea> damaged = CheckScreenAreas(root);
    ASSERT_EQ(damaged.size(), 1u);
    EXPECT_EQ(damaged[0].Name, picture->GetAttribute(dockey::Name));
    EXPECT_EQ(damaged[0].Owner, TDamagedArea::doArea);
    EXPECT_EQ(damaged[0].Program, root->ChildNodes(0)->GetAttribute(dockey::Name));
    // Reason tells of data that could not be decoded. Replaced values are listed in Values
    // instead, so it stays empty here.
    EXPECT_TRUE(damaged[0].Reason.isEmpty());
    std::vector<TValueProblem> expected;
    // What a new picture on the screen gets stands in for a threshold that is no number.
    if (colorIndex >= 1) expected.push_back({TValueProblem::vrNotANumber, dockey::ThresholdG, "x", "128", 0, 255});
    if (colorIndex >= 2) expected.push_back({TValueProblem::vrNotANumber, dockey::ThresholdB, "x", "128", 0, 255});
    // A number outside its range moves to the nearest limit, 300 to 255 and 0 to 1, while a text
    // that is no number gets a default. The list is compared in order: attributes of the area
    // first, then those of its background.
    expected.push_back({TValueProblem::vrOutside, dockey::Threshold, "300", "255", 0, 255});
    expected.push_back({TValueProblem::vrOutside, dockey::StaySeconds, "0", "1", 1, 15});
    EXPECT_EQ(damaged[0].Values, expected);
    EXPECT_EQ(picture->GetAttribute(dockey::ThresholdG), colorIndex >= 1 ? QStringLiteral("128") : QStringLiteral("x"));
    EXPECT_EQ(picture->GetAttribute(dockey::ThresholdB), colorIndex >= 2 ? QStringLiteral("128") : QStringLiteral("x"));
    EXPECT_EQ(background->GetAttribute(dockey::Threshold), QStringLiteral("255"));
    EXPECT_EQ(background->GetAttribute(dockey::StaySeconds), QStringLiteral("1"));
    // With index 2 both texts x have been replaced, so only then does the test demand that the
    // whole area can be read.
    if (colorIndex == 2) {
      EXPECT_NO_THROW(ReadArea(picture));
    }
  }
  // For a height of 9000 the width becomes 58: that makes 522000 dots, while 59 would make 531000
  // and be too many. The second case breaks the range and the dot limit together but is reported
  // once, as outside. At height 32 the range alone decides and gives 9000, and a width that is no
  // number becomes 1.
  const struct {
    const char *Width, *Height;
    TValueProblem::TRule Rule;
    const char* StandIn;
  } screens[] = {{"9000", "9000", TValueProblem::vrTooManyDots, "58"},
                 {"99999", "9000", TValueProblem::vrOutside, "58"},
                 {"99999", "32", TValueProblem::vrOutside, "9000"},
                 {"wide", "32", TValueProblem::vrNotANumber, "1"}};
  for (const auto& c : screens) {
    SCOPED_TRACE(std::string(c.Width) + " x " + c.Height);
    IFreeNode root = ScreenWithEveryKind();
    root->SetAttribute(dockey::ScreenWidth, QString::fromUtf8(c.Width));
    root->SetAttribute(dockey::ScreenHeight, QString::fromUtf8(c.Height));
    const std::vector<TDamagedArea> damaged = CheckScreenAreas(root);
    ASSERT_EQ(damaged.size(), 1u);
    // The problem belongs to the screen and not to an area, so the entry carries the device name.
    EXPECT_EQ(damaged[0].Owner, TDamagedArea::doScreen);
    EXPECT_EQ(damaged[0].Name, root->GetAttribute(dockey::DeviceName));
    ASSERT_EQ(damaged[0].Values.size(), 1u);
    EXPECT_EQ(damaged[0].Values[0].Rule, c.Rule);
    EXPECT_EQ(damaged[0].Values[0].Key, dockey::ScreenWidth);
    EXPECT_EQ(damaged[0].Values[0].Text, QString::fromUtf8(c.Width));
    EXPECT_EQ(damaged[0].Values[0].StandIn, QString::fromUtf8(c.StandIn));
    EXPECT_EQ(root->GetAttribute(dockey::ScreenWidth), QString::fromUtf8(c.StandIn));
    EXPECT_NO_THROW(ReadScreenProps(root));
  }
}

TEST_F(ScreenDoc, AreaContentWriters) {
  IFreeNode area = CreateRootFreeNode(QStringLiteral("字幕"));
  WriteArea(area, NewArea(TAreaKind::akSubtitle, QStringLiteral("N2"), QStringLiteral("字幕1"), FixedContext()));
  WriteAreaRichText(area, "document");
  EXPECT_EQ(ReadAreaRichText(area), QByteArray("document"));
  // Removes the preview node that WriteArea created, so that the next write finds none.
  area->DeleteNode(area->SelectSingleNode(dockey::ShowStream));
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(qRgb(0, 255, 0));
  WriteAreaPicture(area, dockey::ShowStream, PictureFromBitmap(image));  // created when missing
  EXPECT_EQ(ReadAreaPicture(area, dockey::ShowStream).Bitmap.pixel(1, 1), qRgb(0, 255, 0));
  // An area can be written only into an element of its own kind; a text area does not go into a
  // subtitle node.
  EXPECT_THROW(WriteArea(area, NewArea(TAreaKind::akText, {}, {}, FixedContext())), EScreenDocError);
}

TEST_F(ScreenDoc, OpeningAFileWithoutIdentityAddsOneThatStays) {
  IFreeNode root = CreateDefaultScreen(true);
  QString xml = root->XML();
  // Takes out the zoom step as well, so that loading has two missing attributes to fill in.
  root->SetXML(xml.remove(QStringLiteral(" 显示等级=\"1\"")));
  const QString file = test::TempRoot() + QStringLiteral("/no-identity.led");
  root->SaveToFile(file);

  IFreeNode opened = LoadScreenDocument(file);
  const QString id = opened->GetAttribute(dockey::ID);
  EXPECT_TRUE(id.startsWith(u'P') && IsFileSafeID(id)) << id.toStdString();
  // The step filled in is 1, although ApplyNewScreenDefaults would choose 2 for a screen of this
  // height, 16.
  EXPECT_EQ(opened->GetAttribute(dockey::ZoomStep), QStringLiteral("1"));
  // An identity that exists is kept, so a repeated call changes nothing.
  EXPECT_EQ(EnsureScreenID(opened), id);
  opened->SaveToFile(file);
  // Once saved, the identity comes from the file and is not made anew at each opening.
  EXPECT_EQ(LoadScreenDocument(file)->GetAttribute(dockey::ID), id);
}

TEST_F(ScreenDoc, NewNodesWithoutIdentityGetOne) {
  IFreeNode root = CreateDefaultScreen(true);
  IFreeNode program = AddProgram(root);
  const QString programID = program->GetAttribute(dockey::ID);
  EXPECT_TRUE(programID.startsWith(u'N') && IsFileSafeID(programID));
  // An empty identity asks for a generated one, just as leaving it out does for the program above.
  IFreeNode area = AddNewArea(program, TAreaKind::akAnimateWord, {}, QStringLiteral("炫酷字1"), FixedContext());
  const QString areaID = area->GetAttribute(dockey::ID);
  EXPECT_TRUE(areaID.startsWith(u'N') && IsFileSafeID(areaID));
  EXPECT_NE(areaID, programID);
  EXPECT_EQ(CoolWordGifName(areaID), QStringLiteral("tmp\\") + areaID + QStringLiteral(".gif"));
  // Also finds the program by its identity in lower case, and shows that the first program without
  // a name was given number 1.
  EXPECT_EQ(FindChildByID(root, programID.toLower())->GetAttribute(dockey::Name), QStringLiteral("节目1"));
}
