/*
 * Docks child widgets against the edges of a shrinking rectangle. The alignment is stored as an
 * integer in a dynamic property, so a widget of any class can carry one. AlignChildren works kind
 * by kind and moves its rectangle's edges inward as it places children, so earlier kinds claim
 * space first.
 */
#include "controls/base/childalign.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace tavrino::rz {

TAlign ChildAlign(const QWidget* child) {
  const QVariant v = child ? child->property("Align") : QVariant();
  // A missing or non-numeric property leaves ok false, and an out-of-range number also reads as
  // alNone.
  bool ok = false;
  const int a = v.toInt(&ok);
  return ok && a >= alNone && a <= alCustom ? TAlign(a) : alNone;
}

void SetChildAlign(QWidget* child, TAlign align) {
  if (child) child->setProperty("Align", static_cast<int>(align));
}

void RequestParentRealign(QWidget* child) {
  if (!child || !child->parentWidget()) return;
  // sendEvent returns after delivery, so the event can live on the stack.
  QEvent request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(child->parentWidget(), &request);
}

TRect AlignChildren(QWidget* container, const TRect& clientRect) {
  TRect r = clientRect;
  if (!container) return r;
  std::vector<QWidget*> children;
  // isHidden reports an explicit hide, so children of a container not yet shown still get their
  // place.
  for (QObject* o : container->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && !w->isHidden()) children.push_back(w);

  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<QWidget*> group;
    for (QWidget* w : children)
      if (ChildAlign(w) == kind) group.push_back(w);
    std::stable_sort(group.begin(), group.end(), [kind](const QWidget* a, const QWidget* b) {
      switch (kind) {
        case alTop: return a->y() < b->y();
        case alBottom: return a->y() + a->height() > b->y() + b->height();
        case alLeft: return a->x() < b->x();
        case alRight: return a->x() + a->width() > b->x() + b->width();
        default: return false;
      }
    });
    for (QWidget* w : group) {
      // Children may overrun the rectangle: two top children of 20 in a height of 30 leave -10,
      // which becomes 0 here.
      const int width = std::max(0, r.Width()), height = std::max(0, r.Height());
      switch (kind) {
        case alTop:
          w->setGeometry(r.Left, r.Top, width, w->height());
          // The height is read again after setGeometry, which may have adjusted it to the widget's
          // size limits.
          r.Top += w->height();
          break;
        case alBottom:
          w->setGeometry(r.Left, r.Bottom - w->height(), width, w->height());
          r.Bottom -= w->height();
          break;
        case alLeft:
          w->setGeometry(r.Left, r.Top, w->width(), height);
          r.Left += w->width();
          break;
        case alRight:
          w->setGeometry(r.Right - w->width(), r.Top, w->width(), height);
          r.Right -= w->width();
          break;
        // The rectangle is not reduced here, so several client children share the same area.
        default: w->setGeometry(r.Left, r.Top, width, height); break;
      }
    }
  }
  return r;
}

}  // namespace tavrino::rz
