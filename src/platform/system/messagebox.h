#pragma once
#include <QString>
#include <functional>

namespace tavrino {

enum class TMsgKind { mkAlert, mkError, mkInfo, mkQuestion };

// Every message box of the program goes through this sink. The application installs one that shows
// a modal box; tests install a recorder so that nothing ever blocks on a dialog.
// The result is true for "Yes" (questions only).
using TMessageSink = std::function<bool(TMsgKind kind, const QString& caption, const QString& text)>;

void SetMessageSink(TMessageSink sink);
bool ShowMessage(TMsgKind kind, const QString& caption, const QString& text);

}  // namespace tavrino
