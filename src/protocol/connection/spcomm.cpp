/*
 * Drives a serial port on Linux with two threads per opening: one gathers input into runs, the
 * other writes out a queue of buffers. StartComm opens, locks and sets up the port, creates a
 * close event and a wake event, then starts the threads; StopComm signals the close event, joins
 * both threads and only then closes the descriptors. Threads and port object meet in one
 * TCommShared, where a mutex guards the queue and atomics carry the settings. Data, errors and
 * hang-ups are posted to the thread that created the TComm, so handlers run in its event loop.
 */
#include "protocol/connection/spcomm.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace tavrino {

// The descriptors are plain ints without a lock: StartComm fills them before the threads exist,
// and ReleaseOpening resets them after both are joined. Keep that order when adding a field.
struct TCommShared {
  TComm* Owner = nullptr;
  QObject* Window = nullptr;
  int hCommFile = -1;
  int hCloseEvent = -1;
  int hWakeEvent = -1;  // the writer's "new input in the queue" signal

  std::mutex QueueMutex;
  std::deque<QByteArray> Queue;
  // Turns true when the writer finds the queue empty, so false also covers a buffer already taken
  // off the queue but still being written.
  std::atomic<bool> SendDataEmpty{true};

  // Atomic because a setter may change these while the reader runs; the next run of input picks up
  // the new values.
  std::atomic<uint32_t> ReadIntervalTimeout{100};
  std::atomic<uint32_t> ReadTotalTimeoutMultiplier{0};
  std::atomic<uint32_t> ReadTotalTimeoutConstant{0};
  std::atomic<bool> IgnoreNullChar{false};

