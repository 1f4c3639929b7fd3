// One instance per user, checked with real child processes.
#include "app/base/singleinstance.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "../protocol/connection/ptypair.h"
#include "platform/base/timer.h"
#include "ledscreen/document/screendoc.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

const QString kChild = test::HelperProgram("lifechild");

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    lock = dir.filePath(QStringLiteral("instance.lock"));
    server = dir.filePath(QStringLiteral("instance.socket"));
  }
  // Starts a child and waits for its first line.
  QString StartChild(QProcess& child, const QStringList& arguments) {
    child.start(kChild, arguments);
    if (!child.waitForStarted()) return QStringLiteral("not started");
    if (!child.canReadLine() && !child.waitForReadyRead(20000)) return QStringLiteral("no line");
    return QString::fromLocal8Bit(child.readLine()).trimmed();
  }
  // Ends a child of ours that waits on its input.
  static void Release(QProcess& child) {
    child.closeWriteChannel();
    EXPECT_TRUE(child.waitForFinished(20000));
  }

  QTemporaryDir dir;
  QString lock, server;
};

}  // namespace

TEST_F(SingleInstance, ASecondStartAsksTheFirstToShowItselfAndEnds) {
  TSingleInstance first(lock, server);
  int shown = 0;
  first.OnShowRequest = [&] { ++shown; };
  ASSERT_EQ(first.Start(), TSingleInstance::TStart::First);
  EXPECT_TRUE(first.HoldsLock());

  QProcess second;
  second.start(kChild, {QStringLiteral("second"), lock, server, QStringLiteral("20000")});
  // This process answers from its event loop while the second one waits.
  ASSERT_TRUE(test::PumpUntil([&] { return second.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(QString::fromLocal8Bit(second.readAllStandardOutput()).trimmed(), QStringLiteral("raised"));
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(first.HoldsLock());
}

TEST_F(SingleInstance, AnInstanceThatNeverAnswersIsEndedByItsRecordedProcessAlone) {
  QProcess holder, bystander;
  ASSERT_EQ(StartChild(holder, {QStringLiteral("hold"), lock, server}), QStringLiteral("held"));
  // Same executable, not the one the lock records.
  bystander.start(kChild, {QStringLiteral("wait")});
  ASSERT_TRUE(bystander.waitForStarted());

  QProcess second;
  EXPECT_EQ(StartChild(second, {QStringLiteral("second"), lock, server, QStringLiteral("300")}), QStringLiteral("first"));
  EXPECT_TRUE(second.waitForFinished(20000));

  EXPECT_TRUE(holder.waitForFinished(20000));
  EXPECT_EQ(holder.exitStatus(), QProcess::CrashExit);  // ended from outside
  EXPECT_EQ(bystander.state(), QProcess::Running);
  Release(bystander);
  EXPECT_EQ(bystander.exitStatus(), QProcess::NormalExit);
}

TEST_F(SingleInstance, AHolderRunningAnotherExecutableIsLeftAlone) {
  // This test program holds the lock and, busy waiting below, never answers.
  TSingleInstance holder(lock, server);
  ASSERT_EQ(holder.Start(), TSingleInstance::TStart::First);
  QProcess second;
  EXPECT_EQ(StartChild(second, {QStringLiteral("second"), lock, server, QStringLiteral("300")}),
            QStringLiteral("first without lock"));
  EXPECT_TRUE(second.waitForFinished(20000));
  EXPECT_TRUE(holder.HoldsLock());
}

// Anything else on the socket is not kept: a connection that sends no line is closed after a while or
// once it has sent more than a request could be, while a request still gets its answer.
TEST_F(SingleInstance, AConnectionWithoutALineIsClosedAfterAWhileOrAtTooManyBytes) {
  TTimer::UseManualClock(true);
  struct TRealClockAgain {
    ~TRealClockAgain() { TTimer::UseManualClock(false); }
  } realClockAgain;
  TSingleInstance first(lock, server);
  int shown = 0;
  first.OnShowRequest = [&] { ++shown; };
  ASSERT_EQ(first.Start(), TSingleInstance::TStart::First);

  QLocalSocket silent, flood, request;
  for (QLocalSocket* s : {&silent, &flood, &request}) {
    s->connectToServer(server);
    ASSERT_TRUE(s->waitForConnected(5000));
  }
  silent.write("sho");
  flood.write(QByteArray(4096, 'x'));
  request.write("show\n");
  QByteArray answer;
  // Accepted in the order they came, so once the request is answered the others are open on the far side.
  ASSERT_TRUE(test::PumpUntil([&] {
    answer += request.readAll();
    return answer == "shown\n";
  }));
  EXPECT_EQ(shown, 1);
  ASSERT_TRUE(test::PumpUntil([&] { return flood.state() == QLocalSocket::UnconnectedState; }));

  TTimer::Advance(4999);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(silent.state(), QLocalSocket::ConnectedState);
  TTimer::Advance(1);
  EXPECT_TRUE(test::PumpUntil([&] { return silent.state() == QLocalSocket::UnconnectedState; }));
  EXPECT_EQ(shown, 1);
}

TEST(ShutdownWatchdog, EndsAProcessWhoseCloseHangs) {
  QTemporaryDir dir;
  QProcess child;
  QElapsedTimer clock;
  clock.start();
  child.start(kChild, {QStringLiteral("hang-on-close"), QStringLiteral("200"), dir.path()});
  ASSERT_TRUE(child.waitForStarted());
  ASSERT_TRUE(child.waitForFinished(30000));  // it never ends by itself: its input stays open
  EXPECT_GE(clock.elapsed(), 200);
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0);
  EXPECT_EQ(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed(), QStringLiteral("closed"));
}

namespace {

// The application itself in a child process, on settings and data folders of its own; it reports its
// message boxes and takes "save" and "close" on its input.
class ApplicationChild : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    config = dir.filePath(QStringLiteral("config/tavrino"));
    data = dir.filePath(QStringLiteral("data/tavrino"));
    QDir().mkpath(config);
    QDir().mkpath(data);
    server = dir.filePath(QStringLiteral("instance.socket"));
    lock = config + QStringLiteral("/Mutex_Tavrino.lock");
    ini = config + QStringLiteral("/tavrino.ini");
    runtime = dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void TearDown() override {
    if (app.state() != QProcess::NotRunning) {
      app.kill();
      app.waitForFinished();
    }
  }
  // A settings file far larger than any screen file, so that a size limit between the two stops the
  // settings alone.
  void PadSettings() {
    QByteArray text = "[Padding]\n";
    for (int i = 0; i < 2000; ++i) text += "Key" + QByteArray::number(i) + '=' + QByteArray(40, 'x') + '\n';
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
  }
  // Starts the application and waits for the end of its start-up; the messages shown until then are
  // kept when asked.
  void Start(bool keepMessages = false) {
    app.setProcessEnvironment(Environment());
    // As a full disk would: a write past the limit fails instead of ending the process.
    app.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_IGN); });
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(kChild, {QStringLiteral("app"), server});
    ASSERT_TRUE(app.waitForStarted());
    ASSERT_EQ(NextLine(), QStringLiteral("ready"));
    if (!keepMessages) messages.clear();
  }
  // The next line of the child that is not a message; the messages are collected.
  QString NextLine() {
    for (;;) {
      if (!app.canReadLine() && !app.waitForReadyRead(60000)) return QStringLiteral("no line");
      const QString line = QString::fromUtf8(app.readLine()).trimmed();
      if (!line.startsWith(QStringLiteral("message: "))) return line;
      messages << line.mid(9);
    }
  }
  void Command(const char* command) {
    app.write(command);
    app.write("\n");
    app.waitForBytesWritten();
  }
  // From now on no file of the child may grow past Bytes.
  void LimitFileSize(rlim_t bytes) {
    rlimit limit{};
    ASSERT_EQ(::prlimit(pid_t(app.processId()), RLIMIT_FSIZE, nullptr, &limit), 0);
    limit.rlim_cur = bytes;
    ASSERT_EQ(::prlimit(pid_t(app.processId()), RLIMIT_FSIZE, &limit, nullptr), 0);
  }
  // The device name of a screen file, empty when it holds no screen.
  static QString ScreenName(const QString& file) {
    try {
      return LoadScreenDocument(file)->GetAttribute(QStringLiteral("设备名称"));
    } catch (const std::exception&) {
      return {};
    }
  }
  // Waits for the end of the child; the messages it showed until then are collected.
  void WaitForEnd() {
    ASSERT_TRUE(app.waitForFinished(60000));
    while (app.canReadLine()) {
      const QString line = QString::fromUtf8(app.readLine()).trimmed();
      if (line.startsWith(QStringLiteral("message: "))) messages << line.mid(9);
    }
  }
  QTemporaryDir dir;
  QString config, data, server, lock, ini, runtime;
  QProcess app;
  QStringList messages;
};

}  // namespace

