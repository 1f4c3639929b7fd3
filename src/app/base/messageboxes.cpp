#include "app/base/messageboxes.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/system/messagebox.h"

namespace tavrino {

void InstallMessageBoxes() {
  SetMessageSink([](TMsgKind kind, const QString& caption, const QString& text) {
    QWidget* owner = QApplication::activeWindow();
    switch (kind) {
      case TMsgKind::mkAlert:
        QMessageBox::warning(owner, caption, text);
        return false;
      case TMsgKind::mkError:
        QMessageBox::critical(owner, caption, text);
        return false;
      case TMsgKind::mkInfo:
        QMessageBox::information(owner, caption, text);
        return false;
      case TMsgKind::mkQuestion:
        return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    return false;
  });
}

}  // namespace tavrino
