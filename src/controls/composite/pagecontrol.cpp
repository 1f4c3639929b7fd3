#include "controls/composite/pagecontrol.h"

#include <QApplication>
#include <QShortcutEvent>
#include <algorithm>

#include "controls/base/liverollback.h"
#include "controls/composite/tabsheet.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TRzPageControl::TRzPageControl(QWidget* parent) : TRzCustomTabControl(parent) {
  resize(width(), 150);
  SetUseColoredTabs(false);
  // Ctrl+Tab while the focus is inside the control, unless the focused control takes the key itself.
  FNextPageShortcut = grabShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), Qt::WidgetWithChildrenShortcut);
  FPreviousPageShortcut =
      grabShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), Qt::WidgetWithChildrenShortcut);
  FPreviousPageBacktab =
      grabShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), Qt::WidgetWithChildrenShortcut);
}

TRzPageControl::~TRzPageControl() {
  // The pages go with their parent; they must not call back into a page control that is going.
  for (TRzTabSheet* page : FPages) page->FPageControl = nullptr;
  FPages.clear();
}

TRzTabSheet* TRzPageControl::PageAt(int index) const { return FPages[size_t(index)]; }
int TRzPageControl::PageCount() const { return int(FPages.size()); }

int TRzPageControl::IndexOfPage(const TRzTabSheet* page) const {
  const auto it = std::find(FPages.begin(), FPages.end(), page);
  return it == FPages.end() ? -1 : int(it - FPages.begin());
}

TRzTabSheet* TRzPageControl::ActivePage() const { return FActivePage; }
TRzTabSheet* TRzPageControl::ActivePageDefault() const { return FActivePageDefault; }
void TRzPageControl::SetActivePageDefault(TRzTabSheet* page) { FActivePageDefault = page; }

void TRzPageControl::InsertPage(TRzTabSheet* page) {
  FPages.push_back(page);
  page->FPageControl = this;
  Recalculate();
}

void TRzPageControl::RemovePage(TRzTabSheet* page) {
  if (page == FActivePage) SetActivePage(nullptr);
  FPages.erase(std::remove(FPages.begin(), FPages.end(), page), FPages.end());
  Recalculate();
  page->FPageControl = nullptr;
}

void TRzPageControl::MovePage(int from, int to) {
  TRzTabSheet* page = FPages[size_t(from)];
  FPages.erase(FPages.begin() + from);
  FPages.insert(FPages.begin() + to, page);
}

TRzTabSheet* TRzPageControl::PageForTab(int tabIndex) const {
  if (tabIndex < 0) return nullptr;
  for (TRzTabSheet* page : FPages)
    if (page->TabIndex() == tabIndex) return page;
  return nullptr;
}

void TRzPageControl::Recalculate() {
  Tabs().Clear();
  for (TRzTabSheet* page : FPages)
    if (page->TabVisible()) page->AssignTo(*Tabs().Add());
  // The active page keeps its place while the tabs are renumbered around it: its tab's number is no change
  // of page to ask OnChanging about, and a refusal must not leave TabIndex on another page's tab.
  if (FActivePage) {
    if (!FActivePage->TabVisible())
      SetTabIndex(-1);
    else if (FActivePage->TabIndex() != TabIndex())
      FollowCurrentTab(FActivePage->TabIndex());
  }
  TRzCustomTabControl::Recalculate();
}

namespace {

bool CanTakeFocus(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled(); }

}  // namespace

void TRzPageControl::ChangeActivePage(TRzTabSheet* page) {
  if (page == FActivePage) return;
  TRzTabSheet* old = FActivePage;
  QWidget* focus = window()->focusWidget();
  // The focus leaves the children of the page that goes.
  if (old && focus && old->isAncestorOf(focus)) {
    old->setFocus();
    focus = old;
  }
  if (page) {
    page->raise();
    page->QWidget::setVisible(true);
    AlignControls();
    // A shown, enabled page can hold the focus though it stops no Tab key: it passes it on below.
    if (old && focus == old) {
      if (page->isEnabled())
        page->setFocus();
      else
        setFocus();
      focus = window()->focusWidget();
    }
  }
  if (old) old->QWidget::setVisible(false);
  FActivePage = page;
  // The Tab order runs through the whole window: the page's controls need not follow the page in it.
  if (page && focus == page)
    for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain())
      if (page->isAncestorOf(w) && CanTakeFocus(w) && w->isVisibleTo(page)) {
        w->setFocus();
        break;
      }
}

// A page is shown only once the change was allowed, so a refused change leaves one page visible.
void TRzPageControl::SetActivePage(TRzTabSheet* page) {
  if (page && page->PageControl() != this) return;
  if (Loading) {
    FActivePage = page;
    return;
  }
  const int t = page ? page->TabIndex() : -1;
  if (t < 0) {
    ChangeActivePage(page);
    PageChange();
  }
  SetTabIndex(t);
}

int TRzPageControl::ActivePageIndex() const { return FActivePage ? IndexOfPage(FActivePage) : -1; }

void TRzPageControl::SetActivePageIndex(int value) {
  if (value < 0 || value >= PageCount())
    SetTabIndex(-1);
  else
    SetActivePage(PageAt(value));
}

