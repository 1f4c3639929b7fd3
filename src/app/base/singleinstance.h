#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace tavrino {

class TTimer;

// One running program per user: the first start holds a lock file and listens on a local socket; a
// later start asks it through the socket to show its window and ends. The running instance refreshes its
// lock file every HeartbeatMs from its event loop and then listens again when its socket is gone (its
// server stopped, say for want of file descriptors, or its socket file was deleted).
class TSingleInstance : public QObject {
  Q_OBJECT
 public:
  // Running: an instance runs and is alive, but could not be asked; this start should end.
  enum class TStart { First, Raised, Running };
  static constexpr int HeartbeatMs = 1000;

  // Empty names: the lock in the settings folder (in the user's runtime folder where that one cannot hold
  // it) and a socket named for the user.
  explicit TSingleInstance(const QString& LockFile = {}, const QString& ServerName = {});
  ~TSingleInstance() override;

  // Raised when a running instance answered within AnswerMs. One that does not answer but refreshes its
  // lock file within HungMs of this start (never less than a few heartbeats) is alive: Running, and it is
  // left alone. One that does neither is hung, and is ended when it is the process its lock file records,
  // runs our executable and belongs to our user; this start then goes on as the first. Nothing else is
  // ever ended.
  TStart Start(int AnswerMs = 3000, int HungMs = 10000);
  bool HoldsLock() const { return FHoldsLock; }

  // The running instance's handler of the request to show itself. A connection that sends no line
  // within five seconds (on TTimer's clock), or more bytes than a request without one, is closed.
  std::function<void()> OnShowRequest;

 private:
  bool TryLock();
  bool AskRunningInstance(int AnswerMs);
  bool HolderRefreshes(qint64 Stamp, int HungMs);
  qint64 LockStamp() const;
  void EndUnansweringHolder();
  void Listen();
  void Heartbeat();

  QString FLockFileName;
  bool FMayMoveLock;
  QString FServerName;
  std::unique_ptr<QLockFile> FLock;
  std::unique_ptr<QLocalServer> FServer;
  std::unique_ptr<TTimer> FHeartbeat;
  bool FHoldsLock = false;
};

}  // namespace tavrino
