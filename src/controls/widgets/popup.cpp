#include "controls/widgets/popup.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>
#include <vector>

namespace tavrino::rz {
namespace {

bool IsPress(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
      return true;
    default:
      return false;
  }
}

// Real input reaches a widget's window (QWidgetWindow, no QObject child of the widget) before the widget:
// the press is judged by the widget that owns the window.
QObject* PressTarget(QObject* watched) {
  if (auto* window = qobject_cast<QWindow*>(watched)) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowHandle() == window) return top;
  }
  return watched;
}

bool IsKey(QEvent::Type type) {
  return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

}  // namespace

TRzCustomPopup::TRzCustomPopup(QWidget* parent) : TRzCustomPanel(parent) {
  SetBorderWidth(2);
  SetBorderOuter(fsPopup);
  SetFlatColorAdjustment(0);
  hide();
}

void TRzCustomPopup::AdjustClientRect(TRect& rect) const {
  TRzCustomPanel::AdjustClientRect(rect);
  AdjustRectForBorders(rect, false);
}

TRzPopupPanel::TRzPopupPanel(QWidget* parent) : TRzCustomPopup(parent) {
  SetAlignment(taRightJustify);
  resize(100, 100);
  SetColor(clBtnFace);
}

TRzPopupPanel::~TRzPopupPanel() {
  // Freeing the panel while its pop-up shows cancels the pop-up; the children shown there go with the
  // pop-up, as they would have gone with the panel.
  if (FPopup) FPopup->PanelFreed();
}

void TRzPopupPanel::DoPopup() {
  if (OnPopup) OnPopup(this);
}

void TRzPopupPanel::DoClose() {
  if (OnClose) OnClose(this);
}

QSize TRzPopupPanel::FittedSize() const {
  int right = 0, bottom = 0;
  bool any = false;
  for (QObject* o : children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && !w->isHidden()) {
      right = std::max(right, w->x() + w->width());
      bottom = std::max(bottom, w->y() + w->height());
      any = true;
    }
  if (!FAutoSize || !any) return size();
  TRect inner = GetClientRect();
  AdjustClientRect(inner);
  return {right + width() - inner.Right, bottom + height() - inner.Bottom};
}

QPoint TRzPopupPanel::PopupPosition(const QRect& control, QSize size, TAlignment alignment, int x, int y,
                                    const QRect& work) {
  const int controlRight = control.x() + control.width(), controlBottom = control.y() + control.height();
  int left, top;
  if (x == -1 && y == -1) {
    top = controlBottom;
    switch (alignment) {
      case taLeftJustify: left = control.x(); break;
      case taRightJustify: left = controlRight - size.width(); break;
      default: left = (control.x() + controlRight - size.width()) / 2; break;
    }
  } else {
    left = control.x() + x;
    top = control.y() + y;
  }
  const int workRight = work.x() + work.width(), workBottom = work.y() + work.height();
  if (left + size.width() > workRight) left = workRight - size.width();
  if (top + size.height() > workBottom) top = control.y() - size.height();
  left = std::max(left, work.x());
  top = std::max(top, work.y());
  return {left, top};
}

bool TRzPopupPanel::Popup(QWidget* popupControl) { return Popup(popupControl, -1, -1); }

bool TRzPopupPanel::Popup(QWidget* popupControl, int x, int y) {
  if (FPopup) return false;
  FPopupControl = popupControl;
  // Whatever happens, the panel forgets the pop-up and the focus goes back, also when a handler raises.
  // A handler run by the local loop may free the panel, or the form holding both: nothing freed is
  // touched then.
  struct Finish {
    QPointer<TRzPopupPanel> Panel;
    QPointer<TRzPopup> Popup;
    QPointer<QWidget> Focus;
    ~Finish() {
      if (Popup) Popup->deleteLater();
      if (Panel) {
        Panel->FPopup = nullptr;
        Panel->FPopupControl = nullptr;
      }
      if (Focus && Focus->isVisible() && Focus->isEnabled() && QGuiApplication::applicationState() == Qt::ApplicationActive)
        Focus->setFocus(Qt::PopupFocusReason);
    }
  } finish{this, nullptr, QApplication::focusWidget()};
  bool accepted = false;
  try {
    DoPopup();
    FPopup = new TRzPopup(this, window());
    finish.Popup = FPopup;
    accepted = finish.Popup->Popup(popupControl, x, y);
  } catch (...) {
    if (finish.Panel) DoClose();
    throw;
  }
  if (!finish.Panel) return false;
  DoClose();
  return accepted;
}

void TRzPopupPanel::Close(QObject*) {
  if (FPopup) FPopup->PostClose(true);
}

TRzPopup::TRzPopup(TRzPopupPanel* popupPanel, QWidget* parentForm)
    : TRzCustomPopup(parentForm), FPopupPanel(popupPanel) {
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  // A press inside is no activation: it moves the focus only to a child that takes it on a click, never
  // to the pop-up itself (which holds the focus it is given only to hand the keys on).
  setFocusPolicy(Qt::TabFocus);
  SetColor(popupPanel->Color());
  setFont(popupPanel->font());
  setToolTip(popupPanel->toolTip());
  SetBorderOuter(popupPanel->BorderOuter());
  SetFlatColor(popupPanel->FlatColor());
  SetBorderWidth(popupPanel->BorderWidth());
}

TRzPopup::~TRzPopup() { LeaveLoop(); }

bool TRzPopup::Inside(QObject* object) const {
  for (QObject* o = object; o; o = o->parent())
    if (o == this) return true;
  return false;
}