TRzTabSheet* TRzPageControl::FindNextPage(TRzTabSheet* curPage, bool goForward, bool checkTabVisible) const {
  const int count = PageCount();
  if (count == 0) return nullptr;
  int start = IndexOfPage(curPage);
  if (start < 0) start = goForward ? count - 1 : 0;
  int i = start;
  do {
    i = goForward ? (i + 1) % count : (i + count - 1) % count;
    if (!checkTabVisible || FPages[size_t(i)]->TabVisible()) return FPages[size_t(i)];
  } while (i != start);
  return nullptr;
}

void TRzPageControl::SelectNextPage(bool goForward) {
  if (TRzTabSheet* page = FindNextPage(FActivePage, goForward, true)) SetActivePage(page);
}

void TRzPageControl::MakeControlVisible(QWidget* control) {
  int index = 0;
  for (int i = 0; i < PageCount(); ++i)
    if (FPages[size_t(i)] == control || FPages[size_t(i)]->isAncestorOf(control)) {
      index = i;
      break;
    }
  if (index != ActivePageIndex()) SetActivePageIndex(index);
}

// The handler may free the control or add, remove and move pages: the page asked about is the one
// shown, and a change to a page that is gone is no change.
void TRzPageControl::DoChanging(int newIndex, bool& allowChange) {
  const QPointer<TRzTabSheet> target = PageForTab(newIndex);
  const QPointer<TRzPageControl> alive(this);
  if (!FInitActivePage) TRzCustomTabControl::DoChanging(newIndex, allowChange);
  if (!alive) return;
  if (!target || target->PageControl() != this || !target->TabVisible()) allowChange = false;
  if (allowChange) ChangeActivePage(target);
}

int TRzPageControl::TabAfterChanging(const TRzTabData*) const { return FActivePage ? FActivePage->TabIndex() : -1; }

void TRzPageControl::Change() {
  if (!FInitActivePage) TRzCustomTabControl::Change();
}

void TRzPageControl::PageChange() {
  if (!FInitActivePage) TRzCustomTabControl::PageChange();
}

void TRzPageControl::RemoveActiveTab() {
  if (!FActivePage) return;
  const int index = TabIndex();
  delete FActivePage.data();
  SetTabIndex(index > 0 ? index - 1 : index);
}

void TRzPageControl::MoveActiveTab(int index) {
  if (FActivePage) FActivePage->SetPageIndex(index);
}

void TRzPageControl::DoPaintCardBackground(TCanvas& canvas, int row, const TRect& rect, bool& handled) {
  // lifetime: freeing the control from inside its own paint is the caller's error by Qt's convention
  TRzCustomTabControl::DoPaintCardBackground(canvas, row, rect, handled);
  if (handled || row != 0 || TabIndex() < 0 || !FActivePage) return;
  canvas.FillRect(rect.ToQRect(), FActivePage->Color());
  handled = true;
}

void TRzPageControl::HideAllTabs() {
  for (TRzTabSheet* page : std::vector<TRzTabSheet*>(FPages)) page->SetTabVisible(false);
}

void TRzPageControl::ShowAllTabs() {
  for (TRzTabSheet* page : std::vector<TRzTabSheet*>(FPages)) page->SetTabVisible(true);
}

void TRzPageControl::ColorChanged() {
  if (!UseColoredTabs())
    for (TRzTabSheet* page : FPages) page->SetColor(Color());
  TRzCustomTabControl::ColorChanged();
}

void TRzPageControl::SetUseColoredTabs(bool value) {
  const bool was = UseColoredTabs();
  TRzCustomTabControl::SetUseColoredTabs(value);
  if (was && !value && parentWidget()) ColorChanged();
}

bool TRzPageControl::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut) {
    const int id = static_cast<QShortcutEvent*>(event)->shortcutId();
    if (id == FNextPageShortcut || id == FPreviousPageShortcut || id == FPreviousPageBacktab) {
      // Page controls inside pages all hold the key, and Qt hands it to any one of them: it turns the
      // innermost one around the focus.
      TRzPageControl* target = this;
      for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
        if (auto* inner = qobject_cast<TRzPageControl*>(w)) {
          target = inner;
          break;
        }
      target->SelectNextPage(id == FNextPageShortcut);
      return true;
    }
  }
  return TRzCustomTabControl::event(event);
}

// With its tab hidden the page cannot be chosen by the keyboard, so the focus goes on into it.
void TRzPageControl::focusInEvent(QFocusEvent* event) {
  TRzCustomTabControl::focusInEvent(event);
  if (!FActivePage || FActivePage->TabVisible()) return;
  for (QObject* child : FActivePage->children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && CanTakeFocus(w) && !w->isHidden()) {
      w->setFocus();
      break;
    }
}

void TRzPageControl::Loaded() {
  const TLiveRollback<bool> initialising(this, FInitActivePage, true);
  TRzCustomTabControl::Loaded();
  CalcTabRects();
  SetTabIndex(-1);
  TRzTabSheet* p = FActivePage;
  if (FActivePageDefault && FActivePageDefault != p) {
    if (p) p->QWidget::setVisible(false);
    p = FActivePageDefault;
  }
  FActivePage = nullptr;
  Recalculate();
  SetActivePage(p);
}

}  // namespace tavrino::rz
