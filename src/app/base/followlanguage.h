#pragma once
#include <QObject>
#include <functional>

namespace tavrino {

class TEventNotify;

// Runs Load now and again whenever the language changes (bus message 2): a form relabels itself
// through it. The bus component belongs to Owner.
TEventNotify* FollowLanguage(QObject* Owner, std::function<void()> Load);

}  // namespace tavrino
