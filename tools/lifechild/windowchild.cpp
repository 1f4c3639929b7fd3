// windowchild: a process with windows for the window-list tests. It shows a main window and a dialog owned
// by it and keeps a third window created but hidden; once the shown ones are on the screen it prints the
// main window's id, then runs until its standard input closes.
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWindow>
#include <cstdio>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QWidget main;
  main.resize(200, 100);
  main.show();
  QWidget hidden;
  hidden.winId();
  QDialog owned(&main);
  owned.resize(80, 40);
  owned.show();
  while (!main.windowHandle()->isExposed() || !owned.windowHandle()->isExposed())
    app.processEvents(QEventLoop::WaitForMoreEvents);
  std::printf("%llu\n", static_cast<unsigned long long>(main.winId()));
  std::fflush(stdout);
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
    char buffer[256];
    if (::read(0, buffer, sizeof buffer) <= 0) QCoreApplication::quit();
  });
  return app.exec();
}
