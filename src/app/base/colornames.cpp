/*
 * Matches the language file's colour entries to the box's items by numeric colour value, so the
 * order of either list does not matter.
 */
#include "app/base/colornames.h"

#include "controls/widgets/colorbox.h"
#include "platform/system/dmservices.h"

namespace tavrino {

void NameColors(rz::TColorBox* Box) {
  const TDMServices* dm = TDMServices::Instance();
  const IFreeNode list = dm && dm->Language ? dm->Language->SelectSingleNode(QStringLiteral("配置参数/颜色名称")) : IFreeNode();
  if (!list || !Box) return;
  for (int i = 0; i < list->ChildCount(); ++i) {
    const IFreeNode entry = list->ChildNodes(i);
    bool ok = false;
    const TColor color = TColor(entry->GetAttribute(QStringLiteral("值")).toInt(&ok));
    // toInt gives 0 on failure, so without ok an unreadable value would rename the items of colour
    // 0.
    if (!ok) continue;
    for (int item = 0; item < Box->Count(); ++item)
      if (Box->Colors(item) == color) Box->setItemText(item, entry->GetAttribute(QStringLiteral("名称")));
  }
}

}  // namespace tavrino
