#include "app/base/filedialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QStringList>

#include "platform/base/errors.h"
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
    if (Request.Kind == TFileDialogKind::fdColor) {
      const QColor start = ToQColor(TColor(Request.Filter.toLongLong()));
      const QColor color = QColorDialog::getColor(start, owner, Request.Caption);
      return color.isValid() ? QString::number(FromQColor(color)) : QString();
    }
    if (Request.Kind == TFileDialogKind::fdFont) {
      TFont font;
      try {
        StringToFont(Request.Filter, font);
      } catch (const Exception&) {
        // A start the dialog cannot read: it starts from its default font.
      }
      bool ok = false;
      const QFont chosen = QFontDialog::getFont(&ok, font.ToQFont(), owner, Request.Caption);
      if (!ok) return QString();
      font.Name = chosen.family();
      font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : font.Size;
      font.Style = (chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                   (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0);
      return FontToString(font);
    }
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(owner, Request);
    return dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty() ? dialog->selectedFiles().first()
                                                                                      : QString();
  });
}

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* Owner, const TFileRequest& Request) {
  auto dialog = std::make_unique<QFileDialog>(Owner, Request.Caption, Request.Folder, QtFilter(Request.Filter));
  if (Request.Kind == TFileDialogKind::fdSave) {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
  } else {
    dialog->setFileMode(QFileDialog::ExistingFile);
  }
  return dialog;
}

}  // namespace tavrino
