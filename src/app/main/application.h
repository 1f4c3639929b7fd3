#pragma once
#include <QString>
#include <functional>

#include "platform/system/messagebox.h"

namespace tavrino {

class TfmMain;

// What a run of the program may have other than the defaults: the instance names and the message boxes
// (for a run under test) and a call once the main window stands.
struct TRunOptions {
  QString LockFile, ServerName;  // empty: the user's own
  TMessageSink Messages;         // empty: modal boxes
  std::function<void(TfmMain&)> Started;
};

// Points the rich-text editor's sound of a refused edit at the controls' beep, so that the editor's refusals
// sound as the program's others do. The start-up does it before any window exists.
void ConnectRichTextBeep();

// The program from its single-instance check to the end of its message loop; the application object
// exists already. The result is the process's exit code.
int RunApplication(const TRunOptions& Options = {});

}  // namespace tavrino
