// The shell tree's user operations: renaming in place, new folders, shell commands, the default keys,
// the shell context menu, and drag and drop with the tree as source and target.
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include "controls/shell/shelldata.h"
#include "controls/shell/shellhelpers.h"
#include "controls/shell/shellmenu.h"
#include "controls/shell/shelltree.h"
#include "controls/shell/shellutils.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/system/messagebox.h"

namespace tavrino::rz {
namespace {

constexpr uint32_t kHoverTime = 400;
constexpr int kHoverWidth = 2, kHoverHeight = 2;

}  // namespace

// Row sizes as the framed tree view gives them; the edit shows the item's full name and hands the new
// text to the tree instead of writing it into the node.
class TRzCustomShellTree::EditDelegate : public QStyledItemDelegate {
 public:
  explicit EditDelegate(TRzCustomShellTree* tree) : QStyledItemDelegate(tree), FTree(tree) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(FTree->indentation(), FTree->RowHeight());
  }
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!FTree->CanEditNode(Node(index))) return nullptr;
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(FTree->EditText(Node(index)));
  }
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) FTree->Edited(Node(index), edit->text());
  }

 private:
  TTreeNode* Node(const QModelIndex& index) const { return FTree->NodeOf(FTree->itemFromIndex(index)); }
  TRzCustomShellTree* FTree;
};

void TRzCustomShellTree::SetMenuTrackHook(std::function<int(QMenu*, QPoint)> hook) {
  SetShellMenuTrackHook(std::move(hook));
}
void TRzCustomShellTree::SetWaitHook(std::function<void(int)> hook) { SetWaitWithHourglassHook(std::move(hook)); }

bool TRzCustomShellTree::CanEditNode(TTreeNode* node) {
  if (!node || ReadOnly()) return false;
  TRzShellTreeData* data = GetDataFromNode(node);
  return !data || data->Editable();
}

QString TRzCustomShellTree::EditText(TTreeNode* node) {
  TRzShellTreeData* data = GetDataFromNode(node);
  if (!data) return node ? node->Text() : QString();
  QString name;
  GetPidlDisplayName(data->ParentIShf(), data->RelativeIdList(), 3, name);
  return name;
}

void TRzCustomShellTree::StartEditing(TTreeNode* node) {
  if (!node || !CanEditNode(node)) return;
  editItem(node, 0);
}

void TRzCustomShellTree::Edited(TTreeNode* node, QString text) {
  if (FDeletingNodes) return;  // an edit closed by the nodes going away
  // The handler may free the node or the whole tree.
  const QPointer<TRzCustomShellTree> alive(this);
  const TTreeNodeGuard edited(this, node);
  TRzShellTreeData* data = GetDataFromNode(node);
  if (!data) {
    // A node of the tree's own: the tree view's end of editing.
    if (OnEdited) OnEdited(this, node, text);
    if (alive && edited.get()) node->SetText(text);
    return;
  }
  text = text.trimmed();
  if (OnEdited) OnEdited(this, node, text);
  if (!alive || !edited.get() || !(data = GetDataFromNode(node))) return;
  bool moved = false;  // the selected folder's path changed
  {
    TWaitCursor wait;
    TRaise ignore(this, FIgnoreChanges);
    PItemIDList renamed;
    IShellFolder_NRC* folder = data->ParentIShf();
    HRESULT hr;
    {
      const TOwnChange own(this);
      hr = folder ? folder->SetNameOf(FIgnoreErrors > 0 ? nullptr : this, data->RelativeIdList(), text, 0x20, &renamed)
                  : E_FAIL;
    }
    if (SUCCEEDED(hr)) {
      // Every descendant builds its lists anew from the renamed parent.
      for (TTreeNode* n = node->GetNext(); n && n != node->getNextSibling() && n->Level() > node->Level(); n = n->GetNext())
        if (TRzShellTreeData* d = GetDataFromNode(n)) d->Flush();
      if (!renamed.IsNone()) data->ReplaceIdList(renamed);
      QString shown;
      GetPidlDisplayName(data->ParentIShf(), data->RelativeIdList(), 1, shown);
      node->SetText(shown);
      if (TTreeNode* parent = node->Parent()) SortNode(parent);
      // When the selected folder is the renamed one or lies in it, its path changed: the tree, the list,
      // the combo box and whoever shows the selection take the new one. A rename elsewhere leaves them alone.
      for (TTreeNode* n = Selected(); n && !moved; n = n->Parent()) moved = n == node;
      if (moved) PublishSelection();
    } else if (FIgnoreErrors <= 0) {
      // The shell took nothing: the user learns why once the edit has closed.
      QMetaObject::invokeMethod(this, [this, hr] { RunUserCommand([hr] { RaiseIfFailed(hr); }); }, Qt::QueuedConnection);
    }
  }
  if (moved && alive) {
    if (OnChange) OnChange(this, Selected());
    if (!alive) return;
  }
  if (!alive) return;
  // The view is still editing until the edit closes: a refresh run now would only record itself again,
  // so it runs when the editor is gone.
  if (!IsEditing() && !FDeferRefresh && FRefreshDeferred) RunDeferredRefresh();
}

