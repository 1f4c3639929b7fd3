// Tab control input: the tab under a point, mouse and keys, accelerators, hot-tracking with a polling
// timer, tab hints, and reordering by dragging with a drop indicator and auto-scrolling.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QShortcutEvent>
#include <QToolTip>

#include "controls/composite/tabcontrol.h"
#include "controls/composite/tabcontrol_p.h"
#include "controls/composite/tabdropindicator.h"

namespace tavrino::rz {

namespace {

constexpr int kHotTrackInterval = 60;

bool Inside(const TRect& r, QPoint p) { return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom; }

}  // namespace

// The current tab wins where tabs overlap, then the first from FirstInView on.
int TRzCustomTabControl::TabAtPos(int x, int y) {
  UpdateLayout();
  const int count = d->TabCount();
  if (count == 0 || !d->ValidIndex(d->FFirstInView)) return -1;
  const QPoint p(x, y);
  auto hit = [&](int i) {
    if (!TabInView(d->Tab(i))) return false;
    const TRect r = TabClientRect(i);
    return Inside(r, p) && TabRegion(i, r).contains(p);
  };
  if (d->ValidIndex(d->TabIndex) && hit(d->TabIndex)) return d->TabIndex;
  int i = d->FFirstInView;
  do {
    if (i != d->TabIndex && hit(i)) return i;
    i = (i + 1) % count;
  } while (i != d->FFirstInView);
  return -1;
}

void TRzCustomTabControl::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  // A drag whose release never came (the pointer grabbed elsewhere) ends before a new press starts.
  if (d->FDragging) CancelDrag();
  if (!isEnabled()) return;
  const QPoint pos = event->position().toPoint();
  const int i = TabAtPos(pos.x(), pos.y());
  d->FRawDragTabIndex = i;
  d->FDragStart = pos;
  if (i < 0 || !d->Tab(i)->Enabled) return;
  // Only a click on the current tab takes the focus.
  if ((focusPolicy() & Qt::TabFocus) && i == d->TabIndex) {
    setFocus(Qt::MouseFocusReason);
    if (!hasFocus()) return;
  }
  const QPointer<TRzCustomTabControl> alive(this);
  SetTabIndex(i);
  if (alive && d->TabIndex == i) DoTabClick();
}

void TRzCustomTabControl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (d->HotTrack || d->TabHints) {
    const int t = TabAtPos(pos.x(), pos.y());
    if (t == -1) {
      const TRect area = TabAreaRect();
      const bool inside = pos.x() >= area.Left && pos.x() <= area.Right && pos.y() >= area.Top && pos.y() <= area.Bottom;
      if (d->TabHints && (inside || d->FHotTrackIndex != -1)) QToolTip::hideText();
      EndHotTrack();
      // Over the empty part of the tab area no hint shows, not even the control's own.
      if (d->TabHints && inside) setToolTip(QString());
    } else if (t != d->FHotTrackIndex) {
      d->FHotTrackIndex = t;
      if (d->HotTrack) {
        d->FHotTracking = true;
        const TRect area = TabAreaRect();
        update(QRect(QPoint(area.Left, area.Top), QPoint(area.Right, area.Bottom)));
      }
      if (d->TabHints) {
        QToolTip::hideText();
        setToolTip(d->Tab(t)->Hint);
      }
      if (!d->FHotTrackTimer || !d->FHotTrackTimer->Enabled())
        StartTimer(d->FHotTrackTimer, kHotTrackInterval, [this] { HotTrackTick(); });
    }
  }
  QWidget::mouseMoveEvent(event);

  if (!(event->buttons() & Qt::LeftButton)) return;
  // A drop moves the current tab: a tab the press did not make current (OnChanging refused) stays put.
  if (!d->FDragging && d->AllowTabDragging && d->ValidIndex(d->FRawDragTabIndex) &&
      d->Tab(d->FRawDragTabIndex)->Enabled && d->FRawDragTabIndex == d->TabIndex &&
      (pos - d->FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
    const QPointer<TRzCustomTabControl> alive(this);
    const bool allowed = DoTabDragging(d->FRawDragTabIndex);
    if (!alive) return;
    d->FDragging = allowed;
  }
  if (d->FDragging) {
    bool accept = true;
    if (rect().contains(pos))
      DragOver(pos, accept);
    else
      DragLeave();
  }
}

