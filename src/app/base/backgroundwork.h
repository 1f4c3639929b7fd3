#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

namespace tavrino {

// Long work (converting an animated file, reducing every frame of a GIF) off the main thread, so that
// the window stays responsive. The work computes from copies only; what it returns runs back on the
// main thread, where the document and the controls are written. Jobs carry a key (the area they are
// for): a newer job of a key supersedes an older one still running, whose result is dropped, while
// jobs of different keys all finish.
class TBackgroundWork : public QObject {
  Q_OBJECT
 public:
  // Called from the work with the share done, 0 to 100; the report reaches OnProgress on the main thread.
  using TReport = std::function<void(int Percent)>;
  // The work; it returns what is to be done with its result on the main thread.
  using TJob = std::function<std::function<void()>(const TReport& Report)>;
  // Runs a job somewhere; by default on a thread of the global pool. Tests hold jobs back with it.
  using TRunner = std::function<void(std::function<void()> Job)>;

  explicit TBackgroundWork(QObject* Parent = nullptr);

  // OnFailure gets the message of an exception the work let out (on the main thread, current jobs only).
  void Start(const QString& Key, TJob Job, std::function<void(const QString& Message)> OnFailure = {});
  // Jobs started and not yet handed back, superseded ones included.
  int Running() const { return FRunning; }
  // The newest job of the key is still running.
  bool Pending(const QString& Key) const;
  // Drops the result of the key's job still running: a later change made it stale.
  void Cancel(const QString& Key);
  // Waits until every job has been handed back, jobs started by the results included: what is saved
  // or sent next must not run ahead of a result still on its way. The user's input waits meanwhile.
  void Finish();

  TRunner Runner;
  // Progress of the newest job, and the end of all work (Running() back to 0), on the main thread.
  std::function<void(int Percent)> OnProgress;
  std::function<void()> OnIdle;

 private:
  void Deliver(const QString& Key, quint64 Generation, const std::function<void()>& Done, const QString& Failure,
               const std::function<void(const QString&)>& OnFailure);

  QHash<QString, quint64> FGenerations;  // the newest job of each key
  QHash<QString, bool> FPending;
  quint64 FNext = 0;
  int FRunning = 0;
};

}  // namespace tavrino
