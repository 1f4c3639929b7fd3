#pragma once
#include <QApplication>
#include <QString>
#include <functional>

namespace tavrino {

// The data module's error box, or the plain one when there is no data module.
void ShowError(const QString& Text);

// Runs a user's action in a form; a failure is shown in the error box, as the class library's application
// object shows an exception that leaves an event handler.
void RunGuarded(const std::function<void()>& Action);

// The program's application object: an error that leaves any event handler (a menu, a button, a timer, a
// socket) is shown with its text in the error box and the program goes on, where it would otherwise end
// the process. Errors of events of other threads are shown on the main thread.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* Receiver, QEvent* Event) override;
};

}  // namespace tavrino
