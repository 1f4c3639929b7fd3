/*
 * Checks how a language file is chosen from the ini setting, how texts and message captions are
 * looked up in it by path, and what happens when it cannot be used. The fixture builds a small
 * resource folder and points AppFolders at it, so a TDMServices must be constructed after SetUp
 * has run. Message boxes are recorded in test::Messages() and questions are answered from
 * test::NextAnswer. The last test needs no service object: it checks how arguments are filled into
 * a text.
 */
#include "platform/system/dmservices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/system/folders.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// Removes what an earlier run left under this name, so with empty content the returned path names
// no file and the service starts without any setting. With content, the file is closed when f goes
// out of scope, before the caller opens it.
QString FreshIni(const QString& name, const QByteArray& content = {}) {
  QString path = test::TempRoot() + u'/' + name;
  QFile::remove(path);
  if (!content.isEmpty()) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
  }
  return path;
}

// A resource folder of our own, with language files good and bad.
class DMServicesTest : public ::testing::Test {
 protected:
  // The message list is shared by all tests of the program, so it is emptied here; the tests count
  // its entries from zero.
  void SetUp() override {
    res = test::TempRoot() + QStringLiteral("/res");
    QDir().mkpath(res + QStringLiteral("/Language"));
    // The only file with the load failure text. The fallback test expects its opening words in
    // FLanguageLoadError, so a change here must be matched there.
    Write(QStringLiteral("Language/Chinese.xml"),
          QStringLiteral("<Message 名称=\"中文\" 排序=\"1\"><提示框><警告>警告</警告><错误>错误</错误>"
                         "<提示>提示</提示><语言文件无法加载>语言文件%1无法加载，已改用中文。%2</语言文件无法加载>"
                         "</提示框></Message>")
              .toUtf8());
    // Has no caption for questions, yet the first test expects "Question" while this file is
    // loaded, so that caption does not come from the file.
    Write(QStringLiteral("Language/English.xml"),
          "<Message><提示框><警告>Warning</警告><错误>Error</错误><提示>Info</提示></提示框></Message>");
    // Ends inside two open elements, so it is not well-formed XML. Other.xml below is well-formed
    // but has a different root element, which must be refused too.
    Write(QStringLiteral("Language/Broken.xml"), "<Message><提示框>");
    Write(QStringLiteral("Language/Other.xml"), "<Other/>");
    AppFolders::SetOverrides(res, test::TempRoot() + QStringLiteral("/data"), test::TempRoot() + QStringLiteral("/config"));
    test::Messages().clear();
  }
  // The overrides are static and outlive the fixture. Without this step, later tests in the same
  // program would read the small resource folder instead of the real one.
  void TearDown() override {
    AppFolders::SetOverrides(test::SourcePath(QStringLiteral("resources")), test::TempRoot() + QStringLiteral("/data"),
                             test::TempRoot() + QStringLiteral("/config"));
  }
  void Write(const QString& rel, const QByteArray& bytes) {
    QFile f(res + u'/' + rel);
    // A failed ASSERT returns from Write only; SetUp and the test body carry on, with the failure
    // recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QString res;
};

}  // namespace

TEST_F(DMServicesTest, DefaultLanguageAndFontName) {
  TDMServices dm(FreshIni(QStringLiteral("none.ini")));
  EXPECT_EQ(dm.LanguageFile(), QStringLiteral("Language\\Chinese.xml"));
  EXPECT_EQ(dm.FFontName, QStringLiteral("宋体"));
  EXPECT_EQ(dm.Text(QStringLiteral("提示框/警告")), QStringLiteral("警告"));
  // A path without an entry comes back as it was asked for, so a gap in a language file shows on
  // screen instead of an empty text.
  EXPECT_EQ(LangText(QStringLiteral("提示框/没有")), QStringLiteral("提示框/没有"));

  dm.LoadLanguage(QStringLiteral("Language\\English.xml"));
  EXPECT_EQ(dm.FFontName, QStringLiteral("Tohoma"));
  dm.ShowAlert(QStringLiteral("a"));
  dm.ShowErr(QStringLiteral("b"));
  dm.ShowInfo(QStringLiteral("c"));
  // Must be set before the call, because the question returns this answer at once. It is set back
  // to false so that later questions do not inherit it.
  test::NextAnswer = true;
  EXPECT_TRUE(dm.ShowQuestion(QStringLiteral("d")));
  test::NextAnswer = false;
  // An ASSERT, since the indexing below would run past the end if a message were missing.
  ASSERT_EQ(test::Messages().size(), 4u);
  EXPECT_EQ(test::Messages()[0].Caption, QStringLiteral("Warning"));
  EXPECT_EQ(test::Messages()[1].Caption, QStringLiteral("Error"));
  EXPECT_EQ(test::Messages()[2].Kind, TMsgKind::mkInfo);
  EXPECT_EQ(test::Messages()[3].Caption, QStringLiteral("Question"));
  const struct {
    TMsgKind kind;
    const char* caption;
    const char* text;
  } expected[] = {{TMsgKind::mkAlert, "Warning", "a"},
                  {TMsgKind::mkError, "Error", "b"},
                  {TMsgKind::mkInfo, "Info", "c"},
                  {TMsgKind::mkQuestion, "Question", "d"}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(test::Messages()[i].Kind, expected[i].kind);
    EXPECT_EQ(test::Messages()[i].Caption, QString::fromLatin1(expected[i].caption));
    EXPECT_EQ(test::Messages()[i].Text, QString::fromLatin1(expected[i].text));
  }
}

