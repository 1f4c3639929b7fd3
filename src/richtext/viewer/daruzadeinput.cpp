#include <QApplication>
#include <QBitmap>
#include <QChildEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>

#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvpopup.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

QEvent::Type RVDeferredEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

QEvent::Type RVBeginDragEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

bool IsCopyShortcut(Qt::KeyboardModifiers shift, int key) {
  return (shift & Qt::ControlModifier) && !(shift & Qt::AltModifier) && (key == Qt::Key_C || key == Qt::Key_Insert);
}

bool IsCutShortcut(Qt::KeyboardModifiers shift, int key) {
  return ((shift & Qt::ControlModifier) && !(shift & Qt::AltModifier) && key == Qt::Key_X) ||
         ((shift & Qt::ShiftModifier) && key == Qt::Key_Delete);
}

bool IsPasteShortcut(Qt::KeyboardModifiers shift, int key) {
  return ((shift & Qt::ControlModifier) && !(shift & Qt::AltModifier) && key == Qt::Key_V) ||
         ((shift & Qt::ShiftModifier) && key == Qt::Key_Insert);
}

namespace {

// The line-select cursor: the arrow flipped to point up and right, hot spot at its tip.
QCursor FlipArrowCursor() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  const QPolygon arrow({QPoint(20, 0), QPoint(20, 16), QPoint(16, 12), QPoint(13, 18), QPoint(11, 17),
                        QPoint(14, 11), QPoint(9, 11)});
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawPolygon(arrow);
  return QCursor(pixmap, 20, 0);
}

// The text cursor of vertical text: an I-beam lying on its side.
QCursor LayingIBeamCursor() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.drawLine(4, 16, 20, 16);
  p.drawLine(2, 13, 2, 19);
  p.drawLine(22, 13, 22, 19);
  return QCursor(pixmap, 12, 16);
}

struct TRegisteredCursor {
  QCursor (*Make)();
  std::optional<QCursor> Made;
};

std::map<int, TRegisteredCursor>& RegisteredCursors() {
  static std::map<int, TRegisteredCursor> cursors;
  return cursors;
}

// The application's own numbers: 101 the hand over hyperlinks, 106 the line-select arrow, 107 vertical text,
// and those registered by the items that show their own.
const QCursor* OwnCursor(int cursor) {
  static const QCursor flipArrow = FlipArrowCursor();
  static const QCursor layingIBeam = LayingIBeamCursor();
  switch (cursor) {
    case 106: return &flipArrow;
    case 107: return &layingIBeam;
    default: break;
  }
  auto found = RegisteredCursors().find(cursor);
  if (found == RegisteredCursors().end()) return nullptr;
  if (!found->second.Made) found->second.Made = found->second.Make();
  return &*found->second.Made;
}

QPointer<QWidget>& LastFocusWidget() {
  static QPointer<QWidget> widget;
  return widget;
}

}  // namespace

void RegisterRVCursor(int cursor, QCursor (*make)()) { RegisteredCursors().try_emplace(cursor, TRegisteredCursor{make, {}}); }

QCursor RVCursorToQCursor(int cursor) {
  if (const QCursor* own = OwnCursor(cursor)) return *own;
  switch (cursor) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case -6: return QCursor(Qt::SizeBDiagCursor);
    case -7: return QCursor(Qt::SizeVerCursor);
    case -8: return QCursor(Qt::SizeFDiagCursor);
    case -9: return QCursor(Qt::SizeHorCursor);
    case -10: return QCursor(Qt::UpArrowCursor);
    case -11: case -17: return QCursor(Qt::WaitCursor);
    case -12: case -16: return QCursor(Qt::DragMoveCursor);
    case -13: case -18: return QCursor(Qt::ForbiddenCursor);
    case -14: return QCursor(Qt::SplitHCursor);
    case -15: return QCursor(Qt::SplitVCursor);
    case -19: return QCursor(Qt::BusyCursor);
    case -20: return QCursor(Qt::WhatsThisCursor);
    case -21: case 101: return QCursor(Qt::PointingHandCursor);
    case -22: return QCursor(Qt::SizeAllCursor);
    default: return QCursor(Qt::ArrowCursor);
  }
}

