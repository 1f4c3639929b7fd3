/*
 * Checks the worker thread that watches folders and posts a message to its owner when one changes.
 * TOwner collects the slot numbers that arrive, while the ChangeThread fixture supplies a fake
 * disk and the folders to watch. Requests such as AddMonitorDir wait for the worker's answer
 * through a function given to the constructor, so a test can wait longer, refuse to wait or signal
 * the event early. Posted messages reach TOwner only when a test calls sendPostedEvents, and open
 * descriptors are counted before and after to show that nothing stays open.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <utility>

#include "controls/shell/changethread.h"
#include "fakeshell.h"
#include "platform/base/postedmessage.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::TFakeShell;

namespace {

constexpr uint32_t kChangeMsg = WM_USER + 101;

class TOwner : public QObject {
 public:
  std::vector<uintptr_t> Slots;

 protected:
  // Any posted message is consumed here, but only those with kChangeMsg are recorded, with WParam
  // as the slot that changed. Other event types go on to QObject.
  bool event(QEvent* e) override {
    if (e->type() != TPostedMessage::EventType()) return QObject::event(e);
    const auto* m = static_cast<TPostedMessage*>(e);
    if (m->Msg == kChangeMsg) Slots.push_back(m->WParam);
    return true;
  }
};

// The worker is a real thread: on a loaded machine it may take longer to answer than the controls wait,
// so the tests give it a generous bound instead.
bool PatientWait(TAutoResetEvent& event, int64_t) { return event.WaitFor(60000); }

// The count is only meaningful as a difference between two moments, since the process has
// descriptors open that have nothing to do with the watches.
int OpenDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()); }

class ChangeThread : public ::testing::Test {
 protected:
  QString Dir(const char* name) {
    const QByteArray path = Shell.Root + "/disk/" + name;
    TFakeShell::MakeDir(path);
    return QString::fromUtf8(path);
  }
  TFakeShell Shell;
  TOwner Owner;
};

TEST_F(ChangeThread, SixtyThreeSlotsThenRefusalAndReuse) {
  TChangeHandlerThread thread(&Owner, kChangeMsg, PatientWait);
  intptr_t token = -5;
  EXPECT_FALSE(thread.AddMonitorDir(QString(), 2, false, token));
  EXPECT_FALSE(thread.AddMonitorDir(QString::fromUtf8(Shell.Root + "/disk/missing"), 2, false, token));
  // Slots are handed out in order from 0, so the token equals the loop index. The two refused
  // folders above must not have used one up.
  for (int i = 0; i < TChangeHandlerThread::kSlotCount; ++i) {
    ASSERT_TRUE(thread.AddMonitorDir(Dir(QByteArray::number(i).constData()), 2, false, token)) << i;
    EXPECT_EQ(token, i);
  }
  // The table is full here. A refused add has to close whatever it opened, so the count must not
  // grow.
  const int before = OpenDescriptors();
  EXPECT_FALSE(thread.AddMonitorDir(Dir("extra"), 2, false, token));
  EXPECT_EQ(token, -1);
  EXPECT_EQ(OpenDescriptors(), before);
  thread.RemoveHandler(5);
  ASSERT_TRUE(thread.AddMonitorDir(Dir("extra"), 2, false, token));
  EXPECT_EQ(token, 5);
  thread.RemoveAllMonitors();
  EXPECT_EQ(thread.UsedSlots(), 0);
  ASSERT_TRUE(thread.AddMonitorDir(Dir("again"), 2, false, token));
  EXPECT_EQ(token, 0);
}

TEST_F(ChangeThread, ChangeInAWatchedFolderPostsItsSlot) {
  TChangeHandlerThread thread(&Owner, kChangeMsg, PatientWait);
  intptr_t first = -1, second = -1, barrier = -1;
  ASSERT_TRUE(thread.AddMonitorDir(Dir("quiet"), 2, false, first));
  ASSERT_TRUE(thread.AddMonitorDir(Dir("busy"), 2, false, second));
  TFakeShell::MakeDir(Shell.Root + "/disk/busy/new");
  // The worker reads changes before requests, so once a request is answered the change was posted.
  ASSERT_TRUE(thread.AddMonitorDir(Dir("barrier"), 2, false, barrier));
  QCoreApplication::sendPostedEvents(&Owner);
  EXPECT_EQ(Owner.Slots, std::vector<uintptr_t>{uintptr_t(second)});

  // A file is no directory change for a directory filter.
  Owner.Slots.clear();
  TFakeShell::MakeFile(Shell.Root + "/disk/busy/file.txt");
  // The removal is itself a request that waits for its answer, so it serves as the barrier for the
  // file change above.
  thread.RemoveHandler(int(barrier));
  QCoreApplication::sendPostedEvents(&Owner);
  EXPECT_TRUE(Owner.Slots.empty());

  // A watched folder that goes away reports once more and frees its slot.
  ::rmdir((Shell.Root + "/disk/quiet").constData());
  // The barrier slot is already free, so these calls remove nothing more and only make the worker
  // answer twice after the rmdir. One slot, that of the busy folder, is left in use.
  thread.RemoveHandler(int(barrier));
  thread.RemoveHandler(int(barrier));
  QCoreApplication::sendPostedEvents(&Owner);
  EXPECT_EQ(Owner.Slots, std::vector<uintptr_t>{uintptr_t(first)});
  EXPECT_EQ(thread.UsedSlots(), 1);
}

TEST_F(ChangeThread, NoDescriptorOutlivesTheThread) {
  const int before = OpenDescriptors();
  {
    TChangeHandlerThread thread(&Owner, kChangeMsg, PatientWait);
    intptr_t token;
    for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(thread.AddMonitorDir(Dir(name), 3, true, token));
    EXPECT_GT(OpenDescriptors(), before);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(ChangeThread, AWorkerThatDoesNotAnswerGivesFalse) {
  const int before = OpenDescriptors();
  {
    // This wait gives up at once. The token then keeps its old value 7, unlike the refusal by a
    // full table, which sets -1, and RemoveAllMonitors must return without an answer too.
    TChangeHandlerThread thread(&Owner, kChangeMsg, [](TAutoResetEvent&, int64_t timeoutMs) {
      EXPECT_EQ(timeoutMs, 2000);
      return false;
    });
    intptr_t token = 7;
    EXPECT_FALSE(thread.AddMonitorDir(Dir("late"), 2, false, token));
    EXPECT_EQ(token, 7);
    thread.RemoveAllMonitors();
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(ChangeThread, AnAnswerLeftFromAnEarlierRequestIsNotTakenForTheNext) {
  bool stray = false;
  TChangeHandlerThread thread(&Owner, kChangeMsg, [&stray](TAutoResetEvent& event, int64_t timeoutMs) {
    // The answer to a request that timed out lands after the next request was handed over.
    if (std::exchange(stray, false)) event.SetEvent();
    return PatientWait(event, timeoutMs);
  });
  intptr_t first = -1, second = -1;
  ASSERT_TRUE(thread.AddMonitorDir(Dir("first"), 2, false, first));
  stray = true;
  ASSERT_TRUE(thread.AddMonitorDir(Dir("second"), 2, false, second));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // The same holds for a removal: if the stray signal were taken as its answer, UsedSlots could
  // still read 2.
  stray = true;
  thread.RemoveHandler(0);
  EXPECT_EQ(thread.UsedSlots(), 1);
}

}  // namespace
