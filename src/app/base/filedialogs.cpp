#include "app/base/filedialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "platform/system/filechooser.h"

namespace tavrino {
namespace {

// "Name (*.a;*.b)|*.a;*.b|Other|*.c" in the dialogs' own form becomes Qt's "Name (*.a *.b);;Other (*.c)".
QString QtFilter(const QString& Filter) {
  if (Filter.isEmpty()) return QString();
  const QStringList parts = Filter.split(u'|');
  QStringList result;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    QString name = parts[i];
    const int paren = name.indexOf(u'(');
    if (paren >= 0) name = name.left(paren).trimmed();
    result << name + QStringLiteral(" (") + patterns + u')';
  }
  return result.join(QStringLiteral(";;"));
}

}  // namespace

void InstallFileDialogs() {
  SetFileChooser([](const TFileRequest& Request) {
    QWidget* owner = QApplication::activeWindow();
    const QString filter = QtFilter(Request.Filter);
    return Request.Kind == TFileDialogKind::fdSave
               ? QFileDialog::getSaveFileName(owner, Request.Caption, Request.Folder, filter)
               : QFileDialog::getOpenFileName(owner, Request.Caption, Request.Folder, filter);
  });
}

}  // namespace tavrino
