// The shell list's user commands: opening items, going up, the default keys, shell verbs and menus,
// Send To, renaming in place, new folders, and drag and drop with the list as source and target.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QListView>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "controls/shell/shellcombo.h"
#include "controls/shell/shellhelpers.h"
#include "controls/shell/shelllist.h"
#include "controls/shell/shelltree.h"
#include "controls/shell/shellmenu.h"
#include "controls/shell/shellutils.h"
#include "platform/base/clock.h"
#include "platform/system/messagebox.h"

namespace tavrino::rz {
namespace {

constexpr uint32_t kButtons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

enum TDefaultKey { dkSelectAll, dkDelete, dkCopy, dkCut, dkPaste, dkRefresh, dkRename };

}  // namespace

// The edit shows the item's editing name and hands the new text to the list, which renames through
// the shell instead of writing the text into the item.
class TRzCustomShellList::EditDelegate : public QStyledItemDelegate {
 public:
  explicit EditDelegate(TRzCustomShellList* list) : QStyledItemDelegate(list), FList(list) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!FList->CanEditItem(Item(index))) return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(FList->EditText(Item(index)));
  }
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) FList->Edited(Item(index), edit->text());
  }

 private:
  TListItem* Item(const QModelIndex& index) const { return static_cast<TListItem*>(FList->itemFromIndex(index)); }
  TRzCustomShellList* FList;
};

void TRzCustomShellList::InstallEditDelegate() {
  auto* delegate = new EditDelegate(this);
  setItemDelegate(delegate);
  // However an edit ends, in whichever view (taken, refused, or cancelled with Esc), a refresh held
  // back by it runs once the editor is gone.
  connect(
      delegate, &QAbstractItemDelegate::closeEditor, this,
      [this] {
        if (!IsEditing() && !FDeferRefresh && std::exchange(FRefreshDeferred, false)) RefreshItems();
      },
      Qt::QueuedConnection);
}

void TRzCustomShellList::SetOptions(TRzShellListOptions value) {
  FOptions = value;
  ApplyDragDropOptions();
}

void TRzCustomShellList::ApplyDragDropOptions() {
  setDragEnabled(HasOption(sloOleDrag));
  setAcceptDrops(HasOption(sloOleDrop));
  viewport()->setAcceptDrops(HasOption(sloOleDrop));
  ShareDragDropWithGrid();
}

void TRzCustomShellList::SelectAll() {
  const bool updates = updatesEnabled();
  setUpdatesEnabled(false);
  selectAll();
  setUpdatesEnabled(updates);
}

// ---- opening ----

void TRzCustomShellList::ShowFolder(const PItemIDList& absIdList) {
  if (HasOption(sloDontChangeFolder)) return;
  clearSelection();
  clear();
  // The folder comes back to the list through the links.
  if (TRzCustomShellTree* tree = ShellTree())
    tree->SelectedFolder().SetIdList(absIdList);
  else if (TRzCustomShellCombo* combo = ShellCombo())
    combo->SelectedFolder().SetIdList(absIdList);
  else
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
  // "open" is the shell menu's default command. One that cannot run (no program for the file) is told.
  // lifetime: only the failure is raised after
  const HRESULT hr = InvokeVerb(this, handler.get(), QByteArrayLiteral("open"));
  if (FAILED(hr)) RaiseSysError(uint32_t(hr));
}

void TRzCustomShellList::OpenItem(TListItem* item) {
  // A pending refresh in the group runs first; it may take the item away.
  const QPersistentModelIndex kept = item ? indexFromItem(item) : QModelIndex();
  const QPointer<TRzCustomShellList> alive(this);
  Synchronize(true);
  if (!alive || (item && !kept.isValid())) return;
  TRzShellListData* data = GetDataFromItem(item);
  if (!data) {
    FireDblClickOpen();
    return;
  }
  TWaitCursor wait;
  if (data->IsFolder()) {
    ShowFolder(ConcatPidls(FIShfPidl, data->RelativeIdList()));
    return;
  }
  if (data->IsLnkShortcut() || (data->Attributes() & shellns::SFGAO_LINK)) {
    // A shortcut to a folder shows the folder.
    TLinkData link;
    link.noUI = true;
    if (SUCCEEDED(GetLinkData(data->PathName(), link, true)) &&
        (link.w32fd.FileAttributes & shellns::FILE_ATTRIBUTE_DIRECTORY) && !link.idList.IsNone()) {
      ShowFolder(link.idList);
      return;
    }
  }
  const QPointer<TRzCustomShellList> opened(this);
  const bool open = FireDblClickOpen();
  if (opened && open) InvokeDefaultCommand({data->RelativeIdList()});
}

