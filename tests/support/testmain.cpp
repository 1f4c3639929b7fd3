#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <string>

#include "platform/system/folders.h"
#include "platform/graphics/fontsubst.h"
#include "testsupport.h"

#if defined(__SANITIZE_ADDRESS__)
// A handler that outlives the locals it captured by reference writes into a dead stack frame, which an
// optimised build turns into a crash far from the cause: with frames kept aside, the sanitizer names it.
// The leak check at exit walks the dynamic TLS blocks it saw handed out, and this toolchain's walk can
// touch a block already given back (the tracer dies with signal 11 after every test has passed). Left
// untracked, those blocks are still found through the threads' own TLS, so no leak goes unseen.
extern "C" const char* __asan_default_options() {
  return "detect_stack_use_after_return=1:intercept_tls_get_addr=0";
}
#endif

namespace {

// Under CTest a program runs once and leaves one result file per suite, which CTest shows as a test of its
// own (<lib>.<Suite>): a failed case fails its suite there, while a crash or a leak fails the run itself.
class SuiteResults : public ::testing::EmptyTestEventListener {
 public:
  explicit SuiteResults(QString dir) : dir_(std::move(dir)) {}

  void OnTestProgramStart(const ::testing::UnitTest& unit) override {
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
      const ::testing::TestSuite& suite = *unit.GetTestSuite(i);
      Write(suite, suite.should_run() ? "[  FAILED  ] The program stopped before this suite ended.\n"
                                      : "[  PASSED  ] Nothing to run.\n");
    }
  }

  void OnTestSuiteEnd(const ::testing::TestSuite& suite) override {
    if (!suite.Failed()) {
      std::string text = "[  PASSED  ] " + std::to_string(suite.successful_test_count()) + " tests";
      if (suite.skipped_test_count() > 0) text += ", " + std::to_string(suite.skipped_test_count()) + " skipped";
      Write(suite, text + ".\n");
      return;
    }
    std::string text;
    AddFailures(text, suite.name(), suite.ad_hoc_test_result());  // SetUpTestSuite and TearDownTestSuite
    for (int i = 0; i < suite.total_test_count(); ++i) {
      const ::testing::TestInfo& info = *suite.GetTestInfo(i);
      AddFailures(text, std::string(suite.name()) + '.' + info.name(), *info.result());
    }
    Write(suite, text);
  }

 private:
  static void AddFailures(std::string& text, const std::string& name, const ::testing::TestResult& result) {
    if (!result.Failed()) return;
    text += "[  FAILED  ] " + name + '\n';
    for (int i = 0; i < result.total_part_count(); ++i) {
      const ::testing::TestPartResult& part = result.GetTestPartResult(i);
      if (!part.failed()) continue;
      text += std::string(part.file_name() ? part.file_name() : "(unknown file)") + ':' +
              std::to_string(part.line_number()) + ": " + part.message() + '\n';
    }
  }

  void Write(const ::testing::TestSuite& suite, const std::string& text) const {
    const QString path = dir_ + u'/' + QString::fromUtf8(suite.name()) + QStringLiteral(".txt");
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.data(), qint64(text.size()));
  }

  QString dir_;
};

// An exception let out of an event handler fails the test that runs and names it: passed on through a
// nested loop (a modal dialog) it would leave the dialog pointing at a finished loop and crash later.
class TestApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "an event handler of " << receiver->metaObject()->className() << " (event "
                    << int(event->type()) << ") let out an exception: " << e.what();
    } catch (...) {
      ADD_FAILURE() << "an event handler of " << receiver->metaObject()->className() << " (event "
                    << int(event->type()) << ") let out an exception";
    }
    // The test has failed; a modal dialog left waiting for the handler's work would keep it from ending.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Offscreen, unless a test runs this program again on a virtual X display for the X11-only input.
  const QByteArray platform = qgetenv("TAVRINO_TEST_PLATFORM");
  qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
  QStandardPaths::setTestModeEnabled(true);
  TestApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tavrino-tests"));
  const QString root = tavrino::test::TempRoot();
  tavrino::AppFolders::SetOverrides(tavrino::test::SourcePath(QStringLiteral("resources")), root + QStringLiteral("/data"),
                                    root + QStringLiteral("/config"));
  tavrino::RegisterFontSubstitutions();
  // A colour font named for the tests joins the fallback before any text is drawn, as an installed one does.
  tavrino::test::ColourFontFamily();
  tavrino::SetMessageSink([](tavrino::TMsgKind kind, const QString& caption, const QString& text) {
    tavrino::test::Messages().push_back({kind, caption, text});
    return tavrino::test::NextAnswer;
  });
  tavrino::SetFileChooser([](const tavrino::TFileRequest& request) {
    tavrino::test::FileRequests().push_back(request);
    std::vector<QString>& next = tavrino::test::NextFiles();
    if (next.empty()) return QString();
    const QString file = next.front();
    next.erase(next.begin());
    return file;
  });
  const QString results = qEnvironmentVariable("TAVRINO_SUITE_RESULTS");
  if (!results.isEmpty()) ::testing::UnitTest::GetInstance()->listeners().Append(new SuiteResults(results));
  const int failed = RUN_ALL_TESTS();
  // The suites' own tests report failed cases; the run fails only when it stops early or leaks.
  return results.isEmpty() ? failed : 0;
}
