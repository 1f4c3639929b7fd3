#include "platform/system/filechooser.h"

namespace tavrino {
namespace {
TFileChooser gChooser;
}

void SetFileChooser(TFileChooser Chooser) { gChooser = std::move(Chooser); }

// Without a user interface there is nobody to choose: cancelled.
QString ChooseFile(const TFileRequest& Request) { return gChooser ? gChooser(Request) : QString(); }

}  // namespace tavrino