void TRzCustomShellList::OpenSelectedItems() {
  const QPointer<TRzCustomShellList> alive(this);
  Synchronize(true);
  if (!alive) return;
  const std::vector<PItemIDList> items = SelectedIdLists();
  // One shell item or none: the selected item opens, and one the program added (no shell data) asks
  // OnDblClickOpen.
  if (items.size() < 2) {
    if (TListItem* one = Selected()) OpenItem(one);
    return;
  }
  const bool open = FireDblClickOpen();
  if (alive && open) InvokeDefaultCommand(items);
}

void TRzCustomShellList::GoUp(int levels) {
  if (HasOption(sloDontChangeFolder)) return;
  if (TRzCustomShellTree* tree = ShellTree()) {
    tree->GoUp(levels);
    return;
  }
  if (TRzCustomShellCombo* combo = ShellCombo()) {
    combo->GoUp(levels);
    return;
  }
  const PItemIDList& current = FFolder->IdList();
  if (current.IsNoneOrEmpty()) return;
  TRzIdListArray array(current);
  if (levels > array.ItemCount()) levels = array.ItemCount();
  FFolder->SetIdList(array.GoUp(levels));
}

// ---- keys and mouse ----

void TRzCustomShellList::RunKeyCommand(const std::function<void()>& command) {
  // A failing command is reported as the application reports any other failure.
  try {
    command();
  } catch (const Exception& e) {
    ShowMessage(TMsgKind::mkError, QString(), e.Message());
  }
}

bool TRzCustomShellList::ClaimsEnter() {
  // The list wants Enter for a folder; for anything else a dialog's default button comes first.
  if (TRzShellListData* data = GetDataFromItem(Selected()); data && data->IsFolder()) return true;
  auto* dialog = qobject_cast<QDialog*>(window());
  if (!dialog) return true;
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    if (button->isDefault() && button->isVisible() && button->isEnabled()) return false;
  return true;
}

void TRzCustomShellList::keyPressEvent(QKeyEvent* event) {
  if (!HasOption(sloDefaultKeyHandling) || IsEditing()) return TRzCustomListView::keyPressEvent(event);
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    if (!ClaimsEnter()) {
      event->ignore();
      return;
    }
    event->accept();
    RunKeyCommand([this] { OpenSelectedItems(); });
    return;
  }
  if (mods == Qt::NoModifier && event->key() == Qt::Key_Backspace) {
    event->accept();
    RunKeyCommand([this] { GoUp(1); });
    return;
  }
  InitDefaultKeys();
  const int shortcut = ShortCutOfKey(event->key(), mods);
  auto is = [&](TDefaultKey key) { return shortcut == DefaultKeyTable[key].shortcut; };
  const bool shiftDelete = (shortcut & 0x2000) && (shortcut & ~0x2000) == DefaultKeyTable[dkDelete].shortcut;
  std::function<void()> command;
  if (is(dkSelectAll)) {
    command = [this] { SelectAll(); };
  } else if (is(dkRefresh)) {
    command = [this] { FillItems(); };
  } else if (is(dkCopy) || is(dkCut)) {
    command = [this, cut = is(dkCut)] { DoCommandForAllSelected(cut ? "cut" : "copy"); };
  } else if (is(dkPaste)) {
    command = [this] {
      // A paste that fails part way has copied the rest: the list shows them before the failure is told,
      // as after a delete.
      const QPointer<TRzCustomShellList> alive(this);
      try {
        DoCommandForFolder("paste");
      } catch (...) {
        if (alive) RefreshItems();
        throw;
      }
      if (alive) RefreshItems();
    };
  } else if (is(dkRename)) {
    command = [this] { EditItemCaption(ItemFocused()); };
  } else if (is(dkDelete) || shiftDelete) {
    // Shift deletes for good, after the shell's question.
    command = [this, shiftDelete] {
      const bool any = ShellSelCount() > 0;
      const QPointer<TRzCustomShellList> alive(this);
      const HRESULT hr = DoCommandForAllSelected("delete", 0, shiftDelete ? CMIC_MASK_SHIFT_DOWN : 0);
      if (!alive) return;
      // lifetime: only the failure is raised after
      RefreshItems();
      // Items that could not be deleted are told of, as a failed paste is.
      if (any && FAILED(hr)) RaiseSysError(uint32_t(hr));
    };
  } else {
    return TRzCustomListView::keyPressEvent(event);
  }
  event->accept();
  RunKeyCommand(command);
}

