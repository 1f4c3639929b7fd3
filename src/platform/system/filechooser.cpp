/*
 * Sends each dialog request to one installed function and turns its text answer back into a colour
 * or font. The starting value goes out in Filter, and the caller's variable is assigned only after
 * the answer has parsed.
 */
#include "platform/system/filechooser.h"

#include "platform/base/errors.h"

namespace tavrino {
namespace {
TFileChooser gChooser;
}

void SetFileChooser(TFileChooser Chooser) { gChooser = std::move(Chooser); }

// Without a user interface there is nobody to choose: cancelled.
QString ChooseFile(const TFileRequest& Request) { return gChooser ? gChooser(Request) : QString(); }

bool ChooseColor(TColor& AColor) {
  TFileRequest request;
  request.Kind = TFileDialogKind::fdColor;
  request.Filter = QString::number(AColor);
  bool ok = false;
  const qint64 value = ChooseFile(request).trimmed().toLongLong(&ok);
  // White, 0xFFFFFF, passes as 16777215, while 16777216 is refused. An empty answer fails the
  // number parse, so cancelling ends here too.
  if (!ok || value < 0 || value > 0xFFFFFF) return false;
  AColor = TColor(value);
  return true;
}

bool ChooseFont(TFont& AFont) {
  TFileRequest request;
  request.Kind = TFileDialogKind::fdFont;
  request.Filter = FontToString(AFont);
  const QString answer = ChooseFile(request);
  if (answer.isEmpty()) return false;
  TFont font = AFont;
  try {
    StringToFont(answer, font);
  } catch (const Exception&) {
    return false;
  }
  if (font.Name.isEmpty()) return false;
  AFont = font;
  return true;
}

}  // namespace tavrino
