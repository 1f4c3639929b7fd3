#include "app/main/mainhelpers.h"

#include "platform/system/dmservices.h"
#include "platform/system/messagebox.h"

namespace tavrino {

void ShowError(const QString& Text) {
  if (const TDMServices* dm = TDMServices::Instance())
    dm->ShowErr(Text);
  else
    ShowMessage(TMsgKind::mkError, QString(), Text);
}

bool AskQuestion(const QString& Text) {
  if (const TDMServices* dm = TDMServices::Instance()) return dm->ShowQuestion(Text);
  return ShowMessage(TMsgKind::mkQuestion, QStringLiteral("Question"), Text);
}

}  // namespace tavrino