void TRzCustomShellList::mouseDoubleClickEvent(QMouseEvent* event) {
  TRzCustomListView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()))
    RunKeyCommand([this] { OpenSelectedItems(); });
}

void TRzCustomShellList::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) return TRzCustomListView::mouseReleaseEvent(event);
  // Mouse menus come from the right-button release, as on the platform, so that a right drag can start.
  if (FSkipRButtonUp) return QWidget::mouseReleaseEvent(event);
  TRzCustomListView::mouseReleaseEvent(event);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, event->position().toPoint(),
                         event->globalPosition().toPoint(), event->modifiers());
  TRzCustomListView::contextMenuEvent(&menu);
  event->accept();
}

void TRzCustomShellList::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Mouse) {
    event->accept();  // the release shows it
    return;
  }
  TRzCustomListView::contextMenuEvent(event);
}

// ---- shell verbs and menus ----

std::vector<PItemIDList> TRzCustomShellList::SelectedIdLists() const {
  std::vector<PItemIDList> items;
  for (int i = 0; i < Count(); ++i)
    if (TRzShellListData* data = GetDataFromItem(Item(i)); data && Item(i)->isSelected())
      items.push_back(data->RelativeIdList());
  return items;
}

HRESULT TRzCustomShellList::GetUIObjectForSelected(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) {
  const std::vector<PItemIDList> items = SelectedIdLists();
  if (items.empty() || !FIShf) return E_FAIL;
  return FIShf->GetUIObjectOf(this, uint32_t(items.size()), items.data(), iid, obj);
}

HRESULT TRzCustomShellList::GetUIObjectForItem(TListItem* item, TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) {
  TRzShellListData* data = GetDataFromItem(item);
  if (!data || !FIShf) return E_INVALIDARG;
  const PItemIDList& relative = data->RelativeIdList();
  return FIShf->GetUIObjectOf(this, 1, &relative, iid, obj);
}

HRESULT TRzCustomShellList::InvokeForMenu(HRESULT got, std::unique_ptr<IUnknown_NRC>& obj, const QByteArray& cmd,
                                          uint32_t offset, uint32_t mask, bool refresh) {
  if (FAILED(got)) return got;
  std::unique_ptr<IContextMenu_NRC> handler = InterfaceCast<IContextMenu_NRC>(std::move(obj));
  if (!handler) return E_NOINTERFACE;
  // A verb the menu does not offer runs nothing, so nothing needs refreshing either.
  if (!cmd.isEmpty()) {
    const int found = FindVerbOffset(handler.get(), cmd);
    if (found < 0) return E_FAIL;
    offset = uint32_t(found);
  }
  // The shell's question or the command may free the list.
  const QPointer<TRzCustomShellList> alive(this);
  const HRESULT hr = InvokeMenuCommand(this, handler.get(), offset, mask);
  if (alive && refresh) RefreshItems();
  return hr;
}

HRESULT TRzCustomShellList::DoCommandForItem(TListItem* item, const QByteArray& cmd, uint32_t offset, uint32_t mask) {
  std::unique_ptr<IUnknown_NRC> obj;
  const HRESULT got = GetUIObjectForItem(item, TInterfaceId::ContextMenu, obj);
  return InvokeForMenu(got, obj, cmd, offset, mask, true);
}

