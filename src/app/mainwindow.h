#pragma once
#include <QMainWindow>

namespace tavrino {

class TEventNotify;

// The main window. It relabels itself when the language changes (bus message 2).
class TfmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfmMain(QWidget* parent = nullptr);

  void LoadLanguage();

 private:
  TEventNotify* FEventNotify;
};

}  // namespace tavrino
