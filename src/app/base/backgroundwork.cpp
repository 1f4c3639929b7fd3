#include "app/base/backgroundwork.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <exception>

#include "platform/base/errors.h"

namespace tavrino {

TBackgroundWork::TBackgroundWork(QObject* Parent) : QObject(Parent) {
  Runner = [](std::function<void()> Job) { QThreadPool::globalInstance()->start(std::move(Job)); };
}

bool TBackgroundWork::Pending(const QString& Key) const { return FPending.value(Key, false); }

void TBackgroundWork::Cancel(const QString& Key) {
  if (!Pending(Key)) return;
  FGenerations[Key] = ++FNext;
  FPending[Key] = false;
}

void TBackgroundWork::Finish() {
  // The results come back as queued calls.
  while (FRunning > 0)
    // lifetime: the main window owns the work and finishes it before it goes; user input waits
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
}

void TBackgroundWork::Start(const QString& Key, TJob Job, std::function<void(const QString&)> OnFailure) {
  const quint64 generation = ++FNext;
  FGenerations[Key] = generation;
  FPending[Key] = true;
  ++FRunning;
  // The work may outlive this object (a window closed meanwhile): it reaches it only through the
  // queued calls, which Qt drops for a destroyed receiver.
  QPointer<TBackgroundWork> self(this);
  Runner([self, Key, generation, Job = std::move(Job), OnFailure = std::move(OnFailure)] {
    const TReport report = [self, Key, generation](int Percent) {
      QMetaObject::invokeMethod(
          self.data(),
          [self, Key, generation, Percent] {
            if (self && self->FGenerations.value(Key) == generation && self->OnProgress) self->OnProgress(Percent);
          },
          Qt::QueuedConnection);
    };
    std::function<void()> done;
    QString failure;
    try {
      done = Job(report);
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    } catch (...) {
      failure = QStringLiteral("unknown error");
    }
    QMetaObject::invokeMethod(
        self.data(),
        [self, Key, generation, done = std::move(done), failure, OnFailure] {
          if (self) self->Deliver(Key, generation, done, failure, OnFailure);
        },
        Qt::QueuedConnection);
  });
}

void TBackgroundWork::Deliver(const QString& Key, quint64 Generation, const std::function<void()>& Done,
                              const QString& Failure, const std::function<void(const QString&)>& OnFailure) {
  --FRunning;
  const bool current = FGenerations.value(Key) == Generation;
  if (current) FPending[Key] = false;
  struct TIdle {
    TBackgroundWork* Work;
    ~TIdle() {
      // lifetime: the owner's hook, told last as the work ends
      if (Work->FRunning == 0 && Work->OnIdle) Work->OnIdle();
    }
  } idle{this};
  if (!current) return;
  if (!Failure.isEmpty()) {
    if (OnFailure) OnFailure(Failure);
    return;
  }
  if (Done) Done();
}

}  // namespace tavrino
