#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

namespace tavrino {

// Busy guard of a command handler: the control is disabled and shows a busy text, the cursor is the
// hourglass; all is put back when the guard goes, also when the command fails.
class TWaitCtrl {
 public:
  TWaitCtrl(QWidget* ACn, const QString& AText);
  ~TWaitCtrl();
  TWaitCtrl(const TWaitCtrl&) = delete;
  TWaitCtrl& operator=(const TWaitCtrl&) = delete;

 private:
  bool FHasCaption = false;
  QByteArray FProperty;  // "text" for Qt buttons, labels and edits; "Caption" for framed controls; "windowTitle" for windows
  QString FOldText;
  QPointer<QWidget> FCn;  // the control may be destroyed while the command runs
};

[[nodiscard]] std::unique_ptr<TWaitCtrl> StartWaitCtrl(QWidget* ACn, const QString& AText = {});

}  // namespace tavrino