void TCustomDaruZade::SetShownCursor(int cursor) {
  if (cursor == FShownCursor) return;
  FShownCursor = cursor;
  if (cursor == crDefault)
    viewport()->unsetCursor();
  else
    viewport()->setCursor(RVCursorToQCursor(cursor));
}

TRVTabNavigationType TCustomDaruZade::TabNavigation() const { return RVData->TabNavigation; }
void TCustomDaruZade::SetTabNavigation(TRVTabNavigationType value) { RVData->TabNavigation = value; }

TCustomDaruZade* TCustomDaruZade::RootControl() {
  auto* root = dynamic_cast<TDaruZadeRVData*>(RVData->GetAbsoluteRootData());
  return root ? root->DaruZade() : this;
}

bool TCustomDaruZade::TreeDestroying() {
  if (FDestroying || !RVData) return true;
  const TCustomDaruZade* root = RootControl();
  return !root || root->FDestroying;
}

// ---------------------------------------------------------------------------------------------------------------
// Qt events

bool TCustomDaruZade::event(QEvent* event) {
  if (event->type() == RVDeferredEventType()) {
    WMDeferredEvent(static_cast<const TRVMessageData&>(*event));
    return true;
  }
  if (event->type() == RVBeginDragEventType()) {
    // Every move past the threshold asks for the drag until one starts: a request still queued after its drag
    // started (or after the release) finds nothing armed.
    if (RVData->State & rvstStartingDragDrop) RVData->DoDrag();
    return true;
  }
  // Tab moves between the document's hyperlinks and controls before it leaves the control.
  if (event->type() == QEvent::KeyPress && RVData->TabNavigation != rvtnNone) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return TRVScroller::event(event);
}

namespace {

TRVShiftState ShiftOf(const QMouseEvent& event) { return TRVShiftState{event.modifiers(), event.buttons(), false}; }

}  // namespace

void TCustomDaruZade::mousePressEvent(QMouseEvent* event) {
  FMouseButtons = event->buttons();
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    const auto interval = ulong(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    if (FDblClickTime && event->timestamp() - *FDblClickTime < interval) {
      // The third press of a triple click is not a press of its own.
      FDblClickTime.reset();
      FClicked = false;
      QCoreApplication::postEvent(RootControl(), new TRVTripleClickMessageData());
      return;
    }
    FDblClickTime.reset();
    FClicked = true;
  }
  MouseDown(event->button(), ShiftOf(*event), p.x(), p.y());
}

// The window system tells the double click: its second press comes only as this event.
void TCustomDaruZade::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) {
    SecondPress(*event);
    return;
  }
  // Another button's second press is a press, marked as double.
  FMouseButtons = event->buttons();
  const QPoint p = event->position().toPoint();
  TRVShiftState shift = ShiftOf(*event);
  shift.Double = true;
  MouseDown(event->button(), shift, p.x(), p.y());
}

void TCustomDaruZade::SecondPress(const QMouseEvent& event) {
  FMouseButtons = event.buttons();
  const QPoint p = event.position().toPoint();
  FDblClickTime = event.timestamp();
  FClicked = false;
  QPointer<TCustomDaruZade> alive(this);
  if (OnDblClick) OnDblClick(this);
  if (!alive) return;
  DblClickAt(p);
  if (!alive) return;
  TRVShiftState shift = ShiftOf(event);
  shift.Double = true;
  MouseDown(Qt::LeftButton, shift, p.x(), p.y());
}

void TCustomDaruZade::mouseMoveEvent(QMouseEvent* event) {
  FMouseButtons = event->buttons();
  const QPoint p = event->position().toPoint();
  MouseMove(ShiftOf(*event), p.x(), p.y());
}

