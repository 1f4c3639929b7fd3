/*
 * Drives a TComm over a pseudo-terminal pair: the component opens the slave by its path while the
 * test writes and reads bytes on the master. The fixture names the port and gathers received runs
 * but leaves the port closed, so a test can change settings before it calls StartComm. Callbacks
 * arrive through the main thread's event loop, so a test has to wait in PumpUntil before it checks
 * what was delivered. Line settings are checked from outside the component, through the pair's own
 * slave descriptor.
 */
#include "protocol/connection/spcomm.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <QDir>
#include <QFile>
#include <QThread>
#include <vector>

#include "ptypair.h"
#include "testsupport.h"

using namespace tavrino;
using tavrino::test::PtyPair;
using tavrino::test::PumpUntil;

namespace {

// QDir::System is needed beside QDir::Files: without it the listing leaves out descriptors that
// are devices, pipes or sockets, and a leaked port would not be counted.
int OpenFileCount() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size()); }

// As 7 is odd, each full block of 256 bytes holds every value once, and i / 256 shifts each block
// by one: index 0 gives 0, index 256 gives 1793 & 0xFF = 1. A lost or swapped block therefore
// shows up in a comparison.
QByteArray AllByteValues(int size) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = char((i * 7 + i / 256) & 0xFF);
  return b;
}

// Empty means the port opened. Only ECommsError is caught, so an exception of an unrelated type
// still fails the test.
QString StartError(TComm& comm) {
  try {
    comm.StartComm();
  } catch (const ECommsError& e) {
    return e.Message();
  }
  return {};
}

class CommOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(pty.Master, 0);
    comm.SetCommName(pty.SlavePath);
    comm.SetOutx_XonXoffFlow(false);  // binary data: 0x11 and 0x13 must not pause the line
    comm.OnReceiveData = [this](TComm* sender, const QByteArray& run) {
      EXPECT_EQ(sender, &comm);
      EXPECT_EQ(QThread::currentThread(), qApp->thread());
      runs.push_back(run);
    };
  }
  // How a burst is split into runs depends on timing, so content is compared on the joined bytes.
  QByteArray Received() const {
    QByteArray all;
    for (const QByteArray& r : runs) all += r;
    return all;
  }
  // Terminal settings belong to the device, not to a descriptor, so pty.Slave shows what the
  // component set through its own.
  termios SlaveSettings() const {
    termios t{};
    ::tcgetattr(pty.Slave, &t);
    return t;
  }

  // Declared before comm and so destroyed after it: the pair's destructor runs only once the
  // component is gone.
  PtyPair pty;
  TComm comm;
  std::vector<QByteArray> runs;
};

}  // namespace

TEST(Comm, OpeningFailuresRaiseTheirTextAndLeaveNothingOpen) {
  const QString plainFile = tavrino::test::TempRoot() + QStringLiteral("/not-a-port");
  QFile f(plainFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  struct Case {
    const char* Name;
    QString Port;
    const char* Error;
  } cases[] = {
      {"missing device", QStringLiteral("COM1"), "Error opening serial port"},
      {"missing absolute path", QStringLiteral("/dev/no-such-port-here"), "Error opening serial port"},
      {"character device that is no terminal", QStringLiteral("/dev/null"), "File handle is not a comm handle "},
      {"plain file", plainFile, "File handle is not a comm handle "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TComm comm;
    comm.SetCommName(c.Port);
    // Counted after construction, so only what the failed opening leaves behind can make a
    // difference. The two "not a comm handle" cases matter most here, since those paths can be
    // opened before they are rejected.
    const int before = OpenFileCount();
    EXPECT_EQ(StartError(comm), QString::fromLatin1(c.Error));
    EXPECT_FALSE(comm.Opened());
    EXPECT_EQ(OpenFileCount(), before);
  }
}

TEST_F(CommOverPty, DefaultsAndTheLineSettingsAppliedOnOpening) {
  TComm fresh;
  EXPECT_EQ(fresh.CommName(), QStringLiteral("COM2"));
  EXPECT_EQ(fresh.BaudRate(), 9600u);
  EXPECT_EQ(fresh.DtrControl(), TDtrControl::DtrEnable);
  EXPECT_TRUE(fresh.Inx_XonXoffFlow());
  EXPECT_EQ(fresh.XonLimit(), 500);
  EXPECT_EQ(fresh.ReadIntervalTimeout(), 100u);
  EXPECT_EQ(fresh.ReadTotalTimeoutConstant(), 0u);
  EXPECT_EQ(fresh.XoffChar(), 0x13);
  EXPECT_TRUE(fresh.SendDataEmpty());

  // A pty keeps 8 data bits without parity whatever is asked; speed and input flags it keeps.
  comm.SetBaudRate(57600);
  comm.SetParityCheck(true);
  comm.StartComm();
  const termios t = SlaveSettings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B57600));
  EXPECT_TRUE(t.c_iflag & INPCK);
  // IXON is off because SetUp cleared Outx; IXOFF is on from the Inx default checked above.
  EXPECT_FALSE(t.c_iflag & IXON);
  EXPECT_TRUE(t.c_iflag & IXOFF);
  EXPECT_FALSE(t.c_lflag & ECHO);  // raw: the card's bytes are never echoed or edited
}

