#include "app/base/guarded.h"

#include <QString>
#include <exception>

#include "platform/system/dmservices.h"
#include "platform/system/messagebox.h"

namespace tavrino {

void RunGuarded(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    if (const TDMServices* dm = TDMServices::Instance())
      dm->ShowErr(text);
    else
      ShowMessage(TMsgKind::mkError, QString(), text);
  }
}

}  // namespace tavrino