void TRzCustomTabControl::mouseReleaseEvent(QMouseEvent* event) {
  if (d->FDragging && event->button() == Qt::LeftButton) {
    const QPoint pos = event->position().toPoint();
    // Only a place the drag-over accepts takes the drop.
    bool accept = rect().contains(pos);
    // The drag's handlers may free the control.
    const QPointer<TRzCustomTabControl> alive(this);
    if (accept) DragOver(pos, accept);
    if (!alive) return;
    if (accept)
      DragDrop(pos);
    else
      CancelDrag();
    if (!alive) return;
  }
  QWidget::mouseReleaseEvent(event);
}

void TRzCustomTabControl::EndHotTrack() {
  if (d->FHotTrackTimer) d->FHotTrackTimer->SetEnabled(false);
  const bool wasHot = d->FHotTrackIndex != -1;
  d->FHotTrackIndex = -1;
  if (wasHot) {
    const TRect area = TabAreaRect();
    update(QRect(QPoint(area.Left, area.Top), QPoint(area.Right, area.Bottom)));
  }
  setToolTip(d->FOriginalHint);
}

void TRzCustomTabControl::HotTrackTick() {
  const QPoint p = mapFromGlobal(QCursor::pos());
  if (TabAtPos(p.x(), p.y()) == -1) EndHotTrack();
}

QString TRzCustomTabControl::Hint() const { return d->FOriginalHint; }
int TRzCustomTabControl::HotTrackIndex() const { return d->FHotTrackIndex; }

void TRzCustomTabControl::SetHint(const QString& value) {
  d->FOriginalHint = value;
  setToolTip(value);
}

bool TRzCustomTabControl::TabStop() const { return focusPolicy() & Qt::TabFocus; }
void TRzCustomTabControl::SetTabStop(bool value) { setFocusPolicy(value ? Qt::TabFocus : Qt::NoFocus); }

void TRzCustomTabControl::focusInEvent(QFocusEvent* event) {
  InvalidateTabs();
  QWidget::focusInEvent(event);
}

void TRzCustomTabControl::focusOutEvent(QFocusEvent* event) {
  InvalidateTabs();
  QWidget::focusOutEvent(event);
}

void TRzCustomTabControl::keyPressEvent(QKeyEvent* event) {
  QWidget::keyPressEvent(event);
  // Keys a control on a page left unused come up here too: the tabs answer only their own.
  if (QWidget* focus = QApplication::focusWidget(); focus && focus != this && isAncestorOf(focus)) return;
  const int count = d->TabCount();
  if (count == 0) return;
  const bool left = d->TabOrientation == toLeft, reverse = d->Reverse();
  int result = d->TabIndex;
  const int key = event->key();
  if (key == Qt::Key_Home || key == Qt::Key_End) {
    // Home goes to the start of the row as the user sees it.
    const bool fromStart = (key == Qt::Key_Home) != (left != reverse);
    int i = fromStart ? 0 : count - 1;
    const int step = fromStart ? 1 : -1;
    const QPointer<TRzCustomTabControl> alive(this);
    while (i >= 0 && i < count && i != d->TabIndex && !CanChange(i)) {
      if (!alive) return;
      i += step;
    }
    if (!alive) return;
    result = i >= 0 && i < count ? i : d->TabIndex;
  } else if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
    const bool nextKeys = left ? (key == Qt::Key_Left || key == Qt::Key_Up) : (key == Qt::Key_Right || key == Qt::Key_Down);
    const int step = nextKeys != reverse ? 1 : -1;
    int i = d->TabIndex;
    const QPointer<TRzCustomTabControl> alive(this);
    for (int tried = 0; tried < count; ++tried) {
      i = i + step;
      if (i >= count) i = 0;
      if (i < 0) i = count - 1;
      if (i == d->TabIndex) break;
      const bool can = CanChange(i);
      if (!alive) return;
      if (can) {
        result = i;
        break;
      }
    }
  } else {
    return;
  }
  event->accept();
  if (result != d->TabIndex) {
    // OnChanging was asked by the search. The flag ends with this assignment however it ends, and the
    // handlers may free the control.
    const QPointer<TRzCustomTabControl> alive(this);
    {
      d->FChangingDone = true;
      const auto done = qScopeGuard([this, alive] {
        if (alive) d->FChangingDone = false;
      });
      SetTabIndex(result);
    }
    if (alive) DoTabClick();
  }
}