void TRzCustomShellTree::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  TRzCustomTreeView::closeEditor(editor, hint);
  // A refresh held back by the edit, whether it was taken, refused or cancelled.
  if (!IsEditing() && !FDeferRefresh && FRefreshDeferred) RunDeferredRefresh();
}

bool TRzCustomShellTree::CreateNewFolder(bool editNow) {
  TRzShellTreeData* selected = SelectedItem();
  QString name;
  bool made;
  // The warning of a folder that cannot be made, and the wait, run the event loop, where anything may free
  // the tree.
  const QPointer<TRzCustomShellTree> alive(this);
  {
    const TOwnChange own(this);
    made = CreateNewFolderIn(selected ? selected->PathName() : QString(), name);
  }
  if (!alive) return made;
  if (!made) return false;
  WaitWithHourglass(FSelectedFolder.IdList().IsNoneOrEmpty() ? 2100 : 1000);
  if (!alive) return true;
  RefreshNodes();
  TTreeNode* node = Selected();
  if (!node) return true;
  PopulateNode(node);
  node->Expand(false);
  for (int i = 0; i < node->Count(); ++i)
    if (node->Item(i)->Text() == name) {
      if (editNow) StartEditing(node->Item(i));
      break;
    }
  return true;
}

HRESULT TRzCustomShellTree::DoCommandForNode(TTreeNode* node, const QByteArray& cmd, uint32_t offset, uint32_t mask) {
  TRzShellTreeData* data = GetDataFromNode(node);
  if (!data || !data->Parent()) return S_FALSE;
  std::unique_ptr<IUnknown_NRC> obj;
  IShellFolder_NRC* folder = data->ParentIShf();
  const PItemIDList& relative = data->RelativeIdList();
  if (!folder || FAILED(folder->GetUIObjectOf(this, 1, &relative, TInterfaceId::ContextMenu, obj)))
    RaiseSysError(0x80004002);
  std::unique_ptr<IContextMenu_NRC> handler = InterfaceCast<IContextMenu_NRC>(std::move(obj));
  if (!handler) RaiseSysError(0x80004002);
  // The shell's question or the command may free the tree.
  const QPointer<TRzCustomShellTree> alive(this);
  const HRESULT hr = InvokeVerb(this, handler.get(), cmd, offset, mask);
  if (alive) RefreshNodes();
  return hr;
}

void TRzCustomShellTree::RunUserCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const Exception& e) {
    ShowMessage(TMsgKind::mkError, QString(), e.Message());
  }
}

