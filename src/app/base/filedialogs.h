#pragma once
#include <memory>

#include "platform/system/filechooser.h"

class QFileDialog;
class QWidget;

namespace tavrino {

// Routes the program's file, colour and font dialogs to modal Qt dialogs owned by the active window.
void InstallFileDialogs();

// The open or save dialog the program shows for a file request, with Qt's texts in the current language.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* Owner, const TFileRequest& Request);

}  // namespace tavrino