// The close box with a settings file that cannot be written: one message with the reason, the screens
// saved, the close finished, the instance lock released and a normal end.
TEST_F(ApplicationChild, ClosingWhenTheSettingsCannotBeWrittenSaysSoOnceAndEndsNormally) {
  ASSERT_NO_FATAL_FAILURE(PadSettings());
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(QFile::exists(lock));
  const QByteArray settings = test::FileContent(ini);
  const QStringList screens = QDir(data + QStringLiteral("/Devices")).entryList({QStringLiteral("*.led")});
  ASSERT_EQ(screens.size(), 1);
  const QString screen = data + QStringLiteral("/Devices/") + screens[0];
  const QByteArray screenBytes = test::FileContent(screen);
  ASSERT_FALSE(screenBytes.isEmpty());
  ASSERT_LT(screenBytes.size(), settings.size() / 2);
  ASSERT_TRUE(QFile::rename(screen, data + QStringLiteral("/saved.led")));
  // A changed screen, which the close writes again.
  Command("edit");
  ASSERT_NO_FATAL_FAILURE(LimitFileSize(rlim_t(settings.size() / 2)));
  Command("close");
  ASSERT_NO_FATAL_FAILURE(WaitForEnd());
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);
  ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("设置无法保存"))) << messages[0].toStdString();
  // The system's reason in the interface's language too.
  EXPECT_TRUE(messages[0].contains(QStringLiteral("文件过大"))) << messages[0].toStdString();
  EXPECT_FALSE(QFile::exists(lock));
  EXPECT_EQ(test::FileContent(ini), settings);
  EXPECT_EQ(ScreenName(screen), ScreenName(data + QStringLiteral("/saved.led")));
}