void TRzPopup::LeaveLoop() {
  if (FLoop) FLoop->quit();
}

void TRzPopup::PanelFreed() {
  FPopupPanel = nullptr;
  FCancel = true;
  LeaveLoop();
}

void TRzPopup::PostClose(bool accept) {
  if (accept) FCancel = false;
  // Posted, so that a handler that closes the pop-up returns first.
  QMetaObject::invokeMethod(this, [this] { LeaveLoop(); }, Qt::QueuedConnection);
}

bool TRzPopup::Popup(QWidget* popupControl, int x, int y) {
  QRect controlRect;
  if (popupControl) controlRect = QRect(popupControl->mapToGlobal(QPoint(0, 0)), popupControl->size());

  // The panel's children move into the pop-up, keeping their places.
  struct Moved {
    // A handler run by the loop may free a child (or take it away) while it shows.
    QPointer<QWidget> Child;
    bool Hidden;
  };
  std::vector<Moved> moved;
  const QObjectList kids = FPopupPanel->children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (auto* w = qobject_cast<QWidget*>(*it); w && !w->isWindow()) moved.push_back({w, w->isHidden()});
  const QSize size = FPopupPanel->FittedSize();
  for (const Moved& m : moved) {
    const QRect geometry = m.Child->geometry();
    m.Child->setParent(this);
    m.Child->setGeometry(geometry);
    m.Child->setVisible(!m.Hidden);
  }
  for (auto it = moved.rbegin(); it != moved.rend(); ++it)
    if (it->Child->isEnabled() && !it->Hidden) {
      FTarget = it->Child;
      break;
    }
  auto moveBack = [&moved, this] {
    hide();
    if (!FPopupPanel) return;  // freed meanwhile: the children stay here and go with the pop-up
    for (const Moved& m : moved) {
      if (!m.Child || m.Child->parent() != this) continue;  // freed or taken away meanwhile
      const QRect geometry = m.Child->geometry();
      m.Child->setParent(FPopupPanel.data());
      m.Child->setGeometry(geometry);
      m.Child->setVisible(!m.Hidden);
    }
  };

  QScreen* screen = QGuiApplication::screenAt(controlRect.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
  resize(size);
  move(TRzPopupPanel::PopupPosition(controlRect, size, FPopupPanel->Alignment(), x, y, work));

  FCancel = true;
  QEventLoop loop;
  FLoop = &loop;
  qApp->installEventFilter(this);
  const QMetaObject::Connection state = connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                                [this](Qt::ApplicationState s) {
                                                  if (s != Qt::ApplicationActive) LeaveLoop();
                                                });
  const QMetaObject::Connection quitting = connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { LeaveLoop(); });
  show();
  setFocus(Qt::PopupFocusReason);
  const QPointer<TRzPopup> alive(this);
  loop.exec();
  // Freed with its form inside the loop: nothing is left to restore.
  if (!alive) return false;
  FLoop = nullptr;
  qApp->removeEventFilter(this);
  disconnect(state);
  disconnect(quitting);
  moveBack();
  setParent(nullptr);
  return !FCancel;
}

bool TRzPopup::eventFilter(QObject* watched, QEvent* event) {
  if (!FLoop) return false;
  const QEvent::Type type = event->type();
  if (IsPress(type)) {
    if (Inside(PressTarget(watched))) return false;
    // A click elsewhere ends the pop-up and reaches nothing.
    LeaveLoop();
    return true;
  }
  if (IsKey(type) && !FForwarding && watched != this && watched->isWidgetType()) {
    if (type == QEvent::ShortcutOverride) return false;
    // A menu opened from inside the pop-up (the calendar's month menu) runs on top of it and takes its own
    // keys: sent on to the target, Down and Enter would move and pick the day under the menu.
    if (QWidget* active = QApplication::activePopupWidget(); active && active != this) return false;
    QKeyEvent* key = static_cast<QKeyEvent*>(event);
    // keytext: forwarded whole to the pop-up, whose target decides what the key typed
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(this, &copy);
    return true;
  }
  if (type == QEvent::FocusOut && watched == this) {
    // The focus went somewhere outside the pop-up.
    QWidget* now = QApplication::focusWidget();
    if (now && !Inside(now)) LeaveLoop();
  }
  return false;
}

void TRzPopup::keyPressEvent(QKeyEvent* event) {
  // A key the target did not take comes back up here: it ends there.
  if (!FForwarding && event->key() == Qt::Key_Escape) PostClose(false);
  ForwardKey(event);
}

void TRzPopup::keyReleaseEvent(QKeyEvent* event) { ForwardKey(event); }

void TRzPopup::ForwardKey(QKeyEvent* event) {
  event->accept();
  // A control inside that took the focus from the pop-up (the calendar's year spinner) gets the keys
  // instead of the target: the spinner's Up is a year on, not a week back.
  QWidget* focus = QApplication::focusWidget();
  QWidget* to = focus && focus != this && Inside(focus) ? focus : FTarget.data();
  if (FForwarding || !to) return;
  FForwarding = true;
  // The target's key handler may free the form, and the pop-up with it.
  const QPointer<TRzPopup> alive(this);
  const auto done = qScopeGuard([&alive] {
    if (alive) alive->FForwarding = false;
  });
  // keytext: forwarded whole to the target, which decides what the key typed
  QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                 event->count());
  QCoreApplication::sendEvent(to, &copy);
}

void TRzPopup::hideEvent(QHideEvent* event) {
  TRzCustomPopup::hideEvent(event);
  // The window system closed the pop-up (a click outside it): a cancel.
  LeaveLoop();
}

}  // namespace tavrino::rz