void TCustomDaruZade::mouseReleaseEvent(QMouseEvent* event) {
  FMouseButtons = event->buttons();
  const QPoint p = event->position().toPoint();
  if (event->button() == Qt::LeftButton && FClicked) {
    FClicked = false;
    QPointer<TCustomDaruZade> alive(this);
    if (viewport()->rect().contains(p)) Click();
    if (!alive) return;
  }
  MouseUp(event->button(), ShiftOf(*event), p.x(), p.y());
}

void TCustomDaruZade::leaveEvent(QEvent* event) {
  TRVScroller::leaveEvent(event);
  if (!(RootControl()->Flags & rvflIgnoreMouseLeave)) RVData->MouseLeave();
}

bool TCustomDaruZade::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ChildAdded)
    if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
      child->installEventFilter(this);
  return TRVScroller::viewportEvent(event);
}

bool TCustomDaruZade::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter && watched->parent() == viewport() &&
      !(RootControl()->Flags & rvflIgnoreMouseLeave))
    RVData->MouseLeave();
  return TRVScroller::eventFilter(watched, event);
}

void TCustomDaruZade::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
    // Shift+F10 asks for the menu as the menu key does, but X11 sends no context-menu event for it.
    event->accept();
    const QPoint global = QCursor::pos();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, mapFromGlobal(global), global, event->modifiers());
    contextMenuEvent(&menu);  // lifetime: nothing of the control is touched after
    return;
  }
  TRVScroller::keyPressEvent(event);
  int key = event->key();
  Qt::KeyboardModifiers shift = event->modifiers();
  if (key == Qt::Key_Backtab) {
    key = Qt::Key_Tab;
    shift |= Qt::ShiftModifier;
  }
  if (key == Qt::Key_Tab || ((key == Qt::Key_Return || key == Qt::Key_Enter) && WantsReturn())) event->accept();
  KeyDown(key, shift);
}

bool TCustomDaruZade::WantsReturn() { return RVData->FocusedItemNo >= 0; }

bool TCustomDaruZade::focusNextPrevChild(bool next) {
  QWidget* from = QApplication::focusWidget();
  if (RVData && RVData->TabNavigation != rvtnNone && from && from != viewport() && viewport()->isAncestorOf(from)) {
    QWidget* embedded = from;
    while (embedded->parentWidget() != viewport()) embedded = embedded->parentWidget();
    // The control comes back to the document, which moves on from the item holding it (a cell editor does
    // its own Tab).
    if (!dynamic_cast<TCustomDaruZade*>(embedded) && RVData->FindControlItemNo(embedded) >= 0) {
      setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  return TRVScroller::focusNextPrevChild(next);
}

QWidget* TCustomDaruZade::InplaceEditorControl() const { return RVData ? RVData->GetInplaceEditor() : nullptr; }

void TCustomDaruZade::focusInEvent(QFocusEvent* event) {
  TRVScroller::focusInEvent(event);
  if (FDestroying) return;
  // The focus coming in by the keyboard or with the window goes on to the cell being edited; a click goes
  // where it points, and the press decides.
  if (QWidget* editor = InplaceEditorControl();
      editor && editor->isVisible() && event->reason() != Qt::MouseFocusReason) {
    editor->setFocus(event->reason());
    return;
  }
  if (RVData->TabNavigation != rvtnNone) {
    QWidget* prev = LastFocusWidget();
    // The focus coming back with the window or from a menu comes from no other control here; a click
    // focuses before its press arrives, and the press must not move the focus to a hyperlink.
    const Qt::FocusReason reason = event->reason();
    if (prev == this || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) prev = nullptr;
    if (!prev || reason == Qt::MouseFocusReason) RVData->State |= rvstDoNotTab;
    if (prev)
      if (auto* combo = qobject_cast<QComboBox*>(prev->parentWidget())) prev = combo;
    RVData->DoTabNavigation((QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) ||
                                event->reason() == Qt::BacktabFocusReason,
                            prev);
  }
  InvalidateForFocusChange();
}

void TCustomDaruZade::focusOutEvent(QFocusEvent* event) {
  TRVScroller::focusOutEvent(event);
  InvalidateForFocusChange();
}

void TCustomDaruZade::InvalidateForFocusChange() {
  if (FStyle && (FStyle->SelTextColor != FStyle->InactiveSelTextColor || FStyle->SelColor != FStyle->InactiveSelColor))
    viewport()->update();
}

void TCustomDaruZade::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // A mouse's menu opens on the right button's release.
  if (event->reason() == QContextMenuEvent::Mouse) return;
  TCustomDaruZade* root = RootControl();
  if (root != this) {
    QContextMenuEvent forwarded(QContextMenuEvent::Keyboard, QPoint(0, 0), event->globalPos(), event->modifiers());
    QCoreApplication::sendEvent(root, &forwarded);
    return;
  }
  // As any control's menu from the keyboard: the notification first, with no point; it may free the control.
  QPointer<TCustomDaruZade> self(this);
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, QPoint(-1, -1), handled);
  if (!self || handled) return;
  if (PopupMenu) PopupMenu->popup(viewport()->mapToGlobal(QPoint(0, 0)));
}