HRESULT TRzCustomShellList::DoCommandForAllSelected(const QByteArray& cmd, uint32_t offset, uint32_t mask) {
  std::unique_ptr<IUnknown_NRC> obj;
  const HRESULT got = GetUIObjectForSelected(TInterfaceId::ContextMenu, obj);
  return InvokeForMenu(got, obj, cmd, offset, mask, true);
}

HRESULT TRzCustomShellList::DoCommandForFolder(const QByteArray& cmd, uint32_t offset, uint32_t mask) {
  std::unique_ptr<IShellFolder_NRC> parent;
  PItemIDList parentList, last;
  HRESULT hr = SplitAbsoluteIdList(FFolder->IdList(), parent, parentList, last);
  std::unique_ptr<IUnknown_NRC> obj;
  if (SUCCEEDED(hr)) hr = parent->GetUIObjectOf(this, 1, &last, TInterfaceId::ContextMenu, obj);
  if (FAILED(hr)) RaiseSysError(uint32_t(hr));
  // A command that cannot run (a paste of what is gone, of a folder into itself) fails loudly too.
  // lifetime: only the failure is raised after
  hr = InvokeForMenu(hr, obj, cmd, offset, mask, false);
  if (FAILED(hr)) RaiseSysError(uint32_t(hr));
  return hr;
}

void TRzCustomShellList::DoItemContextMenu(TListItem* item, QPoint& pos, QMenu*& menu) {
  // OnItemContextMenu may free the list.
  const QPointer<TRzCustomShellList> alive(this);
  TRzCustomListView::DoItemContextMenu(item, pos, menu);
  if (!alive) {
    menu = nullptr;
    return;
  }
  // No shell menu while this list's own drag runs.
  if (!HasOption(sloContextMenus) || FDeferRefresh) return;
  RunKeyCommand([&] { ProcessMenuForAllSelected(pos); });
  menu = nullptr;
}

// Refreshes wait until the menu is closed: the items it was opened on, and the one its rename edits, stay.
struct TRzCustomShellList::TMenuHold {
  // The menu runs the event loop, where anything may free the list.
  QPointer<TRzCustomShellList> List;
  explicit TMenuHold(TRzCustomShellList* list) : List(list) {
    List->FDeferRefresh = true;
    List->FRefreshDeferred = false;
  }
  ~TMenuHold() {
    if (!List) return;
    List->FDeferRefresh = false;
    if (std::exchange(List->FRefreshDeferred, false)) List->RefreshItems();
  }
};

void TRzCustomShellList::ProcessMenuForAllSelected(const QPoint& pt) {
  const std::vector<PItemIDList> items = SelectedIdLists();
  if (items.empty()) return;
  TListItem* focused = ItemFocused();
  TRzShellListData* data = GetDataFromItem(focused);
  const bool canRename = data && !data->PathName().isEmpty() && !FReadOnly;
  const TMenuHold hold(this);
  ShowShellMenu(items, focused, CMF_EXPLORE | (canRename ? CMF_CANRENAME : 0), pt);
}

void TRzCustomShellList::ProcessMenu(TListItem* item, const QPoint& pt) {
  TRzShellListData* data = GetDataFromItem(item);
  if (!data) return;
  const TMenuHold hold(this);
  ShowShellMenu({data->RelativeIdList()}, item, CMF_EXPLORE | (FReadOnly ? 0 : CMF_CANRENAME), pt);
}