void TRzCustomShellTree::keyPressEvent(QKeyEvent* event) {
  if (!HasOption(stoDefaultKeyHandling) || IsEditing()) return TRzCustomTreeView::keyPressEvent(event);
  InitDefaultKeys();
  const int shortcut = ShortCutOfKey(event->key(), event->modifiers() & ~Qt::KeypadModifier);
  const bool shift = shortcut & 0x2000;
  auto is = [&](int entry) { return shortcut == DefaultKeyTable[entry].shortcut; };
  TTreeNode* node = Selected();
  // The shell says nothing when its command fails: the key does.
  std::function<void()> command;
  if (is(6)) {
    command = [this, node] { StartEditing(node); };
  } else if (is(5)) {
    command = [this] { RefreshNodes(); };
  } else if (is(3) || is(2)) {
    command = [this, node, cut = is(3)] { RaiseIfFailed(DoCommandForNode(node, cut ? "cut" : "copy")); };
  } else if (is(4)) {
    command = [this, node] {
      const QPointer<TRzCustomShellTree> alive(this);
      const HRESULT hr = DoCommandForNode(node, "paste");
      if (alive) RefreshNodes();
      RaiseIfFailed(hr);
    };
  } else if (is(1) || (shift && (shortcut & ~0x2000) == DefaultKeyTable[1].shortcut)) {
    command = [this, node, shift] {
      const QPointer<TRzCustomShellTree> alive(this);
      const HRESULT hr = DoCommandForNode(node, "delete", 0, shift ? CMIC_MASK_SHIFT_DOWN : 0);
      if (alive) RefreshNodes();
      RaiseIfFailed(hr);
    };
  } else {
    return TRzCustomTreeView::keyPressEvent(event);
  }
  event->accept();
  RunUserCommand(command);
}

void TRzCustomShellTree::DoNodeContextMenu(TTreeNode* node, QPoint& pos, QMenu*& menu) {
  // OnNodeContextMenu may delete the node or free the tree.
  const TTreeNodeGuard guard(this, node);
  TRzCustomTreeView::DoNodeContextMenu(node, pos, menu);
  if (!guard.TreeAlive()) {
    menu = nullptr;
    return;
  }
  if (!HasOption(stoContextMenus) || !guard) return;
  RunUserCommand([&] { ProcessMenu(node, pos); });
  menu = nullptr;
}

