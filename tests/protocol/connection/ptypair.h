#pragma once
// A pseudo-terminal pair standing in for a serial cable: the component opens the slave by its path,
// the test plays the far end on the master.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <functional>

namespace tavrino::test {

struct PtyPair {
  int Master = -1;
  int Slave = -1;  // kept open so that the master never sees a hang-up between openings
  QString SlavePath;

  PtyPair() {
    char name[128] = {};
    if (::openpty(&Master, &Slave, name, nullptr, nullptr) == 0) {
      SlavePath = QString::fromLocal8Bit(name);
      ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
    }
  }
  ~PtyPair() {
    CloseMaster();
    if (Slave >= 0) ::close(Slave);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  void CloseMaster() {
    if (Master >= 0) ::close(Master);
    Master = -1;
  }
  bool Write(const QByteArray& bytes) const {
    qsizetype done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(Master, bytes.constData() + done, size_t(bytes.size() - done));
      if (n > 0) {
        done += n;
        continue;
      }
      pollfd p{Master, POLLOUT, 0};
      if (::poll(&p, 1, 5000) <= 0) return false;
    }
    return true;
  }
  // What is waiting on the master now.
  QByteArray ReadAvailable() const {
    QByteArray out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(Master, buf, sizeof buf)) > 0) out.append(buf, n);
    return out;
  }
};

// Runs the event loop until the condition holds; false when it still does not after a generous bound.
// A 1 ms ticker wakes the loop so that conditions outside Qt (bytes on a master) are seen too.
inline bool PumpUntil(const std::function<bool()>& done, int boundMs = 10000) {
  QElapsedTimer t;
  t.start();
  QTimer ticker;
  ticker.start(1);
  while (!done()) {
    if (t.elapsed() > boundMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace tavrino::test