// ---------------------------------------------------------------------------------------------------------------
// What the events do

// The buttons the last mouse event said are down, also of an event a cell editor hands on, for the moves
// simulated after scrolling.
void TCustomDaruZade::MouseDown(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) {
  FMouseButtons = shift.Buttons;
  // flag: kept until the focus the press brings has arrived; focusing and the next key clear it
  if (!RVData->GetInplaceEditor() && !hasFocus()) RVData->State |= rvstDoNotTab;
  // The document's and the program's handlers may free the control.
  QPointer<TCustomDaruZade> alive(this);
  RVData->MouseDown(button, shift, x, y);
  if (!alive) return;
  if (OnMouseDown) OnMouseDown(this, button, shift.Keys, x, y);
  if (!alive) return;
  if (button == Qt::LeftButton) ActivateScrollTimer(false);
}

void TCustomDaruZade::MouseMove(const TRVShiftState& shift, int x, int y) {
  FMouseButtons = shift.Buttons;
  const int h = viewport()->height(), w = viewport()->width();
  auto delta = [](int p, int size) { return p < -20 ? -10 : p < 0 ? -1 : p > size + 20 ? 10 : p > size ? 1 : 0; };
  VScrollDelta = delta(y, h);
  HScrollDelta = delta(x, w);
  QPointer<TCustomDaruZade> alive(this);
  if (OnMouseMove) OnMouseMove(this, shift.Keys, x, y);
  if (alive) RVData->MouseMove(shift, x, y);
}

