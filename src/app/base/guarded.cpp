/*
 * Turns exceptions into error boxes at two levels: around a single action, and around every event
 * the application object delivers.
 */
#include "app/base/guarded.h"

#include <QString>
#include <QThread>
#include <exception>

#include "platform/system/dmservices.h"
#include "platform/system/messagebox.h"
#include "platform/system/trace.h"

namespace tavrino {

void ShowError(const QString& Text) {
  if (const TDMServices* dm = TDMServices::Instance())
    dm->ShowErr(Text);
  else
    ShowMessage(TMsgKind::mkError, QString(), Text);
}

void RunGuarded(const std::function<void()>& Action) {
  try {
    // Only exceptions derived from std::exception stop here; others pass on to the caller.
    Action();
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
  QString error;
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  } catch (...) {
    error = QStringLiteral("Unknown error");
  }
  DebugPrint("Unhandled error:", error);
  // Events are delivered in their receiver's thread, but widgets belong to the main one, so the
  // box is queued there with its own copy of the text.
  if (QThread::currentThread() == thread())
    ShowError(error);
  else
    QMetaObject::invokeMethod(this, [error] { ShowError(error); }, Qt::QueuedConnection);
  return false;
}

}  // namespace tavrino