// Only tabs that can be chosen hold their keys: a held key that the control would not answer is lost to
// every other control of the form with the same accelerator.
void TRzCustomTabControl::UpdateAccelerators() {
  QString keys;
  for (int i = 0; i < d->TabCount(); ++i) {
    const TRzTabData* tab = d->Tab(i);
    if (!tab->Enabled || !tab->Visible) continue;
    const QChar key = CaptionAccelerator(tab->Caption).toUpper();
    if (!key.isNull() && !keys.contains(key)) keys += key;
  }
  if (keys == d->FShortcutKeys) return;
  for (int id : d->FShortcutIds) releaseShortcut(id);
  d->FShortcutIds.clear();
  for (QChar key : keys)
    d->FShortcutIds.push_back(grabShortcut(QKeySequence(QStringLiteral("Alt+") + key), Qt::WindowShortcut));
  d->FShortcutKeys = keys;
}

bool TRzCustomTabControl::event(QEvent* event) {
  // Hidden, the control is given no release: a drag under way ends here.
  if (event->type() == QEvent::Hide && d->FDragging) CancelDrag();
  if (event->type() == QEvent::Shortcut) {
    const QKeySequence seq = static_cast<QShortcutEvent*>(event)->key();
    const QString text = seq.toString();
    const QChar key = text.isEmpty() ? QChar() : text.back().toUpper();
    if (isEnabled() && isVisible()) {
      for (int i = 0; i < d->TabCount(); ++i) {
        const TRzTabData* tab = d->Tab(i);
        if (CaptionAccelerator(tab->Caption).toUpper() != key || !tab->Enabled || !tab->Visible) continue;
        setFocus(Qt::ShortcutFocusReason);
        if (hasFocus()) {
          const QPointer<TRzCustomTabControl> alive(this);
          SetTabIndex(i);
          if (alive && d->TabIndex == i) DoTabClick();
        }
        return true;
      }
    }
  }
  return QWidget::event(event);
}

// Where the drop arrow points: at the near edge of the target tab as seen from the dragged one.
TRect TRzCustomTabControl::IndicatorRect(int index) const {
  TRect r = TabClientRect(index);
  const TRect old = r;
  const bool before = d->Reverse() ? index > d->TabIndex : index < d->TabIndex;
  const int half = d->FFixedDimension / 2;
  const TRzTabStyle s = d->TabStyle;
  const bool slantRight = s == tsDoubleSlant || s == tsBackSlant;
  const bool slantLeft = s == tsSingleSlant || s == tsDoubleSlant;
  const bool square = s == tsCutCorner || s == tsRoundCorners || s == tsSquareCorners;
  auto moveX = [&](int dx) { r.Left += dx, r.Right += dx; };
  auto moveY = [&](int dy) { r.Top += dy, r.Bottom += dy; };
  switch (d->TabOrientation) {
    case toTop:
    case toBottom:
      if (d->TabOrientation == toTop)
        r.Top = old.Top - 2, r.Bottom = old.Top + 6;
      else
        r.Bottom = old.Bottom + 2, r.Top = old.Bottom - 6;
      if (before) {
        r.Left = old.Left - 8, r.Right = old.Left + 7;
        if (slantRight) moveX(half);
      } else {
        r.Right = old.Right + 8, r.Left = old.Right - 7;
        if (slantLeft) moveX(-half);
        if (square) moveX(1);
      }
      break;
    case toLeft:
      r.Left = old.Left - 2, r.Right = old.Left + 6;
      if (before) {
        r.Bottom = old.Bottom + 8, r.Top = old.Bottom - 7;
        if (slantRight) moveY(-half);
        if (square) moveY(1);
      } else {
        r.Top = old.Top - 8, r.Bottom = old.Top + 7;
        if (slantLeft) moveY(half);
      }
      break;
    case toRight:
      r.Right = old.Right + 3, r.Left = old.Right - 5;
      if (before) {
        r.Top = old.Top - 8, r.Bottom = old.Top + 7;
        if (slantRight) moveY(half + 1);
      } else {
        r.Bottom = old.Bottom + 8, r.Top = old.Bottom - 7;
        if (slantLeft) moveY(-half);
        if (square) moveY(1);
      }
      break;
  }
  return r;
}

