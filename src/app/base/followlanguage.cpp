/*
 * Keeps texts in step with the language: one function reruns a loader on each language message,
 * the other walks the language files through one reused root node.
 */
#include "app/base/followlanguage.h"

#include <QDir>

#include "ledscreen/base/eventnotify.h"
#include "platform/system/folders.h"

namespace tavrino {

TEventNotify* FollowLanguage(QObject* Owner, std::function<void()> Load) {
  auto* bus = new TEventNotify(Owner);
  // The handler holds its own copy of Load, so whatever Load refers to must outlive the bus.
  bus->SetOnEventNotify([Load](TEventNotify*, int MsgNum, const QVariantList&) {
    if (MsgNum == kMsgLanguageChanged) Load();
  });
  Load();
  return bus;
}

void ForEachLanguageFile(const std::function<void(const QString& Path, const IFreeNode& Root)>& Visit) {
  const QDir folder(AppFolders::ResourcePath(QStringLiteral("Language")));
  // The same node is loaded anew for each file, so a visitor should copy what it needs rather than
  // keep Root.
  const IFreeNode root = CreateRootFreeNode(QStringLiteral("Message"));
  for (const QString& name : folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
    try {
      root->LoadFromFile(folder.filePath(name));
    } catch (const Exception&) {
      continue;
    }
    Visit(folder.filePath(name), root);
  }
}

}  // namespace tavrino