void TCustomDaruZade::MouseUp(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) {
  FMouseButtons = shift.Buttons;
  // The handlers may free this control or its root: nothing of them is touched once they are gone.
  QPointer<TCustomDaruZade> self(this);
  if (OnMouseUp) OnMouseUp(this, button, shift.Keys, x, y);
  if (!self) return;
  if (button == Qt::LeftButton) DeactivateScrollTimer();
  RVData->MouseUp(button, shift, x, y);
  if (!self || !FStyle) return;
  QPointer<TCustomDaruZade> root(RootControl());
  // flag: the scope guard below clears it, or the menu's closing when it stays for the menu
  root->Flags |= rvflIgnoreMouseLeave;
  auto restore = qScopeGuard([root] {
    if (root) root->Flags &= ~TRVFlags(rvflIgnoreMouseLeave);
  });
  if (button != Qt::RightButton) return;
  QPoint p(x, y);
  AdjustPopupMenuPos(p);
  const QPoint screen = viewport()->mapToGlobal(p);
  bool handled = false;
  if (root->OnContextPopup) root->OnContextPopup(root, root->viewport()->mapFromGlobal(screen), handled);
  if (!self || handled) return;
  QMenu* menu = nullptr;
  for (QWidget* w = this; w && !menu; w = w->parentWidget())
    if (auto* viewer = dynamic_cast<TCustomDaruZade*>(w)) menu = viewer->PopupMenu;
  if (!menu) return;
  menu->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
  menu->popup(screen);
  if (!menu->isVisible()) return;
  // The menu opens without waiting for its choice, and the pointer going onto it is no leaving of the link
  // it was opened on: the flag stays while the menu shows. When it closes with the pointer elsewhere, the
  // leave it held back is made good.
  restore.dismiss();
  auto hidden = std::make_shared<QMetaObject::Connection>(), destroyed = std::make_shared<QMetaObject::Connection>();
  auto closed = [self, root, hidden, destroyed] {
    QObject::disconnect(*hidden);
    QObject::disconnect(*destroyed);
    if (!root) return;
    root->Flags &= ~TRVFlags(rvflIgnoreMouseLeave);
    if (self && !self->viewport()->rect().contains(self->viewport()->mapFromGlobal(QCursor::pos())))
      self->RVData->MouseLeave();
  };
  *hidden = QObject::connect(menu, &QMenu::aboutToHide, root, closed);
  *destroyed = QObject::connect(menu, &QObject::destroyed, root, closed);
}

void TCustomDaruZade::KeyDown(int key, Qt::KeyboardModifiers shift) {
  if (IsCopyShortcut(shift, key)) WMCopy();
  const TRVTabNavigationType navigation = RVData->TabNavigation;
  if (navigation != rvtnNone && key == Qt::Key_Tab && !(shift & Qt::AltModifier)) {
    const bool ctrl = (shift & Qt::ControlModifier) != 0;
    if ((ctrl && navigation == rvtnCtrlTab) || (!ctrl && navigation == rvtnTab)) {
      RVData->State &= ~TRVStates(rvstDoNotTab);
      RVData->DoTabNavigation((shift & Qt::ShiftModifier) != 0, this);
    }
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) RVData->ExecuteFocused();
  if (auto* root = dynamic_cast<TDaruZadeRVData*>(RVData->GetAbsoluteRootData()); root && root->FSmartPopupButton) {
    TCustomDaruZade* control = root->DaruZade();
    // A key without a code of its own (a modifier alone) is no shortcut, and a shortcut of 0 is none.
    const TShortCut pressed = ShortCutOfQtKey(key, shift);
    if (control && pressed != 0 && pressed == control->SmartPopupProperties()->ShortCut())
      root->FSmartPopupButton->Click();
  }
}

void TCustomDaruZade::Click() {
  if (OnClick) OnClick(this);  // lifetime: nothing of the control is touched after
}

void TCustomDaruZade::DragOver(QObject* source, int x, int y, bool& accept) {
  if (OnDragOver) OnDragOver(this, source, x, y, accept);  // lifetime: nothing of the control is touched after
}

void TCustomDaruZade::DragDrop(QObject* source, int x, int y) {
  if (OnDragDrop) OnDragDrop(this, source, x, y);  // lifetime: nothing of the control is touched after
}

void TCustomDaruZade::DoEndDrag(QObject* target, int x, int y) {
  if (OnEndDrag) OnEndDrag(this, target, x, y);  // lifetime: nothing of the control is touched after
}

void TCustomDaruZade::DblClick() {
  QPointer<TCustomDaruZade> alive(this);
  if (OnDblClick) OnDblClick(this);
  if (alive) RVData->DblClick();
}

void TCustomDaruZade::DblClickAt(const QPoint& p) { RVData->DblClickAt(p); }

void TCustomDaruZade::TripleClick() { RVData->TripleClick(); }

void TCustomDaruZade::ActivateScrollTimer(bool slow) {
  if (!RVAutoScrollEnabled || FScrollTimerActive) return;
  if (!FScrollTimer) {
    FScrollTimer = std::make_unique<QTimer>();
    QObject::connect(FScrollTimer.get(), &QTimer::timeout, viewport(), [this] { ScrollTimerTick(); });
  }
  FScrollTimer->start(slow ? 300 : 100);
  FScrollTimerActive = true;
}