void TRzCustomShellTree::ProcessMenu(TTreeNode* node, QPoint& p) {
  TRzShellTreeData* data = GetDataFromNode(node);
  if (!data || !data->ParentIShf() || data->AbsoluteIdList().IsNoneOrEmpty()) return;
  const PItemIDList relative = data->Parent() ? data->RelativeIdList() : data->AbsoluteIdList().Last();
  std::unique_ptr<IContextMenu_NRC> handler;
  std::unique_ptr<QMenu> menu;
  if (FAILED(BuildContextMenu(this, data->ParentIShf(), 1, &relative, CMF_EXPLORE | (ReadOnly() ? 0 : CMF_CANRENAME),
                              kFirstShellCommand, handler, menu)))
    return;
  // The menu runs the event loop, and its command may too (a question): either may free the tree or the node.
  const QPointer<TRzCustomShellTree> alive(this);
  const TTreeNodeGuard menuNode(this, node);
  int id = 0;
  {
    struct TCleanUp {
      QPointer<TRzCustomShellTree> Tree;
      ~TCleanUp() {
        if (!Tree) return;
        Tree->FDeferRefresh = false;
        Tree->FActiveContextMenu = nullptr;
      }
    } cleanUp{this};
    FDeferRefresh = true;
    FActiveContextMenu = handler.get();
    if (OnPopupHint)
      connect(menu.get(), &QMenu::hovered, this, [this, h = handler.get()](QAction* action) {
        if (OnPopupHint) OnPopupHint(this, action->menu() ? QString() : MenuHelpText(h, action->data().toInt()));
      });
    id = TrackShellMenu(menu.get(), viewport()->mapToGlobal(p));
    // The closed menu highlights nothing: its last help text goes too.
    if (alive && OnPopupHint) OnPopupHint(this, QString());
  }
  if (!alive) return;
  // A refresh asked for while the menu was open runs after the command, also when the menu was dismissed
  // (during a rename it waits for the edit's end).
  bool refresh = std::exchange(FRefreshDeferred, false);
  HRESULT hr = S_OK;
  std::exception_ptr failure;
  try {
    if (id == int(kFirstShellCommand + svRename)) {
      if (menuNode.get()) StartEditing(node);
    } else if (id >= int(kFirstShellCommand)) {
      hr = InvokeMenuCommand(this, handler.get(), uint32_t(id) - kFirstShellCommand);
      refresh = true;
    } else if (id >= 1) {
      if (menuNode.get()) SendToNode(node, id - 1);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive && refresh) RefreshNodes();
  if (failure) std::rethrow_exception(failure);
  RaiseIfFailed(hr);
}

void TRzCustomShellTree::SendToNode(TTreeNode* node, int index) {
  const auto& list = SendToList();
  if (index < 0 || size_t(index) >= list.size()) return;
  TDataObject_shtv data(this, node);
  SendToEntry(list[index].Name, &data);
}

uint32_t TRzCustomShellTree::GetDragDropAttributesForNode(TTreeNode* node) {
  TRzShellTreeData* data = GetDataFromNode(node);
  if (!data) return kAllEffects;
  std::unique_ptr<IShellFolder_NRC> split;
  IShellFolder_NRC* folder;
  PItemIDList item;
  if (data->Parent()) {
    folder = data->Parent()->ThisIShf();
    item = data->RelativeIdList();
  } else {
    PItemIDList parentList;
    if (FAILED(SplitAbsoluteIdList(data->AbsoluteIdList(), split, parentList, item))) return kAllEffects;
    folder = split.get();
  }
  uint32_t attributes = kAllEffects;
  if (!folder || item.IsNone() || FAILED(folder->GetAttributesOf(1, &item, attributes))) return kAllEffects;
  return attributes & kAllEffects;
}

void TRzCustomShellTree::startDrag(Qt::DropActions supportedActions) {
  if (!HasOption(stoOleDrag)) return TRzCustomTreeView::startDrag(supportedActions);
  // Qt starts left drags only; a right one comes through BeginRightDrag.
  OleDragNode(NodeOf(currentItem()), TMouseButton::mbLeft);
}

void TRzCustomShellTree::BeginRightDrag(TTreeNode* node) {
  if (!HasOption(stoOleDrag)) return TRzCustomTreeView::BeginRightDrag(node);
  OleDragNode(node, TMouseButton::mbRight);
}

void TRzCustomShellTree::OleDragNode(TTreeNode* node, TMouseButton button) {
  // The drop may go to this tree, and what it runs may free the tree.
  struct TEnd {
    QPointer<TRzCustomShellTree> Tree;
    ~TEnd() {
      if (!Tree) return;
      Tree->FDragNode = nullptr;
      Tree->SetDropHighlight(nullptr);
    }
  } end{this};
  FDragNode = node;
  SetDropHighlight(FDragNode);
  TRzShellTreeData* data = GetDataFromNode(FDragNode);
  if (data && data->Parent()) DoOleDrag(button);
}

void TRzCustomShellTree::DoOleDrag(TMouseButton button) {
  const QPointer<TRzCustomShellTree> alive(this);
  FDeferRefresh = true;
  bool dropped = false;
  {
    // Whatever happens, refreshes run again afterwards; one recorded meanwhile runs only after a drag that
    // ended (a new base folder waits for the next refresh).
    struct TEnd {
      QPointer<TRzCustomShellTree> Tree;
      ~TEnd() {
        if (!Tree) return;
        Tree->FDeferRefresh = false;
        if (std::uncaught_exceptions()) Tree->FRefreshDeferred = false;
      }
    } end{this};
    TDataObject_shtv dataObject(this, FDragNode);
    const uint32_t effects = GetDragDropAttributesForNode(FDragNode);
    const std::unique_ptr<TDropSource_shlvtv> source = CreateDropSource(button);
    auto* drag = new QDrag(this);
    drag->setMimeData(DataObjectToMime(&dataObject).release());
    dropped = RunDragLoop(drag, ActionsOf(effects), ActionOf(effects), source.get()) != Qt::IgnoreAction;
  }
  if (!alive) return;
  if (std::exchange(FRefreshDeferred, false) || dropped) RefreshNodes();
}

void TRzCustomShellTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  TRzCustomTreeView::drawRow(painter, option, index);
  // The node a drop would go to gets a frame around its text.
  TTreeNode* node = NodeOf(itemFromIndex(index));
  if (!node || node != FDropHighlight) return;
  const TRect r = node->DisplayRect(true);
  painter->save();
  painter->setPen(QPen(ToQColor(clHighlight), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(QRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1));
  painter->restore();
}

void TRzCustomShellTree::SetDropHighlight(TTreeNode* node) {
  if (FDropHighlight == node) return;
  FDropHighlight = node;
  viewport()->update();
}

HRESULT TRzCustomShellTree::DragEnter(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect) {
  FLastAutoScrollTick = GetTickCount();
  // The hover wait starts where the drag comes in, not at some earlier drag's time.
  FLastAutoOpenTick = FLastAutoScrollTick;
  FILastDropDataObject = HoldDataObject(dataObj);
  FInitialDropKeyState = keyState;
  FLastAutoOpenPos = viewport()->mapFromGlobal(pt);
  TTreeNode* node = GetNodeAt(FLastAutoOpenPos.x(), FLastAutoOpenPos.y());
  TRzShellTreeData* data = GetDataFromNode(node);
  if (!data || !data->Parent()) {
    SetDropHighlight(FDragNode);
    effect = DROPEFFECT_NONE;
    return S_OK;
  }
  std::unique_ptr<IDropTarget_NRC> target;
  data->GetIDropTarget(this, target);
  SetDropHighlight(node);
  if (!target) {
    effect = DROPEFFECT_NONE;
    return S_OK;
  }
  const HRESULT hr = target->DragEnter(dataObj, keyState, pt, effect);
  target->DragLeave();
  return hr;
}

HRESULT TRzCustomShellTree::DragOver(uint32_t keyState, QPoint pt, uint32_t& effect) {
  const QPoint client = viewport()->mapFromGlobal(pt);
  TTreeNode* node = GetNodeAt(client.x(), client.y());
  TRzShellTreeData* data = GetDataFromNode(node);
  TTreeNode* before = FDropHighlight;
  HRESULT hr = S_OK;
  if (data) {
    std::unique_ptr<IDropTarget_NRC> target;
    data->GetIDropTarget(this, target);
    SetDropHighlight(node);
    if (target) {
      target->DragEnter(FILastDropDataObject.get(), keyState, pt, effect);
      hr = target->DragOver(keyState, pt, effect);
      target->DragLeave();
    } else {
      effect = DROPEFFECT_NONE;
    }
  } else {
    effect = DROPEFFECT_NONE;
    SetDropHighlight(FDragNode);
  }
  AutoScrollAndOpen(client);
  effect |= DROPEFFECT_SCROLL;
  if (before != FDropHighlight) viewport()->repaint();
  return hr;
}

HRESULT TRzCustomShellTree::DragLeave() {
  FILastDropDataObject.reset();
  SetDropHighlight(nullptr);
  return S_OK;
}

HRESULT TRzCustomShellTree::Drop(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect) {
  const QPoint client = viewport()->mapFromGlobal(pt);
  TRzShellTreeData* data = GetDataFromNode(GetNodeAt(client.x(), client.y()));
  HRESULT hr = S_OK;
  std::unique_ptr<IDropTarget_NRC> target;
  if (data) data->GetIDropTarget(this, target);
  if (target) {
    keyState |= FInitialDropKeyState & (MK_LBUTTON | MK_RBUTTON);
    uint32_t working = effect;
    target->DragEnter(dataObj, keyState, pt, working);
    target->DragOver(keyState, pt, working);
    effect &= GetDataObjectEffects(dataObj);
    const QPointer<TRzCustomShellTree> alive(this);
    {
      TWaitCursor wait;
      hr = target->Drop(dataObj, keyState, pt, effect);
    }
    // The drop may ask which effect it gets in a menu, where anything may free the tree.
    if (!alive) return hr;
    RefreshNodes();
  } else {
    effect = DROPEFFECT_NONE;
  }
  SetDropHighlight(nullptr);
  FILastDropDataObject.reset();
  return hr;
}

void TRzCustomShellTree::AutoScrollAndOpen(QPoint pt) {
  const uint32_t now = GetTickCount();
  if (AutoScrollAtEdges(this, pt, FLastAutoScrollTick)) FLastAutoOpenTick = now;
  const QRect hover(QPoint(FLastAutoOpenPos.x() - kHoverWidth / 2, FLastAutoOpenPos.y() - kHoverHeight / 2),
                    QPoint(FLastAutoOpenPos.x() + kHoverWidth, FLastAutoOpenPos.y() + kHoverHeight));
  if (!hover.contains(pt)) {
    FLastAutoOpenPos = pt;
    FLastAutoOpenTick = now;
    return;
  }
  if (now - FLastAutoOpenTick <= kHoverTime) return;
  if (TTreeNode* node = GetNodeAt(FLastAutoOpenPos.x(), FLastAutoOpenPos.y());
      node && node->HasChildren() && node->Count() == 0) {
    TRaise quiet(this, FIgnoreErrors);
    try {
      node->Expand(false);
    } catch (const std::exception&) {
      node->SetHasChildren(false);
    }
  }
  FLastAutoOpenPos = pt;
  FLastAutoOpenTick = now;
}

void TRzCustomShellTree::dragEnterEvent(QDragEnterEvent* event) {
  DragEnterView(event, *viewport(), FIncomingData,
                [this](IDataObject_NRC* data, uint32_t keyState, QPoint pt, uint32_t& effect) {
                  DragEnter(data, keyState, pt, effect);
                  FDragRest.Enter(keyState, pt);
                });
}

void TRzCustomShellTree::dragMoveEvent(QDragMoveEvent* event) {
  DragMoveOverView(event, *viewport(), [this](uint32_t keyState, QPoint pt, uint32_t& effect) {
    FDragRest.Move(keyState, pt);
    DragOver(keyState, pt, effect);
  });
}

void TRzCustomShellTree::dragLeaveEvent(QDragLeaveEvent* event) {
  FDragRest.Leave();
  DragLeaveView(event, FIncomingData, [this] { DragLeave(); });
}

void TRzCustomShellTree::dropEvent(QDropEvent* event) {
  FDragRest.Leave();
  DropOnView(event, *viewport(), FIncomingData,
             [this](IDataObject_NRC* data, uint32_t keyState, QPoint pt, uint32_t& effect) {
               const QPointer<TRzCustomShellTree> alive(this);
               const HRESULT hr = Drop(data, keyState, pt, effect);
               // A transfer that failed is told once the drop is over, so no message box holds up the drag's source.
               if (alive && FAILED(hr))
                 QMetaObject::invokeMethod(
                     this, [this, hr] { RunUserCommand([hr] { RaiseIfFailed(hr); }); }, Qt::QueuedConnection);
             });
}

}  // namespace tavrino::rz

namespace tavrino::rz {
void TRzCustomShellTree::InstallEditDelegate() { setItemDelegate(new EditDelegate(this)); }
}  // namespace tavrino::rz