void TRzCustomShellList::ShowShellMenu(const std::vector<PItemIDList>& items, TListItem* renamed, uint32_t flags,
                                       const QPoint& pt) {
  std::unique_ptr<IContextMenu_NRC> handler;
  std::unique_ptr<QMenu> menu;
  if (!FIShf || FAILED(BuildContextMenu(this, FIShf.get(), uint32_t(items.size()), items.data(), flags,
                                        kFirstShellCommand, handler, menu)))
    return;
  // The menu and its command may run the event loop, where anything may free the list or the item.
  const QPointer<TRzCustomShellList> alive(this);
  const QPersistentModelIndex renamedIndex = renamed ? indexFromItem(renamed) : QModelIndex();
  int id = 0;
  {
    struct TClear {
      QPointer<TRzCustomShellList> List;
      ~TClear() {
        if (List) List->FActiveContextMenu = nullptr;
      }
    } clear{this};
    FActiveContextMenu = handler.get();
    connect(menu.get(), &QMenu::hovered, this, [this, h = handler.get()](QAction* action) {
      if (OnPopupHint) OnPopupHint(this, action->menu() ? QString() : MenuHelpText(h, action->data().toInt()));
    });
    id = TrackShellMenu(menu.get(), viewport()->mapToGlobal(pt));
    // The closed menu highlights nothing: its last help text goes too.
    if (alive && OnPopupHint) OnPopupHint(this, QString());
  }
  if (!alive) return;
  const bool deferred = std::exchange(FDeferRefresh, false);
  HRESULT hr = S_OK;
  if (id == int(kFirstShellCommand + svRename)) {
    if (renamedIndex.isValid()) EditItemCaption(static_cast<TListItem*>(itemFromIndex(renamedIndex)));
  } else if (id >= int(kFirstShellCommand)) {
    hr = InvokeMenuCommand(this, handler.get(), uint32_t(id) - kFirstShellCommand);
    if (alive) RefreshItems();
  } else if (id >= 1) {
    ProcessSendTo(id - 1);
  }
  if (alive) FDeferRefresh = deferred;
  RaiseIfFailed(hr);
}

void TRzCustomShellList::ProcessSendTo(int index) {
  const auto& list = SendToList();
  if (index < 0 || size_t(index) >= list.size()) return;
  TDataObject_shlv data(this);
  SendToEntry(list[size_t(index)].Name, &data);
}

// ---- renaming and new folders ----

bool TRzCustomShellList::CanEditItem(TListItem* item) {
  if (!item || FReadOnly) return false;
  TRzShellListData* data = GetDataFromItem(item);
  return !data || data->Editable();
}

QString TRzCustomShellList::EditText(TListItem* item) {
  TRzShellListData* data = GetDataFromItem(item);
  if (!data) return item ? item->text(0) : QString();
  QString name;
  GetPidlDisplayName(FIShf.get(), data->RelativeIdList(), 3, name);
  return name;
}

void TRzCustomShellList::Edited(TListItem* item, QString text) {
  text = text.trimmed();
  // The handler may free the item or the whole list.
  const QPointer<TRzCustomShellList> alive(this);
  const QPersistentModelIndex edited = indexFromItem(item);
  if (OnEdited) OnEdited(this, item, text);
  if (!alive || !edited.isValid()) return;
  TRzShellListData* data = GetDataFromItem(item);
  if (!data) {
    item->setText(0, text);
    return;
  }
  {
    TWaitCursor wait;
    PItemIDList renamed;
    HRESULT hr;
    {
      const TOwnChange own(this);
      hr = FIShf ? FIShf->SetNameOf(this, data->RelativeIdList(), text, 0x20, &renamed) : HRESULT(E_FAIL);
    }
    if (SUCCEEDED(hr)) {
      if (!renamed.IsNone()) data->ReplaceIdList(renamed);
      else data->Flush();
      item->setText(0, GetDisplayNameText(FIShf.get(), data->RelativeIdList(), shellns::SHGDN_INFOLDER));
    } else {
      // The shell took nothing: the user learns why once the edit has closed.
      QMetaObject::invokeMethod(
          this, [this, hr] { RunKeyCommand([hr] { RaiseIfFailed(hr); }); }, Qt::QueuedConnection);
    }
  }
  if (std::exchange(FRefreshDeferred, false)) {
    // The edit ends after this returns; the refresh waits for that.
    QMetaObject::invokeMethod(this, [this] { RefreshItems(); }, Qt::QueuedConnection);
  }
}

