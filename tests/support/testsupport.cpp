#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace tavrino::test {

std::vector<RecordedMessage>& Messages() {
  static std::vector<RecordedMessage> messages;
  return messages;
}

bool NextAnswer = false;

std::vector<QString>& NextFiles() {
  static std::vector<QString> files;
  return files;
}

std::vector<TFileRequest>& FileRequests() {
  static std::vector<TFileRequest> requests;
  return requests;
}

QString TempRoot() {
  static QTemporaryDir dir;
  return dir.path();
}

QString OutputPath(const QString& name) {
  QString dir = QStringLiteral(TAVRINO_TEST_OUTPUT);
  QDir().mkpath(dir);
  return dir + u'/' + name;
}

QString DataPath(const QString& relative) { return SourcePath(QStringLiteral("tests/data/") + relative); }

QString SourcePath(const QString& relative) { return QStringLiteral(TAVRINO_SOURCE_DIR) + u'/' + relative; }

bool RegenerateGolden() {
  for (const std::string& arg : ::testing::internal::GetArgvs())
    if (arg == "--regenerate-golden") return true;
  return false;
}

QByteArray FromHex(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }

QString ToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

}  // namespace tavrino::test