// Save from the menu with a settings file that cannot be written: the screen's file is written, the
// settings failure is one message of its own, and the program goes on; so it does after any error that
// leaves an event handler.
TEST_F(ApplicationChild, SavingWhenTheSettingsCannotBeWrittenStillWritesTheScreenAndErrorsDoNotEndTheProgram) {
  ASSERT_NO_FATAL_FAILURE(PadSettings());
  ASSERT_NO_FATAL_FAILURE(Start());
  const QByteArray settings = test::FileContent(ini);
  const QStringList screens = QDir(data + QStringLiteral("/Devices")).entryList({QStringLiteral("*.led")});
  ASSERT_EQ(screens.size(), 1);
  const QString screen = data + QStringLiteral("/Devices/") + screens[0];
  const QString name = ScreenName(screen);
  ASSERT_FALSE(name.isEmpty());
  ASSERT_TRUE(QFile::remove(screen));
  ASSERT_NO_FATAL_FAILURE(LimitFileSize(rlim_t(settings.size() / 2)));
  Command("save");
  ASSERT_EQ(NextLine(), QStringLiteral("done save"));
  EXPECT_EQ(ScreenName(screen), name);
  EXPECT_EQ(test::FileContent(ini), settings);
  ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("设置无法保存"))) << messages[0].toStdString();
  // An error that leaves a handler is shown, and the program goes on.
  Command("throw");
  ASSERT_EQ(NextLine(), QStringLiteral("done throw"));
  // The close meets the same settings file: told once in the run, it ends normally without a word.
  Command("close");
  ASSERT_NO_FATAL_FAILURE(WaitForEnd());
  ASSERT_EQ(messages.size(), 2) << messages.join(u'\n').toStdString();
  EXPECT_EQ(messages[1], QStringLiteral("an error no handler caught"));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);
}