bool TRzCustomShellList::CreateNewFolder(bool editNow) {
  QString name;
  bool made;
  // The warning of a folder that cannot be made, and the wait, run the event loop, where anything may free
  // the list.
  const QPointer<TRzCustomShellList> alive(this);
  {
    const TOwnChange own(this);
    // A folder without a path (Computer) gets none: CreateNewFolderIn refuses an empty directory.
    made = CreateNewFolderIn(PidlToPath(FFolder->IdList().IsNone() ? PItemIDList::Empty() : FFolder->IdList()), name);
  }
  if (!alive) return made;
  if (!made) return false;
  // The Desktop learns of new items late.
  if (FFolder->IdList().IsNoneOrEmpty()) WaitWithHourglass(2100);
  if (!alive) return true;
  RefreshItems();
  if (!alive) return true;
  if (editNow) {
    FDeferredEditName = name;
    QMetaObject::invokeMethod(this, [this] { EditDeferred(); }, Qt::QueuedConnection);
  }
  return true;
}

void TRzCustomShellList::EditDeferred() {
  for (int i = 0; i < Count(); ++i) {
    TRzShellListData* data = GetDataFromItem(Item(i));
    if (!data || data->DisplayName() != FDeferredEditName) continue;
    setFocus();
    setCurrentItem(Item(i));
    scrollToItem(Item(i));
    EditItemCaption(Item(i));
    return;
  }
}

// ---- drag and drop ----

uint32_t TRzCustomShellList::GetDragDropAttributesForAllSelected() {
  if (ShellSelCount() == 0 || !FIShf) return 0;
  const std::vector<PItemIDList> items = SelectedIdLists();
  uint32_t attributes = kAllEffects;
  const HRESULT hr = FIShf->GetAttributesOf(uint32_t(items.size()), items.data(), attributes);
  if (FAILED(hr)) RaiseSysError(uint32_t(hr));
  return attributes;
}

uint32_t TRzCustomShellList::GetDragDropAttributesForItem(TListItem* item) {
  TRzShellListData* data = GetDataFromItem(item);
  if (!data || !FIShf) return 0;
  const PItemIDList& relative = data->RelativeIdList();
  uint32_t attributes = kAllEffects;
  const HRESULT hr = FIShf->GetAttributesOf(1, &relative, attributes);
  if (FAILED(hr)) RaiseSysError(uint32_t(hr));
  return attributes;
}

std::unique_ptr<TDropSource_shlvtv> TRzCustomShellList::NewDropSource(TMouseButton button) {
  return std::make_unique<TDropSource_shlvtv>(button);
}

void TRzCustomShellList::startDrag(Qt::DropActions) {
  if (!HasOption(sloOleDrag)) return;
  RunKeyCommand([this] {
    StartOleDrag(QApplication::mouseButtons() & Qt::RightButton ? TMouseButton::mbRight : TMouseButton::mbLeft);
  });
}

void TRzCustomShellList::StartOleDrag(TMouseButton button) {
  // The drop may go to this list, and what it runs may free the list.
  const QPointer<TRzCustomShellList> alive(this);
  FDeferRefresh = true;
  FSkipRButtonUp = true;
  bool dropped = false;
  {
    // Whatever happens, the list takes right-button releases and refreshes again afterwards.
    struct TEnd {
      QPointer<TRzCustomShellList> List;
      ~TEnd() {
        if (!List) return;
        List->FDeferRefresh = false;
        List->FSkipRButtonUp = false;
      }
    } end{this};
    TDataObject_shlv dataObject(this);
    const uint32_t effects = GetDragDropAttributesForAllSelected();
    const std::unique_ptr<TDropSource_shlvtv> source = NewDropSource(button);
    auto* drag = new QDrag(this);
    drag->setMimeData(DataObjectToMime(&dataObject).release());
    dropped = RunDragLoop(drag, ActionsOf(effects), ActionOf(effects), source.get()) != Qt::IgnoreAction;
  }
  if (!alive) return;
  if (std::exchange(FRefreshDeferred, false) || dropped) RefreshItems();
}

TListItem* TRzCustomShellList::DropHighlight() const {
  return FDropHighlight.isValid() ? static_cast<TListItem*>(itemFromIndex(FDropHighlight)) : nullptr;
}

void TRzCustomShellList::SetDropHighlight(TListItem* item) {
  const QModelIndex index = item ? indexFromItem(item) : QModelIndex();
  if (QModelIndex(FDropHighlight) == index) return;
  FDropHighlight = index;
  ItemsSite()->update();
}