void TCustomDaruZade::DeactivateScrollTimer() {
  if (!FScrollTimerActive) return;
  if (FScrollTimer) FScrollTimer->stop();
  FScrollTimerActive = false;
}

int TCustomDaruZade::ScrollTimerInterval() const {
  return FScrollTimerActive && FScrollTimer ? FScrollTimer->interval() : -1;
}

void TCustomDaruZade::ScrollTimerTick() {
  if (VScrollDelta != 0) SetVScrollPos(VScrollPos() + VScrollDelta);
  if (HScrollDelta != 0) SetHPos(HScrollPos() + HScrollDelta);
  if (VScrollDelta == 0 && HScrollDelta == 0) return;
  RVData->OnTimerScroll();
  // The view scrolls only while the pointer stands outside it, where a simulated move never goes: a mouse
  // selection follows the document moving under the still pointer as it follows the pointer's own moves (an
  // item dragged over the editor has its own caret).
  const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
  if ((FMouseButtons & Qt::LeftButton) && !viewport()->rect().contains(p) && !RVData->GetDragDropCaretInfo())
    MouseMove(TRVShiftState{QGuiApplication::queryKeyboardModifiers(), FMouseButtons, false}, p.x(), p.y());
  else
    SimulateMouseMove();
}

void TCustomDaruZade::SimulateMouseMove() {
  const TRVShiftState shift{QGuiApplication::queryKeyboardModifiers(), FMouseButtons, false};
  const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
  if (viewport()->rect().contains(p)) MouseMove(shift, p.x(), p.y());
}

void TCustomDaruZade::BeginOleDrag() { QCoreApplication::postEvent(RootControl(), new QEvent(RVBeginDragEventType())); }

void TCustomDaruZade::WMDeferredEvent(const TRVMessageData& message) {
  switch (message.Event) {
    case rvetRVDblClick: {
      const auto& m = static_cast<const TRVDblClickMessageData&>(message);
      RVData->DoRVDblClick(m.ClickedWord, m.StyleNo);
      break;
    }
    case rvetJump:
      // lifetime: nothing of the control is touched after the handler
      if (OnJump) OnJump(this, static_cast<const TRVJumpMessageData&>(message).id);
      break;
    case rvetRVMouseUp: {
      const auto& m = static_cast<const TRVMouseUpDownMessageData&>(message);
      RVData->DoRVMouseUp(m.Button, m.Shift, m.ItemNo, m.X, m.Y);
      break;
    }
    case rvetRVMouseDown: {
      const auto& m = static_cast<const TRVMouseUpDownMessageData&>(message);
      RVData->DoRVMouseDown(m.Button, m.Shift, m.ItemNo, m.X, m.Y);
      break;
    }
    case rvetClick: Click(); break;
    case rvetDblClick: DblClick(); break;
    case rvetTripleClick: TripleClick(); break;
    case rvetMouseMove: {
      const auto& m = static_cast<const TRVMouseMoveMessageData&>(message);
      MouseMove(TRVShiftState{m.Shift, FMouseButtons, false}, m.X, m.Y);
      return;
    }
    case rvetDragDrop: {
      const auto& m = static_cast<const TRVDNDMessageData&>(message);
      DragDrop(m.Obj, m.X, m.Y);
      return;
    }
    case rvetEndDrag: {
      const auto& m = static_cast<const TRVDNDMessageData&>(message);
      DoEndDrag(m.Obj, m.X, m.Y);
      break;
    }
  }
}

// Every viewer learns which widget had the focus before it: the focus event does not say.
void TrackFocusWidgets() {
  static bool connected = false;
  if (connected || !qApp) return;
  connected = true;
  QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) { LastFocusWidget() = now; });
}

}  // namespace tavrino::rv