void TRzCustomTabControl::DragOver(QPoint pos, bool& accept) {
  if (!d->AllowTabDragging || !accept) return;
  const int i = TabAtPos(pos.x(), pos.y());
  if (i == -1) StartTimer(d->FScrollTimer, d->FInitialDelay, [this] { DragScrollTick(); });
  accept = i != -1 && i != d->TabIndex;
  if (i == d->FLastMoveTabIndex) return;
  d->FLastMoveTabIndex = i;
  if (d->FMoveTabIndicatorVisible) DrawDragIndicator(d->FLastDragOverRect);
  d->FMoveTabIndicatorVisible = false;
  if (accept) {
    d->FLastDragOverRect = IndicatorRect(i);
    DrawDragIndicator(d->FLastDragOverRect);
    d->FMoveTabIndicatorVisible = true;
  }
}

void TRzCustomTabControl::DragLeave() {
  if (!d->FMoveTabIndicatorVisible) return;
  DrawDragIndicator(d->FLastDragOverRect);
  d->FMoveTabIndicatorVisible = false;
  d->FLastMoveTabIndex = -1;
}

void TRzCustomTabControl::DragDrop(QPoint pos) {
  if (d->FScrollTimer) d->FScrollTimer->SetEnabled(false);
  if (d->FMoveTabIndicatorVisible) DrawDragIndicator(d->FLastDragOverRect);
  d->FMoveTabIndicatorVisible = false;
  d->FLastMoveTabIndex = -1;
  d->FDragging = false;
  const int i = TabAtPos(pos.x(), pos.y());
  if (i != -1) MoveActiveTab(i);
  if (OnDragDrop) OnDragDrop(this, this, pos.x(), pos.y());
}

void TRzCustomTabControl::CancelDrag() {
  if (d->FScrollTimer) d->FScrollTimer->SetEnabled(false);
  DragLeave();
  d->FDragging = false;
  d->FLastMoveTabIndex = -1;
}

// Scrolls a single row toward the side of the control the pointer went past.
void TRzCustomTabControl::DragScrollTick() {
  d->FScrollTimer->SetInterval(d->FDelay);
  if (!d->FDragging) return;
  const QPoint p = mapFromGlobal(QCursor::pos());
  int direction = 0;  // 1 forward, -1 backward
  switch (d->TabOrientation) {
    case toTop:
    case toBottom: direction = p.x() < 0 ? -1 : p.x() > width() ? 1 : 0; break;
    case toLeft: direction = p.y() < 0 ? 1 : p.y() > height() ? -1 : 0; break;
    case toRight: direction = p.y() < 0 ? -1 : p.y() > height() ? 1 : 0; break;
  }
  if (d->Reverse()) direction = -direction;
  try {
    if (direction) ScrollTabs(direction > 0);
  } catch (...) {
    d->FScrollTimer->SetEnabled(false);
    throw;
  }
}

void TRzCustomTabControl::DrawDragIndicator(const TRect& rect) {
  if (!d->FDropIndicator) d->FDropIndicator = new TRzTabDropIndicator(this);
  d->FDropIndicator->Toggle(rect);
}

QWidget* TRzCustomTabControl::DragIndicator() const { return d->FDropIndicator; }

}  // namespace tavrino::rz