TEST_F(CommOverPty, SecondOpeningIsRefusedAndTheOpenPortKeepsWorking) {
  comm.StartComm();
  EXPECT_EQ(StartError(comm), QStringLiteral("This serial port already opened"));
  TComm other;
  other.SetCommName(pty.SlavePath);
  EXPECT_EQ(StartError(other), QStringLiteral("Error opening serial port"));  // not shared

  ASSERT_TRUE(comm.WriteCommData("abc", 3));
  QByteArray got;
  // One read may return only part of the bytes, so each pass adds to got.
  ASSERT_TRUE(PumpUntil([&] { return (got += pty.ReadAvailable()).size() >= 3; }));
  EXPECT_EQ(got, QByteArray("abc"));
}

TEST_F(CommOverPty, FailedOpeningThenAValidNameOpens) {
  comm.SetCommName(QStringLiteral("/dev/null"));
  EXPECT_FALSE(StartError(comm).isEmpty());
  comm.SetCommName(pty.SlavePath);
  EXPECT_EQ(StartError(comm), QString());
  EXPECT_TRUE(comm.Opened());
}

TEST_F(CommOverPty, WriteRequestsThatAreRefused) {
  EXPECT_FALSE(comm.WriteCommData("x", 1));  // closed
  comm.StartComm();
  EXPECT_FALSE(comm.WriteCommData("x", 0));
  comm.StopComm();
  EXPECT_FALSE(comm.WriteCommData("x", 1));
  EXPECT_TRUE(pty.ReadAvailable().isEmpty());
}

TEST_F(CommOverPty, LargestWriteArrivesWholeAndInOrder) {
  int emptied = 0;
  comm.OnSendDataEmpty = [&](TComm*) { ++emptied; };
  comm.StartComm();
  ASSERT_TRUE(PumpUntil([&] { return emptied == 1; }));  // the writer announces its empty queue once at start
  // 65535 is the largest length a uint16_t can carry.
  const QByteArray data = AllByteValues(65535);
  ASSERT_TRUE(comm.WriteCommData(data.constData(), uint16_t(data.size())));
  // Nothing has drained the master yet, so the write cannot have finished.
  EXPECT_FALSE(comm.SendDataEmpty());
  QByteArray got;
  // The pty holds a few kilobytes, so the writer resumes partial writes as the far end drains.
  ASSERT_TRUE(PumpUntil([&] {
    got += pty.ReadAvailable();
    // The last byte can be read before the second announcement is handled, so both are awaited.
    return got.size() >= data.size() && emptied == 2;
  }));
  EXPECT_EQ(got, data);
  EXPECT_TRUE(comm.SendDataEmpty());
}

TEST_F(CommOverPty, ConsecutiveWritesKeepTheirOrder) {
  comm.StartComm();
  QByteArray expected;
  for (int i = 0; i < 50; ++i) {
    // The comma keeps the numbers apart, so 1 followed by 2 cannot pass for 12.
    const QByteArray part = QByteArray::number(i) + ',';
    expected += part;
    ASSERT_TRUE(comm.WriteCommData(part.constData(), uint16_t(part.size())));
  }
  QByteArray got;
  ASSERT_TRUE(PumpUntil([&] { return (got += pty.ReadAvailable()).size() >= expected.size(); }));
  EXPECT_EQ(got, expected);
}

