// The shell list's user commands: opening items, going up and the default keys.
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "controls/shell/shelllist.h"
#include "controls/shell/shellmenu.h"
#include "controls/shell/shellutils.h"

namespace tavrino::rz {

void TRzCustomShellList::ShowFolder(const PItemIDList& absIdList) {
  if (HasOption(sloDontChangeFolder)) return;
  clearSelection();
  clear();
  FFolder->SetIdList(absIdList);
}

bool TRzCustomShellList::FireDblClickOpen() {
  bool handled = false;
  if (OnDblClickOpen) OnDblClickOpen(this, handled);
  return !handled;
}

void TRzCustomShellList::InvokeDefaultCommand(const std::vector<PItemIDList>& items) {
  std::unique_ptr<IContextMenu_NRC> handler;
  std::unique_ptr<QMenu> menu;
  if (FAILED(BuildContextMenu(this, FIShf.get(), uint32_t(items.size()), items.data(), CMF_EXPLORE,
                              kFirstShellCommand, handler, menu)))
    return;
  // "open" is the shell menu's default command.
  InvokeVerb(this, handler.get(), QByteArrayLiteral("open"));
}

void TRzCustomShellList::OpenItem(TListItem* item) {
  TRzShellListData* data = GetDataFromItem(item);
  if (!data) {
    FireDblClickOpen();
    return;
  }
  if (data->IsFolder()) {
    ShowFolder(ConcatPidls(FIShfPidl, data->RelativeIdList()));
    return;
  }
  if (FireDblClickOpen()) InvokeDefaultCommand({data->RelativeIdList()});
}

void TRzCustomShellList::OpenSelectedItems() {
  std::vector<PItemIDList> items;
  TListItem* one = nullptr;
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->isSelected() && GetDataFromItem(Item(i))) {
      items.push_back(GetDataFromItem(Item(i))->RelativeIdList());
      one = Item(i);
    }
  if (items.size() < 2) {
    if (one) OpenItem(one);
    return;
  }
  if (FireDblClickOpen()) InvokeDefaultCommand(items);
}

void TRzCustomShellList::GoUp(int levels) {
  if (HasOption(sloDontChangeFolder)) return;
  const PItemIDList& current = FFolder->IdList();
  if (current.IsNoneOrEmpty()) return;
  TRzIdListArray array(current);
  if (levels > array.ItemCount()) levels = array.ItemCount();
  FFolder->SetIdList(array.GoUp(levels));
}

void TRzCustomShellList::keyPressEvent(QKeyEvent* event) {
  if (HasOption(sloDefaultKeyHandling) && !IsEditing()) {
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      event->accept();
      OpenSelectedItems();
      return;
    }
    if (plain && event->key() == Qt::Key_Backspace) {
      event->accept();
      GoUp(1);
      return;
    }
    if (plain && event->key() == Qt::Key_F5) {
      event->accept();
      FillItems();
      return;
    }
  }
  TRzCustomListView::keyPressEvent(event);
}

void TRzCustomShellList::mouseDoubleClickEvent(QMouseEvent* event) {
  TRzCustomListView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint())) OpenSelectedItems();
}

}  // namespace tavrino::rz