// A settings folder that cannot be made (here a file stands in its place, which stops even the root
// user): the failure is told once in the whole run, and the instance lock goes to the runtime folder,
// so a second start still only asks the first to show itself.
TEST_F(ApplicationChild, ASettingsFolderThatCannotBeWrittenIsToldOnceAndKeepsASecondStartOut) {
  ASSERT_TRUE(QDir(config).removeRecursively());
  QFile blocker(config);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ASSERT_NO_FATAL_FAILURE(Start(true));
  Command("save");
  ASSERT_EQ(NextLine(), QStringLiteral("done save"));
  Command("save");
  ASSERT_EQ(NextLine(), QStringLiteral("done save"));

  QProcess second;
  second.setProcessEnvironment(Environment());
  second.start(kChild, {QStringLiteral("app"), server});
  ASSERT_TRUE(second.waitForStarted());
  const bool ended = second.waitForFinished(30000);
  if (!ended) {
    second.kill();
    second.waitForFinished();
  }
  EXPECT_TRUE(ended) << "a second copy runs";
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(second.readAllStandardOutput().contains("ready"));

  Command("close");
  ASSERT_NO_FATAL_FAILURE(WaitForEnd());
  EXPECT_EQ(app.exitCode(), 0);
  EXPECT_EQ(messages.filter(QStringLiteral("设置无法保存")).size(), 1) << messages.join(u'\n').toStdString();
}

namespace {

// The lowest descriptor number a process has free: with its limit there, it can open nothing more.
rlim_t LowestFreeDescriptor(qint64 pid) {
  QSet<int> open;
  for (const QString& name : QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System))
    open.insert(name.toInt());
  int n = 0;
  while (open.contains(n)) ++n;
  return rlim_t(n);
}

}  // namespace

// The running application keeps its socket: once it is gone, whether its file was deleted or its server
// stopped for want of file descriptors, a later start is answered again as soon as it can be; while it
// cannot, the later start ends and leaves the running one alone.
TEST_F(ApplicationChild, ARunningInstanceListensAgainAndIsNeverEndedWhileAlive) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const auto second = [&](const char* hungMs) {
    QProcess start;
    start.start(kChild, {QStringLiteral("second"), lock, server, QStringLiteral("3000"), QLatin1String(hungMs)});
    if (!start.waitForFinished(60000)) return QStringLiteral("no end");
    return QString::fromLocal8Bit(start.readAllStandardOutput()).trimmed();
  };

  ASSERT_TRUE(QFile::remove(server));
  EXPECT_EQ(second("3000"), QStringLiteral("raised"));

  // Out of descriptors: the next connection cannot be accepted, and the server stops and removes its file.
  rlimit limit{};
  ASSERT_EQ(::prlimit(pid_t(app.processId()), RLIMIT_NOFILE, nullptr, &limit), 0);
  const rlimit saved = limit;
  limit.rlim_cur = LowestFreeDescriptor(app.processId());
  ASSERT_EQ(::prlimit(pid_t(app.processId()), RLIMIT_NOFILE, &limit, nullptr), 0);
  QLocalSocket refused;
  refused.connectToServer(server);
  refused.waitForConnected(5000);
  ASSERT_TRUE(test::PumpUntil([&] { return !QFile::exists(server); }, 30000));
  EXPECT_EQ(second("3000"), QStringLiteral("running"));
  EXPECT_EQ(app.state(), QProcess::Running);

  ASSERT_EQ(::prlimit(pid_t(app.processId()), RLIMIT_NOFILE, &saved, nullptr), 0);
  EXPECT_EQ(second("3000"), QStringLiteral("raised"));
  Command("close");
  ASSERT_NO_FATAL_FAILURE(WaitForEnd());
  EXPECT_EQ(app.exitCode(), 0);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}