TEST_F(DMServicesTest, LanguageFromIni) {
  TDMServices dm(FreshIni(QStringLiteral("en.ini"), "[Setting]\nLanguage=Language\\English.xml\n"));
  EXPECT_EQ(dm.Text(QStringLiteral("提示框/错误")), QStringLiteral("Error"));
  EXPECT_TRUE(dm.FLanguageLoadError.isEmpty());
}

TEST_F(DMServicesTest, BadLanguageFilesNameTheFileAndFallBack) {
  // Three different failures: XML that does not parse, a file that is not there, and a wrong root
  // element.
  for (const char* bad : {"Language\\Broken.xml", "Language\\Missing.xml", "Language\\Other.xml"}) {
    SCOPED_TRACE(bad);
    const QString ini = FreshIni(QStringLiteral("bad.ini"), QByteArray("[Setting]\nLanguage=") + bad + "\n");
    TDMServices dm(ini);
    // The setting uses a backslash, which QFileInfo does not take as a separator on Linux. After
    // the replacement, fileName() gives just "Broken.xml".
    QString file = QString::fromLatin1(bad).replace(u'\\', u'/');
    EXPECT_TRUE(dm.FLanguageLoadError.contains(QFileInfo(file).fileName())) << dm.FLanguageLoadError.toStdString();
    // One message in the language now in use, saying what happened.
    EXPECT_TRUE(dm.FLanguageLoadError.startsWith(QStringLiteral("语言文件"))) << dm.FLanguageLoadError.toStdString();
    EXPECT_EQ(dm.LanguageFile(), QStringLiteral("Language\\Chinese.xml"));
    // The setting went back to the default: the next start loads it without a word.
    EXPECT_EQ(IniFile(ini).ReadString(QStringLiteral("Setting"), QStringLiteral("Language")),
              QStringLiteral("Language\\Chinese.xml"));
    EXPECT_TRUE(TDMServices(ini).FLanguageLoadError.isEmpty());
    EXPECT_EQ(dm.Text(QStringLiteral("提示框/提示")), QStringLiteral("提示"));
    // Loading a bad file later leaves the current language in place.
    EXPECT_THROW(dm.LoadLanguage(QString::fromLatin1(bad)), Exception);
    EXPECT_EQ(dm.Text(QStringLiteral("提示框/提示")), QStringLiteral("提示"));
  }
  // With the default gone as well there is nothing to fall back to, so construction itself throws.
  // This has to follow the loop, which needs the Chinese file; the next SetUp writes it again.
  QFile::remove(res + QStringLiteral("/Language/Chinese.xml"));
  EXPECT_THROW(TDMServices dm(FreshIni(QStringLiteral("none2.ini"))), Exception);
}

TEST(LanguageArguments, FilledOnceAndNeverLost) {
  // The number in a placeholder picks the argument, so "%2 of %1" with a and b gives "b of a". An
  // argument that no placeholder uses is appended after a space: "only %1" with x and y gives
  // "only x y". A percent sign without a digit is plain text, so "100%" with 5 gives "100% 5".
  const struct {
    const char* text;
    QStringList args;
    const char* filled;
  } cases[] = {
      {"IP “%1” 无效", {"1.2.3"}, "IP “1.2.3” 无效"},
      {"%2 of %1", {"a", "b"}, "b of a"},
      {"提示框/没有", {"1.2.3"}, "提示框/没有 1.2.3"},  // a missing path keeps its argument
      {"only %1", {"x", "y"}, "only x y"},
      {"%1 and %1", {"%2"}, "%2 and %2"},  // an argument is not filled again
      {"100%", {"5"}, "100% 5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FillArgs(QString::fromUtf8(c.text), c.args), QString::fromUtf8(c.filled)) << c.text;
  EXPECT_EQ(LangText(QStringLiteral("提示框/没有"), {QStringLiteral("7")}), QStringLiteral("提示框/没有 7"));
}
