#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace tavrino {

// One running program per user: the first start holds a lock file and listens on a local socket; a
// later start asks it through the socket to show its window and ends.
class TSingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class TStart { First, Raised };

  // Empty names: the lock in the settings folder and a socket named for the user.
  explicit TSingleInstance(const QString& LockFile = {}, const QString& ServerName = {});
  ~TSingleInstance() override;

  // Raised when a running instance answered within AnswerMs. One that does not answer is ended when
  // it is the process its lock file records, runs our executable and belongs to our user; this
  // start then goes on as the first. Nothing else is ever ended.
  TStart Start(int AnswerMs = 3000);
  bool HoldsLock() const { return FHoldsLock; }

  // The running instance's handler of the request to show itself. A connection that sends no line
  // within five seconds (on TTimer's clock), or more bytes than a request without one, is closed.
  std::function<void()> OnShowRequest;

 private:
  bool AskRunningInstance(int AnswerMs);
  void EndUnansweringHolder();
  void Listen();

  QString FLockFileName;
  QString FServerName;
  std::unique_ptr<QLockFile> FLock;
  std::unique_ptr<QLocalServer> FServer;
  bool FHoldsLock = false;
};

}  // namespace tavrino