  // Polls with a zero time-out and never reads the event, so it stays signalled for the other
  // thread as well.
  bool CloseSignalled() const {
    pollfd p{hCloseEvent, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

  // The threads never call an event: each notification is posted to the creating thread.
  template <typename F>
  void Post(F&& f) {
    // Window is the context of the queued call, so Qt drops calls still pending when that object
    // is destroyed. Until then a notification posted earlier can arrive after StopComm. The
    // handler is looked up on delivery, not when posted.
    TComm* owner = Owner;
    QMetaObject::invokeMethod(Window, [owner, f = std::forward<F>(f)]() { f(owner); }, Qt::QueuedConnection);
  }
  void PostHangupCall() {
    Post([](TComm* c) {
      if (c->OnRequestHangup) c->OnRequestHangup(c);
    });
  }
};

namespace {

void SignalEvent(int fd) {
  const uint64_t one = 1;
  while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

// Needs a non-blocking eventfd: the first read takes the whole count and the next one fails, which
// ends the loop. After three signals, one read returns 3 and the second finds nothing.
void DrainEvent(int fd) {
  uint64_t v;
  while (::read(fd, &v, sizeof v) > 0) {
  }
}

// The steady clock keeps read deadlines right when the system time is changed.
int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct BaudEntry {
  uint32_t Rate;
  speed_t Code;
};
constexpr BaudEntry kBauds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},         {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},       {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},     {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800},   {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Only exact matches count: 57600 yields B57600, while 56000 returns false and leaves code unset,
// so the result must be tested before code is used.
bool SpeedCode(uint32_t rate, speed_t& code) {
  for (const BaudEntry& b : kBauds)
    if (b.Rate == rate) {
      code = b.Code;
      return true;
    }
  return false;
}

void SetModemLine(int fd, int bit, bool on) {
  ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);  // ptys have no modem lines; the failure is of no interest
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------

TReadThread::TReadThread(std::shared_ptr<TCommShared> shared) : FShared(std::move(shared)) {
  // The thread starts running here, so the descriptors in FShared must already be set.
  FThread = std::thread([this] { Execute(); });
}

TReadThread::~TReadThread() { Join(); }

// Waits without limit: unless the close event was signalled, an idle thread stays in its poll. The
// joinable test lets the destructor follow an explicit Join.
void TReadThread::Join() {
  if (FThread.joinable()) FThread.join();
}

void TReadThread::Execute() {
  TCommShared& s = *FShared;
  const int fd = s.hCommFile;
  // Line errors and modem changes come from the driver's counters where it keeps them (real UARTs);
  // a pseudo-terminal has none and then only data and hang-ups are reported.
  serial_icounter_struct prev{};
  // This first reading is the baseline, so only counts that move after the thread starts are
  // reported.
  const bool counters = ::ioctl(fd, TIOCGICOUNT, &prev) == 0;
  char buf[kCommReadBufferSize];

  // Compares the counters with the last reading and posts one call per group, however far a count
  // moved: frame going from 2 to 5 sets CE_FRAME once.
  auto handleCommEvent = [&]() {
    serial_icounter_struct now{};
    if (::ioctl(fd, TIOCGICOUNT, &now) != 0) return;
    uint32_t errors = 0;
    if (now.buf_overrun != prev.buf_overrun) errors |= CE_RXOVER;
    if (now.overrun != prev.overrun) errors |= CE_OVERRUN;
    if (now.parity != prev.parity) errors |= CE_RXPARITY;
    if (now.frame != prev.frame) errors |= CE_FRAME;
    if (now.brk != prev.brk) errors |= CE_BREAK;
    uint32_t modem = 0;
    if (now.dcd != prev.dcd) modem |= kModemEventRlsd;
    if (now.rng != prev.rng) modem |= kModemEventRing;
    prev = now;
    if (errors)
      s.Post([errors](TComm* c) {
        if (c->OnReceiveError) c->OnReceiveError(c, errors);
      });
    if (modem)
      s.Post([modem](TComm* c) {
        if (c->OnModemStateChange) c->OnModemStateChange(c, modem);
      });
  };

  // Returns false when the thread must end; a hang-up has then been posted where one is due.
  auto readFailed = [&](ssize_t n) {
    // Neither error means a lost port, only that nothing could be read this time. A read of 0
    // bytes does count as a hang-up.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    if (!(n < 0 && errno == EBADF)) s.PostHangupCall();  // EBADF: the port was closed under us
    return true;
  };

  for (;;) {
    pollfd fds[2] = {{s.hCloseEvent, POLLIN, 0}, {fd, POLLIN, 0}};
    // A modem line change does not make the descriptor readable, so a port with counters is looked
    // at every 100 ms. Without counters the thread sleeps until input, a hang-up or closing.
    const int r = ::poll(fds, 2, counters ? 100 : -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      s.PostHangupCall();
      break;
    }
    if (fds[0].revents) break;
    if (counters) handleCommEvent();
    if (fds[1].revents & POLLNVAL) break;
    // Input is tested before the hang-up flags, so bytes still readable when the other end goes
    // away are delivered first.
    if (fds[1].revents & POLLIN) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) {
        if (readFailed(n)) break;
        continue;
      }
      // Like a driver with an interval time-out: a run ends when the line has been quiet that long
      // or the buffer is full.
      const uint32_t interval = s.ReadIntervalTimeout;
      // The limit for a whole run, counted from its first bytes; 0 means none. With multiplier 0
      // and constant 500, a run ends after about 500 ms even if the line never falls quiet.
      const uint32_t total =
          s.ReadTotalTimeoutMultiplier * uint32_t(kCommReadBufferSize) + s.ReadTotalTimeoutConstant;
      const int64_t deadline = total ? NowMs() + total : 0;
      bool closing = false, failed = false;
      // Gathers what belongs together. With an interval of 100 and room in the buffer, 20 bytes
      // followed 40 ms later by 30 more become one run of 50; had they come after 150 ms, they
      // would start a new run. An interval of 0 or UINT32_MAX hands over the first read as it is.
      while (n < qsizetype(sizeof buf) && interval > 0 && interval != UINT32_MAX) {
        int wait = int(interval);
        if (deadline) {
          const int64_t left = deadline - NowMs();
          if (left <= 0) break;
          // The shorter wait wins: an interval of 100 with 30 ms left to the deadline waits 30.
          wait = int(std::min<int64_t>(wait, left));
        }
        pollfd more[2] = {{s.hCloseEvent, POLLIN, 0}, {fd, POLLIN, 0}};
        const int m = ::poll(more, 2, wait);
        if (m < 0 && errno == EINTR) continue;
        if (m <= 0) break;
        if (more[0].revents) {
          closing = true;
          break;
        }
        // A hang-up without input ends only this run; the outer loop meets it again and reports it
        // after the run was posted.
        if (!(more[1].revents & POLLIN)) break;
        const ssize_t k = ::read(fd, buf + n, sizeof buf - size_t(n));
        if (k <= 0) {
          failed = readFailed(k);
          break;
        }
        n += k;
      }
      // Bytes gathered when closing begins are dropped, not posted.
      if (closing) break;
      QByteArray run(buf, qsizetype(n));
      // Zero bytes are removed wherever they stand: 41 00 42 becomes 41 42, and a run of nothing
      // but zeros posts no call.
      if (s.IgnoreNullChar) run.replace(QByteArray(1, '\0'), QByteArray());
      if (!run.isEmpty())
        s.Post([run](TComm* c) {
          if (c->OnReceiveData) c->OnReceiveData(c, run);
        });
      if (failed) break;
    } else if (fds[1].revents & (POLLHUP | POLLERR)) {
      s.PostHangupCall();
      break;
    }
  }
  ::tcflush(fd, TCIFLUSH);
}

// ---------------------------------------------------------------------------------------------------------------------

TWriteThread::TWriteThread(std::shared_ptr<TCommShared> shared) : FShared(std::move(shared)) {
  FThread = std::thread([this] { Execute(); });
}

TWriteThread::~TWriteThread() { Join(); }

void TWriteThread::Join() {
  if (FThread.joinable()) FThread.join();
}

// Queues the data and returns without waiting for the line: true means the writer was signalled,
// not that the bytes were sent.
bool TWriteThread::Post(QByteArray data) {
  TCommShared& s = *FShared;
  {
    std::lock_guard lock(s.QueueMutex);
    s.Queue.push_back(std::move(data));
    // Cleared under the lock the writer holds when it sets the flag, so the writer cannot mark the
    // queue empty after this push.
    s.SendDataEmpty = false;
  }
  const uint64_t one = 1;
  ssize_t r;
  while ((r = ::write(s.hWakeEvent, &one, sizeof one)) < 0 && errno == EINTR) {
  }
  return r == sizeof one;
}

void TWriteThread::Execute() {
  TCommShared& s = *FShared;
  bool wrote = true;  // a write completed since the queue was last found empty
  for (;;) {
    QByteArray data;
    bool have = false;
    {
      std::lock_guard lock(s.QueueMutex);
      if (!s.Queue.empty()) {
        data = std::move(s.Queue.front());
        s.Queue.pop_front();
        have = true;
      } else {
        s.SendDataEmpty = true;
      }
    }
    if (!have) {
      // One call per drained queue: three buffers waiting together give a single call after the
      // third. As wrote starts true, a new opening gets a call even before its first write.
      if (wrote)
        s.Post([](TComm* c) {
          if (c->OnSendDataEmpty) c->OnSendDataEmpty(c);
        });
      wrote = false;
      pollfd fds[2] = {{s.hCloseEvent, POLLIN, 0}, {s.hWakeEvent, POLLIN, 0}};
      const int r = ::poll(fds, 2, -1);
      if (r < 0) {
        if (errno == EINTR) continue;
        s.PostHangupCall();
        break;
      }
      if (fds[0].revents) break;
      // Drained before the queue is looked at again. Post pushes first and signals second, so a
      // buffer added around this moment is either found on the next pass or wakes the next poll.
      DrainEvent(s.hWakeEvent);
      continue;
    }
    // Closing does not wait for the queue: buffers still in it are left for StopComm to clear.
    if (s.CloseSignalled()) break;
    if (!WriteBuffer(data.constData(), data.size())) break;
    wrote = true;
  }
  ::tcflush(s.hCommFile, TCOFLUSH);
  // Set even when buffers were discarded, so nobody waits for data that will no longer go out.
  s.SendDataEmpty = true;
}

// Returns true once all bytes are handed to the driver, false when the thread must end. If 60 of
// 100 bytes are taken, the loop goes on with the remaining 40.
bool TWriteThread::WriteBuffer(const char* data, qsizetype count) {
  TCommShared& s = *FShared;
  while (count > 0) {
    const ssize_t n = ::write(s.hCommFile, data, size_t(count));
    if (n > 0) {
      data += n;  // a partial write resumes with the first byte not yet written
      count -= n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EBADF) return false;
    if (n < 0 && errno != EAGAIN) {
      s.PostHangupCall();
      return false;
    }
    // The driver's buffer is full. Waiting on the close event as well lets StopComm end a write
    // that flow control holds up.
    pollfd fds[2] = {{s.hCloseEvent, POLLIN, 0}, {s.hCommFile, POLLOUT, 0}};
    const int r = ::poll(fds, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL))) {
      // POLLNVAL, like EBADF above, means the descriptor is closed on this side, which is no
      // hang-up.
      if (!(fds[1].revents & POLLNVAL)) s.PostHangupCall();
      return false;
    }
    if (fds[0].revents) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------------------------

TComm::TComm() : FHWnd(std::make_unique<QObject>()), FShared(std::make_shared<TCommShared>()) {
  // Both pointers are borrowed, so the threads must be gone before this object is; the destructor
  // sees to that through StopComm. The creating thread needs a running event loop to receive the
  // calls.
  FShared->Owner = this;
  FShared->Window = FHWnd.get();
}

TComm::~TComm() { StopComm(); }

// A bare name is looked up under /dev: "ttyS0" gives "/dev/ttyS0", while "/dev/ttyUSB1" is taken
// as it stands.
QString TComm::DevicePath(const QString& commName) {
  if (commName.startsWith(u'/')) return commName;
  return QStringLiteral("/dev/") + commName;
}

// Ends with both threads running or throws ECommsError. Each failing step first gives back what
// the earlier ones opened, so a failed start holds no descriptor.
void TComm::StartComm() {
  if (Opened()) throw ECommsError(QStringLiteral("This serial port already opened"));
  const QByteArray path = QFile::encodeName(DevicePath(FCommName));
  // O_NONBLOCK keeps open from waiting for a carrier and lets the threads wait in poll, where they
  // also see the close event. O_NOCTTY keeps the port from becoming the controlling terminal.
  const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw ECommsError(QStringLiteral("Error opening serial port"));
  // The port is opened for this program alone.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    // The lock is advisory: it turns away openers that take flock too, including a second TComm in
    // this process.
    throw ECommsError(QStringLiteral("Error opening serial port"));
  }
  if (!::isatty(fd)) {
    ::close(fd);
    throw ECommsError(QStringLiteral("File handle is not a comm handle "));
  }
  termios probe{};
  if (::tcgetattr(fd, &probe) != 0) {
    ::close(fd);
    throw ECommsError(QStringLiteral("Cannot setup comm buffer"));
  }
  // From here on the member holds the descriptor, and later failures release it through
  // ReleaseOpening.
  hCommFile = fd;
  ::tcflush(fd, TCIOFLUSH);
  {
    std::lock_guard lock(FShared->QueueMutex);
    FShared->Queue.clear();
  }
  FShared->SendDataEmpty = true;
  FShared->hCommFile = fd;
  ApplyCommTimeouts();
  ApplyCommState();

  hCloseEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  const int wake = hCloseEvent >= 0 ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
  if (wake < 0) {
    // ReleaseOpening also closes hCloseEvent, so it is reset to -1 here to avoid closing the same
    // number twice.
    if (hCloseEvent >= 0) ::close(hCloseEvent);
    hCloseEvent = -1;
    ReleaseOpening();
    throw ECommsError(QStringLiteral("Unable to create event"));
  }
  FShared->hCloseEvent = hCloseEvent;
  FShared->hWakeEvent = wake;

  try {
    ReadThread = std::make_unique<TReadThread>(FShared);
  } catch (const std::system_error&) {
    ReadThread.reset();
    ReleaseOpening();
    throw ECommsError(QStringLiteral("Unable to create read thread"));
  }
  try {
    WriteThread = std::make_unique<TWriteThread>(FShared);
  } catch (const std::system_error&) {
    // The reader is already polling these descriptors, so it must be joined before they are
    // closed.
    StopReadThread();
    WriteThread.reset();
    ReleaseOpening();
    throw ECommsError(QStringLiteral("Unable to create write thread"));
  }
}

// Call only when no thread runs: the system may reuse a closed number for the next file opened,
// and a live thread would then work on that file. Closing the port also gives up its lock. Members
// at -1 are skipped.
void TComm::ReleaseOpening() {
  if (FShared->hWakeEvent >= 0) ::close(FShared->hWakeEvent);
  if (hCloseEvent >= 0) ::close(hCloseEvent);
  if (hCommFile >= 0) ::close(hCommFile);
  hCloseEvent = hCommFile = -1;
  FShared->hCloseEvent = FShared->hWakeEvent = FShared->hCommFile = -1;
}

void TComm::StopReadThread() {
  if (!ReadThread) return;
  // The event is shared and never drained, so this signal ends the writer too, not just the
  // reader.
  SignalEvent(hCloseEvent);
  ::tcflush(hCommFile, TCIFLUSH);
  ReadThread->Join();
  ReadThread.reset();
}

void TComm::StopWriteThread() {
  if (!WriteThread) return;
  SignalEvent(hCloseEvent);
  ::tcflush(hCommFile, TCOFLUSH);
  FShared->SendDataEmpty = true;
  WriteThread->Join();
  WriteThread.reset();
}

// Does nothing on a closed port, so the destructor may follow an explicit call. Buffers not yet
// written are lost; a caller that needs them sent must wait for SendDataEmpty first.
void TComm::StopComm() {
  if (!Opened()) return;
  StopReadThread();
  StopWriteThread();
  {
    std::lock_guard lock(FShared->QueueMutex);
    FShared->Queue.clear();
  }
  FShared->SendDataEmpty = true;
  ReleaseOpening();
}

// Copies the bytes, so the caller's buffer is free again on return. The 16-bit length caps one
// call at 65535 bytes; a closed port or an empty buffer gives false.
bool TComm::WriteCommData(const char* pDataToWrite, uint16_t dwSizeofDataToWrite) {
  if (!WriteThread || dwSizeofDataToWrite == 0) return false;
  return WriteThread->Post(QByteArray(pDataToWrite, dwSizeofDataToWrite));
}

bool TComm::SendDataEmpty() const { return FShared->SendDataEmpty; }

// Returns 0 for a closed port and for a driver without modem lines as well as for all lines off;
// the caller cannot tell these apart.
uint32_t TComm::GetModemState() const {
  int bits = 0;
  if (!Opened() || ::ioctl(hCommFile, TIOCMGET, &bits) != 0) return 0;
  uint32_t state = 0;
  if (bits & TIOCM_CTS) state |= MS_CTS_ON;
  if (bits & TIOCM_DSR) state |= MS_DSR_ON;
  if (bits & TIOCM_RNG) state |= MS_RING_ON;
  if (bits & TIOCM_CD) state |= MS_RLSD_ON;
  return state;
}

void TComm::ApplyCommState() {
  termios t{};
  if (::tcgetattr(hCommFile, &t) != 0) return;
  ::cfmakeraw(&t);  // binary mode, no echo, no line editing
  // CLOCAL ignores the carrier line, so a cable without it still works; CREAD enables the
  // receiver.
  t.c_cflag |= CLOCAL | CREAD;
  speed_t code;
  // A rate outside the table leaves the port at the speed it had.
  if (SpeedCode(FBaudRate, code)) ::cfsetspeed(&t, code);

  t.c_cflag &= ~tcflag_t(CSIZE);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // The enum value is the index, so TByteSize must run from 0 to 3 in the order 5, 6, 7, 8 bits.
  t.c_cflag |= kSizes[int(FByteSize)];
  t.c_cflag &= ~tcflag_t(PARENB | PARODD | CMSPAR);
  switch (FParity) {
    case TParity::None: break;
    case TParity::Odd: t.c_cflag |= PARENB | PARODD; break;
    case TParity::Even: t.c_cflag |= PARENB; break;
    // CMSPAR fixes the parity bit: 1 together with PARODD, 0 without it.
    case TParity::Mark: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case TParity::Space: t.c_cflag |= PARENB | CMSPAR; break;
  }
  if (FStopBits == TStopBits::_1)
    t.c_cflag &= ~tcflag_t(CSTOPB);
  else
    t.c_cflag |= CSTOPB;
  // CRTSCTS covers both directions, so either setting alone turns on both RTS and CTS handling.
  if (FOutx_CtsFlow || FRtsControl == TRtsControl::RtsHandshake)
    t.c_cflag |= CRTSCTS;
  else
    t.c_cflag &= ~tcflag_t(CRTSCTS);

  // cfmakeraw leaves some of these flags as it found them, so all are cleared before the settings
  // decide.
  t.c_iflag &= ~tcflag_t(INPCK | IXON | IXOFF | IXANY);
  if (FParityCheck) t.c_iflag |= INPCK;
  if (FOutx_XonXoffFlow) t.c_iflag |= IXON;
  if (FInx_XonXoffFlow) t.c_iflag |= IXOFF;
  t.c_cc[VSTART] = cc_t(FXonChar);
  t.c_cc[VSTOP] = cc_t(FXoffChar);
  // With both at 0 a read returns at once with what is there; the timing of a run lies in the
  // reader's polls.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::tcsetattr(hCommFile, TCSANOW, &t);  // a refused setting is not reported, as on every port driver

  SetModemLine(hCommFile, TIOCM_DTR, FDtrControl != TDtrControl::DtrDisable);
  // Under handshake the driver moves RTS itself, so the line is not set by hand.
  if (FRtsControl != TRtsControl::RtsHandshake)
    SetModemLine(hCommFile, TIOCM_RTS, FRtsControl != TRtsControl::RtsDisable);
  FShared->IgnoreNullChar = FIgnoreNullChar;
}

void TComm::ApplyCommTimeouts() {
  FShared->ReadIntervalTimeout = FReadIntervalTimeout;
  FShared->ReadTotalTimeoutMultiplier = FReadTotalTimeoutMultiplier;
  FShared->ReadTotalTimeoutConstant = FReadTotalTimeoutConstant;
  // Writes wait for the line without limit here: a partial write always resumes, so write
  // time-outs change nothing that callers could see.
}

// On a closed port the value is only stored; StartComm applies it at the next opening.
void TComm::SetTimeout(uint32_t& field, uint32_t v) {
  if (field == v) return;
  field = v;
  if (Opened()) ApplyCommTimeouts();
}

void TComm::SetBaudRate(uint32_t v) { SetLineSetting(FBaudRate, v); }

// Lets a caller test a rate beforehand, since ApplyCommState passes over an unsupported one
// without an error.
bool TComm::IsBaudRate(uint32_t v) {
  speed_t code;
  return SpeedCode(v, code);
}
void TComm::SetParityCheck(bool v) { SetLineSetting(FParityCheck, v); }
void TComm::SetOutx_CtsFlow(bool v) { SetLineSetting(FOutx_CtsFlow, v); }
void TComm::SetOutx_DsrFlow(bool v) { SetLineSetting(FOutx_DsrFlow, v); }
void TComm::SetDtrControl(TDtrControl v) { SetLineSetting(FDtrControl, v); }
void TComm::SetDsrSensitivity(bool v) { SetLineSetting(FDsrSensitivity, v); }
void TComm::SetTxContinueOnXoff(bool v) { SetLineSetting(FTxContinueOnXoff, v); }
void TComm::SetOutx_XonXoffFlow(bool v) { SetLineSetting(FOutx_XonXoffFlow, v); }
void TComm::SetInx_XonXoffFlow(bool v) { SetLineSetting(FInx_XonXoffFlow, v); }
void TComm::SetReplaceWhenParityError(bool v) { SetLineSetting(FReplaceWhenParityError, v); }
void TComm::SetIgnoreNullChar(bool v) { SetLineSetting(FIgnoreNullChar, v); }
void TComm::SetRtsControl(TRtsControl v) { SetLineSetting(FRtsControl, v); }
void TComm::SetXonLimit(uint16_t v) { SetLineSetting(FXonLimit, v); }
void TComm::SetXoffLimit(uint16_t v) { SetLineSetting(FXoffLimit, v); }
void TComm::SetByteSize(TByteSize v) { SetLineSetting(FByteSize, v); }
void TComm::SetStopBits(TStopBits v) { SetLineSetting(FStopBits, v); }
void TComm::SetXonChar(uint8_t v) { SetLineSetting(FXonChar, v); }
void TComm::SetXoffChar(uint8_t v) { SetLineSetting(FXoffChar, v); }
void TComm::SetReplacedChar(uint8_t v) { SetLineSetting(FReplacedChar, v); }
void TComm::SetReadIntervalTimeout(uint32_t v) { SetTimeout(FReadIntervalTimeout, v); }
// Multiplied by the full size of the read buffer, not by the bytes that arrive, so even 1 allows a
// run kCommReadBufferSize milliseconds.
void TComm::SetReadTotalTimeoutMultiplier(uint32_t v) { SetTimeout(FReadTotalTimeoutMultiplier, v); }
void TComm::SetReadTotalTimeoutConstant(uint32_t v) { SetTimeout(FReadTotalTimeoutConstant, v); }
void TComm::SetWriteTotalTimeoutMultiplier(uint32_t v) { SetTimeout(FWriteTotalTimeoutMultiplier, v); }
void TComm::SetWriteTotalTimeoutConstant(uint32_t v) { SetTimeout(FWriteTotalTimeoutConstant, v); }

}  // namespace tavrino
