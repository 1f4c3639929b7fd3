#include "app/main/mainhelpers.h"

#include "platform/system/dmservices.h"
#include "platform/system/messagebox.h"

namespace tavrino {

bool AskQuestion(const QString& Text) {
  if (const TDMServices* dm = TDMServices::Instance()) return dm->ShowQuestion(Text);
  return ShowMessage(TMsgKind::mkQuestion, QStringLiteral("Question"), Text);
}

}  // namespace tavrino
