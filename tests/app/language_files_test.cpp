// Every language path that the code looks up with a literal must be present in every shipped language file.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "platform/base/freenode.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// Collects the paths by matching source text, so only a literal holding a slash and no backslash
// is found; a path put together at run time goes unchecked. The set keeps a path used in several
// places once.
QSet<QString> LookedUpPaths() {
  // LangText("组/键"), DM->Text(...), ShowErr(LangText(...)) ... with a literal argument.
  static const QRegularExpression call(
      QStringLiteral(R"re((?:LangText|\bText|LangFormat)\s*\(\s*(?:QStringLiteral\s*\(\s*)?u?"([^"\\]+/[^"\\]+)")re"));
  QSet<QString> paths;
  QDirIterator it(test::SourcePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                  QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    f.open(QIODevice::ReadOnly);
    // The paths hold Chinese text, so the bytes must be decoded as UTF-8 to equal the names in the
    // language files.
    const QString text = QString::fromUtf8(f.readAll());
    for (auto m = call.globalMatch(text); m.hasNext();) paths.insert(m.next().captured(1));
  }
  return paths;
}

}  // namespace

TEST(LanguageFiles, HoldEveryLookedUpPath) {
  const QSet<QString> paths = LookedUpPaths();
  // With an empty set the loop over the paths would pass without checking anything.
  EXPECT_TRUE(paths.contains(QStringLiteral("提示框/警告")));  // the scan itself works
  for (const char* file : {"Chinese.xml", "English.xml"}) {
    SCOPED_TRACE(file);
    // A fresh root per file, so a path present in one language cannot hide its absence from the
    // other.
    IFreeNode root = CreateRootFreeNode(QStringLiteral("Message"));
    root->LoadFromFile(test::SourcePath(QStringLiteral("resources/Language/")) + QString::fromLatin1(file));
    EXPECT_EQ(root->NodeName(), QStringLiteral("Message"));
    EXPECT_TRUE(root->HasAttribute(QStringLiteral("名称")));
    EXPECT_TRUE(root->HasAttribute(QStringLiteral("排序")));
    // EXPECT rather than ASSERT, so one run lists every missing path.
    for (const QString& path : paths) EXPECT_TRUE(root->SelectSingleNode(path)) << path.toStdString();
  }
}
