#pragma once
// Two small dialogs of the main window's menus: the one that makes the card play a program now, and the
// release notes.
#include <QDialog>

#include "app/device/devicedialog.h"

class QLabel;

namespace tavrino {

class TEventNotify;
namespace rz {
class TRzButton;
class TRzMemo;
class TRzSpinEdit;
}  // namespace rz

// Its texts are fixed: they do not follow the language.
class TfrmSwitchPage : public TDeviceDialog {
  Q_OBJECT
 public:
  explicit TfrmSwitchPage(QWidget* parent = nullptr);
  // The program chosen (1 .. 14 in the card's list) is the card's program number minus 4.
  void btnSetPageClick();

  QLabel* lblProid;
  rz::TRzSpinEdit* RzSpinEdit1;
  rz::TRzButton* btnSetPage;
};

class TfrmUpdateContent : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmUpdateContent(QWidget* parent = nullptr);

  rz::TRzMemo* mmo1;

 private:
  TEventNotify* evntntfy1;
};

// What each release brought, in Chinese and in English: the interface's language first.
QString ReleaseNotes();

}  // namespace tavrino
