#include "app/base/filedialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QTreeView>
#include <QFontDialog>
#include <QStringList>
#include <algorithm>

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

// Qt's own dialog gives its columns and side bar widths for short English words: sizes, types and dates,
// "纯文本文档" or "Computer", came out cut. Each folder shown fits them to what they hold.
void FitToContents(QFileDialog& Dialog) {
  auto* view = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* sidebar = Dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  auto* splitter = Dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
  auto* model = Dialog.findChild<QFileSystemModel*>();
  if (!view || !model) return;  // the system's own dialog
  Dialog.resize(std::max(Dialog.width(), 800), std::max(Dialog.height(), 460));
  const auto fit = [view, sidebar, splitter] {
    for (int column = 1; column < view->header()->count(); ++column) view->resizeColumnToContents(column);
    if (!sidebar || !splitter || splitter->count() < 2) return;
    const int wanted = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() + 8;
    QList<int> sizes = splitter->sizes();
    if (sizes.size() < 2 || sizes[0] >= wanted) return;
    sizes[1] = std::max(0, sizes[1] - (wanted - sizes[0]));
    sizes[0] = wanted;
    splitter->setSizes(sizes);
  };
  QObject::connect(model, &QFileSystemModel::directoryLoaded, view, fit);
  fit();
}

}  // namespace

void InstallFileDialogs() {
  SetFileChooser([](const TFileRequest& Request) {
    QWidget* owner = QApplication::activeWindow();
    if (Request.Kind == TFileDialogKind::fdColor) {
      const QColor start = ToQColor(TColor(Request.Filter.toLongLong()));
      // lifetime: a free chooser: only its own locals are touched after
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
      // lifetime: a free chooser: only its own locals are touched after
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
  FitToContents(*dialog);
  return dialog;
}

}  // namespace tavrino