TEST_F(CommOverPty, LongBurstArrivesInRunsOfAtMost2048BytesOnTheMainThread) {
  comm.StartComm();
  const QByteArray burst = AllByteValues(5000);
  ASSERT_TRUE(pty.Write(burst));
  ASSERT_TRUE(PumpUntil([&] { return Received().size() >= burst.size(); }));
  EXPECT_EQ(Received(), burst);
  // Two runs carry at most 4096 bytes, so 5000 need at least three, such as 2048 + 2048 + 904.
  EXPECT_GE(runs.size(), 3u);
  for (const QByteArray& r : runs) EXPECT_LE(r.size(), kCommReadBufferSize);
}

TEST_F(CommOverPty, IgnoredNullBytesAreDropped) {
  comm.SetIgnoreNullChar(true);
  comm.StartComm();
  // The explicit length is needed because the literal would otherwise end at its first null byte.
  ASSERT_TRUE(pty.Write(QByteArray("a\0b\0\0c", 6)));
  ASSERT_TRUE(PumpUntil([&] { return Received().size() >= 3; }));
  EXPECT_EQ(Received(), QByteArray("abc"));
}

TEST_F(CommOverPty, BaudRateAppliesAtOnceParityOnlyWithTheNextApplication) {
  comm.StartComm();
  comm.SetBaudRate(115200);
  termios t = SlaveSettings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));

  // A pty ignores parity bits, so a mark left on the line settings shows whether they were written again.
  t.c_lflag |= ECHO;
  ASSERT_EQ(::tcsetattr(pty.Slave, TCSANOW, &t), 0);
  comm.SetParity(TParity::Even);
  EXPECT_TRUE(SlaveSettings().c_lflag & ECHO);
  comm.SetBaudRate(115200);  // unchanged: not applied
  EXPECT_TRUE(SlaveSettings().c_lflag & ECHO);
  // A real change of speed writes the settings again, and the raw mode in them clears the ECHO
  // mark.
  comm.SetBaudRate(9600);
  t = SlaveSettings();
  EXPECT_FALSE(t.c_lflag & ECHO);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
}

TEST_F(CommOverPty, FarEndClosingIsAHangUp) {
  int hangups = 0;
  comm.OnRequestHangup = [&](TComm* c) {
    EXPECT_EQ(c, &comm);
    ++hangups;
  };
  comm.StartComm();
  // Closing the only master descriptor hangs up the slave side, even though the pair still holds
  // pty.Slave open.
  pty.CloseMaster();
  ASSERT_TRUE(PumpUntil([&] { return hangups > 0; }));
  EXPECT_TRUE(comm.Opened());  // open until the owner stops it
  comm.StopComm();
  EXPECT_FALSE(comm.Opened());
}

TEST_F(CommOverPty, StopDuringABlockedWriteAbortsIt) {
  comm.StopComm();  // closed: nothing happens
  comm.StartComm();
  const QByteArray data = AllByteValues(65535);
  ASSERT_TRUE(comm.WriteCommData(data.constData(), uint16_t(data.size())));  // the far end never reads
  comm.StopComm();
  EXPECT_FALSE(comm.Opened());
  // True because stopping discards what was queued, not because the bytes went out.
  EXPECT_TRUE(comm.SendDataEmpty());
  // The port opens again at once.
  EXPECT_EQ(StartError(comm), QString());
}

TEST_F(CommOverPty, ReopeningDeliversFreshDataOnly) {
  comm.StartComm();
  ASSERT_TRUE(pty.Write("one"));
  ASSERT_TRUE(PumpUntil([&] { return Received() == "one"; }));
  comm.StopComm();
  // With the first run cleared, a leftover byte of "one" would keep the last comparison from ever
  // matching, and the wait would time out.
  runs.clear();
  comm.StartComm();
  ASSERT_TRUE(pty.Write("two"));
  ASSERT_TRUE(PumpUntil([&] { return Received() == "two"; }));
}

TEST(Comm, DestroyingAnOpenComponentStopsItsThreads) {
  PtyPair pty;
  auto comm = std::make_unique<TComm>();
  comm->SetCommName(pty.SlavePath);
  comm->StartComm();
  comm->WriteCommData("abc", 3);
  // Destroyed without StopComm and perhaps with the write still pending, so the destructor alone
  // has to release the port.
  comm.reset();
  // A second component gets the port: the first one let it go.
  TComm next;
  next.SetCommName(pty.SlavePath);
  EXPECT_EQ(StartError(next), QString());
}
