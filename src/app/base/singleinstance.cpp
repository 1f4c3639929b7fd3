#include "app/base/singleinstance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <algorithm>
#include <thread>

#include "platform/base/timer.h"
#include "platform/system/folders.h"
#include "platform/system/trace.h"
#include "protocol/base/processutils.h"

namespace tavrino {

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");
constexpr int kEndWaitMs = 3000;
// A connection that has not sent its line within this time, or has sent this many bytes without one, is
// no later start of ours: it is closed rather than kept open with its bytes buffered.
constexpr int kRequestWaitMs = 5000;
constexpr qint64 kMaxRequestBytes = 256;

}  // namespace

TSingleInstance::TSingleInstance(const QString& LockFile, const QString& ServerName)
    : FLockFileName(LockFile.isEmpty() ? AppFolders::ConfigDir() + QStringLiteral("/Mutex_Tavrino.lock") : LockFile),
      FMayMoveLock(LockFile.isEmpty()),
      FServerName(ServerName.isEmpty() ? QStringLiteral("Mutex_Tavrino-%1").arg(::getuid()) : ServerName),
      FLock(std::make_unique<QLockFile>(FLockFileName)) {
  FLock->setStaleLockTime(0);  // a lock is stale only when its process is gone
}

TSingleInstance::~TSingleInstance() {
  if (FServer) FServer->close();
}

bool TSingleInstance::TryLock() {
  if (FLock->tryLock(0)) return true;
  if (FLock->error() == QLockFile::LockFailedError || !FMayMoveLock) return false;
  // A settings folder that cannot be written takes no lock either: it goes where the user's runtime files
  // go, which every start of ours finds alike.
  FMayMoveLock = false;
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) return false;
  DebugPrint("No instance lock in the settings folder; it goes to", runtime);
  FLockFileName = runtime + QStringLiteral("/Mutex_Tavrino.lock");
  FLock = std::make_unique<QLockFile>(FLockFileName);
  FLock->setStaleLockTime(0);
  return FLock->tryLock(0);
}

TSingleInstance::TStart TSingleInstance::Start(int AnswerMs, int HungMs) {
  if (!TryLock() && FLock->error() == QLockFile::LockFailedError) {
    const qint64 stamp = LockStamp();
    if (AskRunningInstance(AnswerMs)) return TStart::Raised;
    if (HolderRefreshes(stamp, HungMs)) {
      DebugPrint("The running instance is alive but does not answer; this start ends");
      return TStart::Running;
    }
    EndUnansweringHolder();
  }
  FHoldsLock = FLock->isLocked() || FLock->tryLock(0);
  if (FHoldsLock) {
    // lifetime: the single-instance guard lives for the whole run
    Listen();
    FHeartbeat = std::make_unique<TTimer>();
    FHeartbeat->SetInterval(HeartbeatMs);
    FHeartbeat->OnTimer = [this] { Heartbeat(); };
  }
  return TStart::First;
}

qint64 TSingleInstance::LockStamp() const {
  struct stat info {};
  if (::stat(QFile::encodeName(FLockFileName).constData(), &info) != 0) return -1;
  return qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

bool TSingleInstance::HolderRefreshes(qint64 Stamp, int HungMs) {
  // However short the caller's patience, a live instance gets a few heartbeats to show itself.
  const QDeadlineTimer deadline(std::max(HungMs, HeartbeatMs * 5 / 2));
  for (;;) {
    if (LockStamp() != Stamp) return true;
    if (FLock->tryLock(0)) return false;  // the holder has ended meanwhile
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void TSingleInstance::Heartbeat() {
  // Shows a later start that this instance still runs its event loop, whatever became of its socket.
  ::utimensat(AT_FDCWD, QFile::encodeName(FLockFileName).constData(), nullptr, 0);
  struct stat info {};
  const bool present = FServer && FServer->isListening() &&
                       ::stat(QFile::encodeName(FServer->fullServerName()).constData(), &info) == 0 &&
                       S_ISSOCK(info.st_mode);
  if (!present) Listen();
}

bool TSingleInstance::AskRunningInstance(int AnswerMs) {
  const QDeadlineTimer deadline(AnswerMs);
  // The running instance may have its lock but not yet its socket: try again until the deadline.
  for (;;) {
    QLocalSocket socket;
    socket.connectToServer(FServerName);
    if (socket.waitForConnected(int(deadline.remainingTime()))) {
      socket.write(kShowRequest);
      socket.waitForBytesWritten(int(deadline.remainingTime()));
      QByteArray answer;
      while (!answer.endsWith('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.readAll();
      return answer == kShown;
    }
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void TSingleInstance::EndUnansweringHolder() {
  qint64 pid = 0;
  QString host, app;
  if (!FLock->getLockInfo(&pid, &host, &app) || pid <= 0 || pid == ::getpid()) return;
  // A lock in a shared home folder may record a process of another machine.
  if (!host.isEmpty() && host != QSysInfo::machineHostName()) return;
  DebugPrint("Instance", pid, "does not answer; ending it");
  const QString self = ProcessExecutable(::getpid());
  const auto sameProgram = [&self](const QString& exe) { return !self.isEmpty() && exe == self; };
  if (EndOwnProcess(pid, sameProgram, kEndWaitMs)) QFile::remove(FLockFileName);
}

void TSingleInstance::Listen() {
  FServer.reset();
  FServer = std::make_unique<QLocalServer>();
  QLocalServer::removeServer(FServerName);  // left by a predecessor that did not end cleanly
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  if (!FServer->listen(FServerName)) {
    DebugPrint("Instance socket:", FServer->errorString());
    return;
  }
  connect(FServer.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      auto* wait = new TTimer;
      wait->SetInterval(kRequestWaitMs);
      wait->OnTimer = [socket, wait] {
        wait->SetEnabled(false);
        socket->abort();
      };
      connect(socket, &QObject::destroyed, [wait] { delete wait; });
      connect(socket, &QLocalSocket::readyRead, socket, [this, socket, wait] {
        if (!socket->canReadLine()) {
          if (socket->bytesAvailable() > kMaxRequestBytes) socket->abort();
          return;
        }
        wait->SetEnabled(false);
        if (socket->readLine() == kShowRequest) {
          if (OnShowRequest) OnShowRequest();
          socket->write(kShown);
          socket->flush();
        }
        socket->disconnectFromServer();
      });
    }
  });
}

}  // namespace tavrino
