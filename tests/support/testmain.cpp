#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

#include "platform/folders.h"
#include "platform/fontsubst.h"
#include "testsupport.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tavrino-tests"));
  const QString root = tavrino::test::TempRoot();
  tavrino::AppFolders::SetOverrides(QStringLiteral(TAVRINO_SOURCE_RESOURCES), root + QStringLiteral("/data"),
                                    root + QStringLiteral("/config"));
  tavrino::RegisterFontSubstitutions();
  tavrino::SetMessageSink([](tavrino::TMsgKind kind, const QString& caption, const QString& text) {
    tavrino::test::Messages().push_back({kind, caption, text});
    return tavrino::test::NextAnswer;
  });
  return RUN_ALL_TESTS();
}
