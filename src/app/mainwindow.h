#pragma once
#include <QMainWindow>

#include "platform/freenode.h"

namespace tavrino {

class TEventNotify;
class TLEDScreen;

// The main window. It relabels itself when the language changes (bus message 2) and shows the
// design screen of the current screen document.
class TfmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfmMain(QWidget* parent = nullptr);

  void LoadLanguage();

  const IFreeNode& ScreenDocument() const { return FScreenDoc; }
  TLEDScreen* DesignScreen() const { return FScreen; }

 private:
  TEventNotify* FEventNotify;
  IFreeNode FScreenDoc;
  TLEDScreen* FScreen;
};

}  // namespace tavrino
