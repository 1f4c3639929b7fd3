/*
 * Holds what the tests of one program share: recorded message boxes, queued file-dialog answers,
 * recorded requests and a temporary folder. Each container is a function-local static handed out
 * by reference, built on first use and kept for the whole process; nothing here empties it between
 * tests, so a test that counts entries has to clear it first. Two guard classes change
 * process-wide state, the numeric locale and the file size limit, in their constructors and put
 * the old values back in their destructors. The other functions build paths, read files, load a
 * font and convert hex.
 */
#include "testsupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <clocale>
#include <csignal>

namespace tavrino::test {
namespace paths {
extern const char* const kSourceDir;
extern const char* const kTestOutput;
extern const char* const kLocaleDir;
// Pairs of target name and program path; the count comes separately because the size of an array
// declared with [] is not known here.
extern const char* const kHelperPrograms[][2];
extern const int kHelperProgramCount;
}  // namespace paths

std::vector<RecordedMessage>& Messages() {
  static std::vector<RecordedMessage> messages;
  return messages;
}

// Returns copies, so a list taken earlier does not grow with later messages.
std::vector<RecordedMessage> Errors() {
  std::vector<RecordedMessage> errors;
  for (const RecordedMessage& m : Messages())
    if (m.Kind == TMsgKind::mkError) errors.push_back(m);
  return errors;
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

// The folder is deleted with its contents when the static is destroyed at process exit.
QString TempRoot() {
  static QTemporaryDir dir;
  return dir.path();
}

QString OutputPath(const QString& name) {
  const QString dir = QString::fromUtf8(paths::kTestOutput);
  QDir().mkpath(dir);
  return dir + u'/' + name;
}

// setlocale returns a pointer into storage that the next call may overwrite, so the old name is
// copied before the switch. LOCPATH has to be set before setlocale looks the locale up.
CommaNumericLocale::CommaNumericLocale()
    : FOldLocale(std::setlocale(LC_NUMERIC, nullptr)), FOldLocPath(qgetenv("LOCPATH")), FHadLocPath(qEnvironmentVariableIsSet("LOCPATH")) {
  qputenv("LOCPATH", paths::kLocaleDir);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    ADD_FAILURE() << "the comma locale of the build (" << paths::kLocaleDir << ") does not load";
  else if (std::localeconv()->decimal_point != std::string(","))
    ADD_FAILURE() << "the locale's decimal point is " << std::localeconv()->decimal_point;
}

CommaNumericLocale::~CommaNumericLocale() {
  std::setlocale(LC_NUMERIC, FOldLocale.constData());
  // An unset LOCPATH and an empty one read the same through qgetenv, hence the separate flag.
  if (FHadLocPath)
    qputenv("LOCPATH", FOldLocPath);
  else
    qunsetenv("LOCPATH");
}

FileSizeLimit::FileSizeLimit(long long Bytes) : FOldHandler(std::signal(SIGXFSZ, SIG_IGN)) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  FOldSoft = limit.rlim_cur;
  // Only the soft limit changes: a process may raise that again up to its hard limit without
  // privileges, which the destructor relies on.
  limit.rlim_cur = rlim_t(Bytes);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) ADD_FAILURE() << "setrlimit RLIMIT_FSIZE failed";
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = rlim_t(FOldSoft);
  setrlimit(RLIMIT_FSIZE, &limit);
  // The handler comes back last, once the old limit is in force again.
  std::signal(SIGXFSZ, FOldHandler);
}

QByteArray FileContent(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString DataPath(const QString& relative) { return SourcePath(QStringLiteral("tests/data/") + relative); }

QString SourcePath(const QString& relative) { return QString::fromUtf8(paths::kSourceDir) + u'/' + relative; }

QString HelperProgram(const char* name) {
  for (int i = 0; i < paths::kHelperProgramCount; ++i)
    if (qstrcmp(paths::kHelperPrograms[i][0], name) == 0) return QString::fromUtf8(paths::kHelperPrograms[i][1]);
  ADD_FAILURE() << "no helper program " << name;
  return {};
}

QString ColourFontFamily() {
  static const QString family = [] {
    for (const QString& path : {qEnvironmentVariable("TAVRINO_COLOUR_FONT"),
                                QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")}) {
      if (path.isEmpty() || !QFile::exists(path)) continue;
      // A font that fails to load gets the id -1, which has no families, so the loop goes on to
      // the next path.
      const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
      if (!families.isEmpty()) return families.first();
    }
    return QString();
  }();
  return family;
}

bool RegenerateGolden() {
  // Reads the arguments InitGoogleTest stored, so it has to run after that call.
  for (const std::string& arg : ::testing::internal::GetArgvs())
    if (arg == "--regenerate-golden") return true;
  return false;
}

QByteArray FromHex(const char* hex) { return QByteArray::fromHex(QByteArray(hex).replace(' ', "")); }

QString ToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

}  // namespace tavrino::test
