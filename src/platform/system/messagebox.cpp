#include "platform/system/messagebox.h"

#include <cstdio>

namespace tavrino {
namespace {
TMessageSink gSink;
}

void SetMessageSink(TMessageSink sink) { gSink = std::move(sink); }

bool ShowMessage(TMsgKind kind, const QString& caption, const QString& text) {
  if (gSink) return gSink(kind, caption, text);
  // No user interface yet: the text must not be lost.
  std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
  return false;
}

}  // namespace tavrino
