#pragma once
#include <QString>
#include <functional>

namespace tavrino {

enum class TFileDialogKind { fdOpen, fdSave };

// What a file dialog is asked for. Filter is in the dialogs' own form: "Name (*.ext)|*.ext" pairs
// joined by "|"; empty means every file.
struct TFileRequest {
  TFileDialogKind Kind = TFileDialogKind::fdOpen;
  QString Caption;
  QString Folder;
  QString Filter;
};

// Every file dialog of the program goes through this chooser, as message boxes go through their sink.
// The application installs one that shows a modal dialog; tests install one that answers from a list,
// so that nothing ever blocks. The answer is the chosen file, or empty when the dialog was cancelled.
using TFileChooser = std::function<QString(const TFileRequest& Request)>;

void SetFileChooser(TFileChooser Chooser);
QString ChooseFile(const TFileRequest& Request);

}  // namespace tavrino
