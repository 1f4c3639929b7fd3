// One instance per user, checked with real child processes.
#include "app/base/singleinstance.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include "../protocol/connection/ptypair.h"
#include "platform/base/timer.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

const QString kChild = QStringLiteral(TAVRINO_LIFECHILD);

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
