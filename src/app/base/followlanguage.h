#pragma once
#include <QObject>
#include <functional>

#include "platform/base/freenode.h"

namespace tavrino {

class TEventNotify;

// Runs Load now and again whenever the language changes (bus message 2): a form relabels itself
// through it. The bus component belongs to Owner.
TEventNotify* FollowLanguage(QObject* Owner, std::function<void()> Load);

// Visits every language file of the program's language folder, by name, with its root loaded; a file that
// does not load is passed over.
void ForEachLanguageFile(const std::function<void(const QString& Path, const IFreeNode& Root)>& Visit);

}  // namespace tavrino
