#include "app/base/guarded.h"

#include <QString>
#include <exception>

#include "platform/system/dmservices.h"
#include "platform/system/messagebox.h"

namespace tavrino {

void ShowError(const QString& Text) {
  if (const TDMServices* dm = TDMServices::Instance())
    dm->ShowErr(Text);
  else
    ShowMessage(TMsgKind::mkError, QString(), Text);
}

void RunGuarded(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
}

}  // namespace tavrino