QWidget* TRzCustomShellList::ItemsSite() const { return IconView() ? IconView()->viewport() : viewport(); }

void TRzCustomShellList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  TRzCustomListView::drawRow(painter, option, index);
  // The item a drop would go to is framed in the highlight colour.
  if (!FDropHighlight.isValid() || index.row() != FDropHighlight.row() || index.parent() != FDropHighlight.parent())
    return;
  painter->save();
  painter->setPen(QPen(ToQColor(clHighlight), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
  painter->restore();
}

void TRzCustomShellList::GridPainted(QPainter& painter) {
  if (!FDropHighlight.isValid() || !IconView()) return;
  const QRect r = IconView()->visualRect(FDropHighlight);
  if (r.isEmpty()) return;
  painter.save();
  painter.setPen(QPen(ToQColor(clHighlight), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  painter.restore();
}

struct TRzCustomShellList::TDropChoice {
  TListItem* Item = nullptr;  // the item to highlight
  std::unique_ptr<IDropTarget_NRC> Target;
  bool Refused = false;       // a left drag of this list over its own empty space
  bool CopyOnly = false;      // a right drag of this list over its own empty space, entering or moving
  bool WithoutMove = false;   // the same when dropped: the folder takes it, but not as a move
};

std::unique_ptr<IDropTarget_NRC> TRzCustomShellList::FolderDropTarget() {
  std::unique_ptr<IShellFolder_NRC> parent;
  PItemIDList parentList, last;
  std::unique_ptr<IUnknown_NRC> obj;
  if (FAILED(SplitAbsoluteIdList(FFolder->IdList(), parent, parentList, last)) ||
      FAILED(parent->GetUIObjectOf(this, 1, &last, TInterfaceId::DropTarget, obj)))
    return nullptr;
  return InterfaceCast<IDropTarget_NRC>(std::move(obj));
}

TRzCustomShellList::TDropChoice TRzCustomShellList::ChooseDropTarget(QPoint pt, uint32_t keyState, bool dropping) {
  TDropChoice choice;
  const QPoint client = viewport()->mapFromGlobal(pt);
  if (TListItem* item = GetItemAt(client.x(), client.y())) {
    if (GetDataFromItem(item)) {
      std::unique_ptr<IUnknown_NRC> obj;
      if (SUCCEEDED(GetUIObjectForItem(item, TInterfaceId::DropTarget, obj)))
        choice.Target = InterfaceCast<IDropTarget_NRC>(std::move(obj));
      choice.Item = item;
    } else {
      choice.Target = FolderDropTarget();
    }
  } else if (FDeferRefresh) {
    // Dropping the items where they are: a left drag would move them onto themselves.
    if (!(keyState & MK_RBUTTON)) {
      choice.Refused = true;
    } else if (!dropping) {
      choice.CopyOnly = true;
    } else {
      choice.Target = FolderDropTarget();
      choice.WithoutMove = true;
    }
  } else {
    choice.Target = FolderDropTarget();
  }
  return choice;
}

HRESULT TRzCustomShellList::DropTargetDragEnter(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt,
                                                uint32_t& effect) {
  FLastAutoScrollTick = GetTickCount();
  FILastDropDataObject = HoldDataObject(dataObj);
  FInitialDropKeyState = keyState;
  TDropChoice choice = ChooseDropTarget(pt, keyState, false);
  if (choice.CopyOnly) {
    effect = DROPEFFECT_COPY;
    return S_OK;
  }
  if (!choice.Target) {
    effect = DROPEFFECT_NONE;
    return S_OK;
  }
  const HRESULT hr = choice.Target->DragEnter(dataObj, keyState, pt, effect);
  choice.Target->DragLeave();
  if (effect != DROPEFFECT_NONE) SetDropHighlight(choice.Item);
  return hr;
}

HRESULT TRzCustomShellList::DropTargetDragOver(uint32_t keyState, QPoint pt, uint32_t& effect) {
  TDropChoice choice = ChooseDropTarget(pt, keyState, false);
  const QModelIndex before = FDropHighlight;
  HRESULT hr = S_OK;
  if (choice.CopyOnly) {
    effect = DROPEFFECT_COPY;
  } else if (choice.Target) {
    choice.Target->DragEnter(FILastDropDataObject.get(), keyState, pt, effect);
    hr = choice.Target->DragOver(keyState, pt, effect);
    choice.Target->DragLeave();
  } else {
    effect = DROPEFFECT_NONE;
  }
  SetDropHighlight(effect == DROPEFFECT_NONE ? nullptr : choice.Item);
  // The icon, small-icon and list views scroll their grid.
  QAbstractScrollArea* scrolled = IconView() ? static_cast<QAbstractScrollArea*>(IconView()) : this;
  AutoScrollAtEdges(scrolled, scrolled->viewport()->mapFromGlobal(pt), FLastAutoScrollTick);
  effect |= DROPEFFECT_SCROLL;
  if (before != QModelIndex(FDropHighlight)) ItemsSite()->repaint();
  return hr;
}

HRESULT TRzCustomShellList::DropTargetDragLeave() {
  FILastDropDataObject.reset();
  SetDropHighlight(nullptr);
  return S_OK;
}

HRESULT TRzCustomShellList::DropTargetDrop(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect) {
  // The drop may ask which effect it gets in a menu, where anything may free the list.
  struct TEnd {
    QPointer<TRzCustomShellList> List;
    ~TEnd() {
      if (!List) return;
      List->SetDropHighlight(nullptr);
      List->FILastDropDataObject.reset();
    }
  } end{this};
  // The buttons are up by now; the drag's own buttons say what the drop means.
  keyState |= FInitialDropKeyState & kButtons;
  TDropChoice choice = ChooseDropTarget(pt, keyState, true);
  if (!choice.Target) {
    effect = DROPEFFECT_NONE;
    return S_OK;
  }
  if (choice.WithoutMove) effect &= ~DROPEFFECT_MOVE;
  uint32_t working = effect;
  choice.Target->DragEnter(dataObj, keyState, pt, working);
  choice.Target->DragOver(keyState, pt, working);
  effect &= GetDataObjectEffects(dataObj);
  HRESULT hr;
  {
    TWaitCursor wait;
    hr = choice.Target->Drop(dataObj, keyState, pt, effect);
    if (end.List) RefreshItems();
  }
  return hr;
}

void TRzCustomShellList::dragEnterEvent(QDragEnterEvent* event) {
  DragEnterView(event, *viewport(), FIncomingData,
                [this](IDataObject_NRC* data, uint32_t keyState, QPoint pt, uint32_t& effect) {
                  DropTargetDragEnter(data, keyState, pt, effect);
                  FDragRest.Enter(keyState, pt);
                });
}

void TRzCustomShellList::dragMoveEvent(QDragMoveEvent* event) {
  DragMoveOverView(event, *viewport(), [this](uint32_t keyState, QPoint pt, uint32_t& effect) {
    FDragRest.Move(keyState, pt);
    DropTargetDragOver(keyState, pt, effect);
  });
}

void TRzCustomShellList::dragLeaveEvent(QDragLeaveEvent* event) {
  FDragRest.Leave();
  DragLeaveView(event, FIncomingData, [this] { DropTargetDragLeave(); });
}

void TRzCustomShellList::dropEvent(QDropEvent* event) {
  FDragRest.Leave();
  DropOnView(event, *viewport(), FIncomingData,
             [this](IDataObject_NRC* data, uint32_t keyState, QPoint pt, uint32_t& effect) {
               RunKeyCommand([&] {
                 const QPointer<TRzCustomShellList> alive(this);
                 const HRESULT hr = DropTargetDrop(data, keyState, pt, effect);
                 // A transfer that failed is told once the drop is over, so no message box holds up the drag's
                 // source.
                 if (alive && FAILED(hr))
                   QMetaObject::invokeMethod(
                       this, [this, hr] { RunKeyCommand([hr] { RaiseIfFailed(hr); }); }, Qt::QueuedConnection);
               });
             });
}

}  // namespace tavrino::rz
