#pragma once
#include <QString>
#include <functional>

#include "platform/base/colors.h"
#include "platform/graphics/font.h"

namespace tavrino {

enum class TFileDialogKind { fdOpen, fdSave, fdColor, fdFont };

// What a file, colour or font dialog is asked for. For files, Filter is in the dialogs' own form:
// "Name (*.ext)|*.ext" pairs joined by "|"; empty means every file. A colour or font dialog finds its
// starting value in Filter, written as its answer is.
struct TFileRequest {
  TFileDialogKind Kind = TFileDialogKind::fdOpen;
  QString Caption;
  QString Folder;
  QString Filter;
};

// Every file, colour and font dialog of the program goes through this chooser, as message boxes go through
// their sink. The application installs one that shows a modal dialog; tests install one that answers from a
// list, so that nothing ever blocks. The answer is the chosen file, the chosen colour as a decimal number
// (0x00BBGGRR) or the chosen font as FontToString gives it; empty when the dialog was cancelled.
using TFileChooser = std::function<QString(const TFileRequest& Request)>;

void SetFileChooser(TFileChooser Chooser);
QString ChooseFile(const TFileRequest& Request);
// False, AColor unchanged, when cancelled or answered with no colour.
bool ChooseColor(TColor& AColor);
// False, AFont unchanged, when cancelled or answered with no font.
bool ChooseFont(TFont& AFont);

}  // namespace tavrino
