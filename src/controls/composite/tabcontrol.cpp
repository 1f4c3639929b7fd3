// The tab control's data: properties, the current-tab protocol and the layout cycle.
#include "controls/composite/tabcontrol.h"

#include <QEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QVariant>

#include "controls/base/childalign.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/texthelpers.h"
#include "controls/composite/activetabclosebutton.h"
#include "controls/composite/tabclosebutton.h"
#include "controls/composite/tabcontrol_p.h"
#include "controls/composite/tabmenubutton.h"
#include "controls/composite/tabscroller.h"

namespace tavrino::rz {

// d is made in the initializer list because the body can already deliver events: setFont leads to
// changeEvent, which writes to d.
TRzCustomTabControl::TRzCustomTabControl(QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(this)) {
  resize(300, 100);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Hot-tracking and tab hints follow the pointer without a button held.
  setMouseTracking(true);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);
  d->FTextFont = CanvasFontOf(font, clBtnText);
  d->FMeasure = TCanvas::CreateMeasuringCanvas();
  SetCalcNeeded(true);
  ParentColorChanged();
}

// The hot-track timer and the drop indicator are made on demand, so either may be absent; deleting
// a null pointer does nothing.
TRzCustomTabControl::~TRzCustomTabControl() {
  if (d->FHotTrackTimer) d->FHotTrackTimer->SetEnabled(false);
  // The drop indicator lives on the window, which may outlast the control.
  delete d->FDropIndicator.data();
}

TRzTabDataList& TRzCustomTabControl::Tabs() { return d->FTabDataList; }
const TRzTabDataList& TRzCustomTabControl::Tabs() const { return d->FTabDataList; }
TRzTabRegionCache& TRzCustomTabControl::TabRegionCache() { return d->FTabRegionCache; }
TCanvas& TRzCustomTabControl::Measure() { return *d->FMeasure; }

// Setters that store a changed value, then ask for a layout or a repaint.
#define TAB_LAYOUT_SETTER(Name, Type)                  \
  Type TRzCustomTabControl::Name() const { return d->Name; } \
  void TRzCustomTabControl::Set##Name(Type value) {    \
    if (d->Name == value) return;                      \
    d->Name = value;                                   \
    Recalculate();                                     \
  }
// For properties that change the look but no sizes: the rectangles already calculated stay valid,
// so a repaint is enough.
#define TAB_REPAINT_SETTER(Name, Type)                 \
  Type TRzCustomTabControl::Name() const { return d->Name; } \
  void TRzCustomTabControl::Set##Name(Type value) {    \
    if (d->Name == value) return;                      \
    d->Name = value;                                   \
    InvalidateTabs();                                  \
  }
// A negative value is ignored and the old one kept: setting Margin to -1 changes nothing and
// raises no error. TabOverlap uses the plain layout setter and so accepts negative values.
#define TAB_NONNEGATIVE_LAYOUT_SETTER(Name)            \
  int TRzCustomTabControl::Name() const { return d->Name; } \
  void TRzCustomTabControl::Set##Name(int value) {     \
    if (value < 0 || d->Name == value) return;         \
    d->Name = value;                                   \
    Recalculate();                                     \
  }

// Each line expands to a getter and a setter, so the name must match a field of Private as well as
// the pair declared in the header.
TAB_LAYOUT_SETTER(BoldCurrentTab, bool)
TAB_LAYOUT_SETTER(ImageAlignment, TRzHorizontalAlignment)
TAB_LAYOUT_SETTER(ImagePosition, TRzImagePosition)
TAB_LAYOUT_SETTER(ImageAlignmentVertical, TRzVerticalAlignment)
TAB_LAYOUT_SETTER(MultiLine, bool)
TAB_LAYOUT_SETTER(ShowCardFrame, bool)
TAB_LAYOUT_SETTER(SoftCorners, bool)
TAB_LAYOUT_SETTER(TabOverlap, int)
TAB_LAYOUT_SETTER(TabSequence, TRzTabSequence)
TAB_LAYOUT_SETTER(TabStyle, TRzTabStyle)
TAB_LAYOUT_SETTER(TextAlignment, TRzHorizontalAlignment)
TAB_LAYOUT_SETTER(TextAlignmentVertical, TRzVerticalAlignment)
TAB_NONNEGATIVE_LAYOUT_SETTER(ImageMargin)
TAB_NONNEGATIVE_LAYOUT_SETTER(Margin)
TAB_NONNEGATIVE_LAYOUT_SETTER(RowIndent)
TAB_NONNEGATIVE_LAYOUT_SETTER(RowOverlap)
TAB_NONNEGATIVE_LAYOUT_SETTER(TabHeight)
TAB_NONNEGATIVE_LAYOUT_SETTER(TabWidth)
TAB_REPAINT_SETTER(ButtonColor, TColor)
TAB_REPAINT_SETTER(UseColoredTabs, bool)
TAB_REPAINT_SETTER(HotTrackColor, TColor)
TAB_REPAINT_SETTER(HotTrackColorSource, TRzTabHotTrackColorSource)
TAB_REPAINT_SETTER(HotTrackColorType, TRzHotTrackColorType)
TAB_REPAINT_SETTER(HotTrackStyle, TRzTabHotTrackStyle)
TAB_REPAINT_SETTER(Transparent, bool)
TAB_REPAINT_SETTER(UseGradients, bool)
#undef TAB_LAYOUT_SETTER
#undef TAB_REPAINT_SETTER
#undef TAB_NONNEGATIVE_LAYOUT_SETTER

TColor TRzCustomTabControl::Color() const { return d->Color; }

void TRzCustomTabControl::SetColor(TColor value) {
  if (d->Color == value) return;
  d->Color = value;
  ColorChanged();
}

// The children hear of a new colour in any case; with coloured tabs the card shows the tab's colour,
// so nothing else changes.
void TRzCustomTabControl::ColorChanged() {
  NotifyParentColorChanged(this);
  if (d->UseColoredTabs) return;
  InvalidateTabs();
}

bool TRzCustomTabControl::AlignTabs() const { return d->AlignTabs; }

void TRzCustomTabControl::SetAlignTabs(bool value) {
  if (d->AlignTabs == value) return;
  d->AlignTabs = value;
  // Alignment matters to several rows alone. With a single row the value is just stored, and
  // SetMultiLine asks for the layout when rows are switched on.
  if (d->MultiLine) Recalculate();
}

bool TRzCustomTabControl::AllowTabDragging() const { return d->AllowTabDragging; }
void TRzCustomTabControl::SetAllowTabDragging(bool value) { d->AllowTabDragging = value; }

TColor TRzCustomTabControl::BackgroundColor() const { return d->BackgroundColor; }

void TRzCustomTabControl::SetBackgroundColor(TColor value) {
  if (d->BackgroundColor == value) return;
  // An explicit colour ends the link to the parent's colour. ParentColorChanged also comes through
  // here and has to restore the flag afterwards.
  d->ParentBackgroundColor = false;
  d->BackgroundColor = value;
  InvalidateTabs();
}

int TRzCustomTabControl::CutCornerSize() const { return d->CutCornerSize; }

void TRzCustomTabControl::SetCutCornerSize(int value) {
  if (value < 0 || d->CutCornerSize == value) return;
  d->CutCornerSize = value;
  // Other styles do not need a new layout for this size; a later switch to tsCutCorner
  // recalculates through SetTabStyle.
  if (d->TabStyle == tsCutCorner) Recalculate();
}

TColor TRzCustomTabControl::DragIndicatorColor() const { return d->DragIndicatorColor; }
void TRzCustomTabControl::SetDragIndicatorColor(TColor value) { d->DragIndicatorColor = value; }

// Worked out at each call from FlatColor and its adjustment. The buttons hold copies, so the
// setters of both values must hand them the new result.
TColor TRzCustomTabControl::FrameColor() const { return AdjustColorLightness(d->FlatColor, d->FlatColorAdjustment); }

namespace {

// A button that has not been made yet arrives as null; qobject_cast answers null for it and
// nothing is set.
void SetButtonFrameColor(QWidget* button, TColor color) {
  if (auto* b = qobject_cast<TRzTabButton*>(button)) b->SetFrameColor(color);
  if (auto* s = qobject_cast<TRzTabScroller*>(button)) s->SetFrameColor(color);
}

}  // namespace

TColor TRzCustomTabControl::FlatColor() const { return d->FlatColor; }

void TRzCustomTabControl::SetFlatColor(TColor value) {
  if (d->FlatColor == value) return;
  d->FlatColor = value;
  // Buttons made later are not missed: EnsureButton gives them the frame colour of that moment.
  for (QWidget* b : {Scroller(), CloseButton(), ActiveTabCloseButton(), MenuButton()}) SetButtonFrameColor(b, FrameColor());
  InvalidateTabs();
}

int TRzCustomTabControl::FlatColorAdjustment() const { return d->FlatColorAdjustment; }

void TRzCustomTabControl::SetFlatColorAdjustment(int value) {
  if (d->FlatColorAdjustment == value) return;
  d->FlatColorAdjustment = value;
  for (QWidget* b : {Scroller(), CloseButton(), ActiveTabCloseButton(), MenuButton()}) SetButtonFrameColor(b, FrameColor());
  InvalidateTabs();
}

bool TRzCustomTabControl::HotTrack() const { return d->HotTrack; }

void TRzCustomTabControl::SetHotTrack(bool value) {
  if (d->HotTrack == value) return;
  d->HotTrack = value;
  // Hot-tracking and tab hints share one timer, so it stops when both are off. Turning HotTrack
  // off while TabHints is on leaves it running.
  if (!value && !d->TabHints && d->FHotTrackTimer) d->FHotTrackTimer->SetEnabled(false);
}

bool TRzCustomTabControl::TabHints() const { return d->TabHints; }

void TRzCustomTabControl::SetTabHints(bool value) {
  if (d->TabHints == value) return;
  d->TabHints = value;
  if (!value && !d->HotTrack && d->FHotTrackTimer) d->FHotTrackTimer->SetEnabled(false);
}

TCustomImageList* TRzCustomTabControl::Images() const { return d->Images; }

void TRzCustomTabControl::SetImages(TCustomImageList* value) {
  if (d->Images != value) {
    // The old list must be disconnected first. Otherwise its later destruction would still call
    // SetImages(nullptr) and drop the new list.
    if (d->Images) disconnect(d->Images, nullptr, this, nullptr);
    d->Images = value;
    if (value) {
      connect(value, &TCustomImageList::Change, this, [this] { InvalidateTabs(); });
      // The list is not owned here, so its destruction has to clear the pointer before anything
      // paints with it.
      connect(value, &QObject::destroyed, this, [this] { SetImages(nullptr); });
    }
  }
  // Outside the test on purpose of effect: assigning the same list again still asks for a new
  // layout.
  Recalculate();
}

bool TRzCustomTabControl::ParentBackgroundColor() const { return d->ParentBackgroundColor; }

void TRzCustomTabControl::SetParentBackgroundColor(bool value) {
  if (d->ParentBackgroundColor == value) return;
  d->ParentBackgroundColor = value;
  // The flag is stored before this call because ParentColorChanged returns at once while it is
  // false.
  if (value && parentWidget()) ParentColorChanged();
}

// A parent without a colour of its own is a form in the button-face colour.
void TRzCustomTabControl::ParentColorChanged() {
  if (!d->ParentBackgroundColor || !parentWidget()) return;
  // The parent is asked by property name, so it may be any widget; one without a "Color" property
  // answers an invalid QVariant.
  const QVariant color = parentWidget()->property("Color");
  SetBackgroundColor(color.isValid() ? TColor(color.toInt()) : clBtnFace);
  // SetBackgroundColor clears the flag when it stores a new colour. Without this line the control
  // would follow its parent once and then stop.
  d->ParentBackgroundColor = true;
}

namespace {

// Makes the button on first need, as a child of the control, and gives it the current frame
// colour. The QPointer turns null if the button is destroyed elsewhere, so the next call makes a
// new one instead of using a dead pointer.
template <typename Button>
Button* EnsureButton(QPointer<Button>& field, TRzCustomTabControl* owner) {
  if (!field) {
    field = new Button(owner);
    field->SetFrameColor(owner->FrameColor());
  }
  return field;
}

}  // namespace

bool TRzCustomTabControl::ShowCloseButton() const { return d->ShowCloseButton; }

void TRzCustomTabControl::SetShowCloseButton(bool value) {
  if (d->ShowCloseButton == value) return;
  d->ShowCloseButton = value;
  // Switching the property off hides the button but keeps the object, and switching it on again
  // reuses it.
  EnsureButton(d->FCloseButton, this)->setVisible(value);
  Recalculate();
  InvalidateTabs();
}

bool TRzCustomTabControl::ShowCloseButtonOnActiveTab() const { return d->ShowCloseButtonOnActiveTab; }

void TRzCustomTabControl::SetShowCloseButtonOnActiveTab(bool value) {
  if (d->ShowCloseButtonOnActiveTab == value) return;
  d->ShowCloseButtonOnActiveTab = value;
  EnsureButton(d->FActiveTabCloseButton, this)->setVisible(value);
  // setVisible follows the property alone; this call then takes into account whether the current
  // tab is in view to carry the glyph.
  UpdateActiveTabCloseButton();
  Recalculate();
  InvalidateTabs();
}

bool TRzCustomTabControl::ShowMenuButton() const { return d->ShowMenuButton; }

void TRzCustomTabControl::SetShowMenuButton(bool value) {
  if (d->ShowMenuButton == value) return;
  d->ShowMenuButton = value;
  EnsureButton(d->FMenuButton, this)->setVisible(value);
  Recalculate();
  InvalidateTabs();
}

bool TRzCustomTabControl::SortTabMenu() const { return d->SortTabMenu; }
void TRzCustomTabControl::SetSortTabMenu(bool value) { d->SortTabMenu = value; }

bool TRzCustomTabControl::ShowFocusRect() const { return d->ShowFocusRect; }

void TRzCustomTabControl::SetShowFocusRect(bool value) {
  if (d->ShowFocusRect == value) return;
  d->ShowFocusRect = value;
  update();
}

bool TRzCustomTabControl::ShowFullFrame() const { return d->ShowFullFrame; }

void TRzCustomTabControl::SetShowFullFrame(bool value) {
  if (d->ShowFullFrame == value) return;
  d->ShowFullFrame = value;
  // ShowShadow implies ShowFullFrame. This setter drops the shadow together with the frame, and
  // SetShowShadow turns the frame on with the shadow; both write the other field directly, so the
  // two setters do not call each other.
  if (!value) d->ShowShadow = false;
  Recalculate();
}

bool TRzCustomTabControl::ShowShadow() const { return d->ShowShadow; }

void TRzCustomTabControl::SetShowShadow(bool value) {
  if (d->ShowShadow == value) return;
  d->ShowShadow = value;
  if (value) d->ShowFullFrame = true;
  Recalculate();
  InvalidateTabs();
}

TOrientation TRzCustomTabControl::TextOrientation() const { return d->TextOrientation; }

// While loading the font is left alone, and Loaded looks at it once the properties are in.
// Changing the font here also refreshes FTextFont, because setFont leads to changeEvent.
void TRzCustomTabControl::SetTextOrientation(TOrientation value) {
  if (d->TextOrientation == value) return;
  d->TextOrientation = value;
  // Only outline fonts turn.
  if (!Loading && !IsTrueTypeFont(d->FTextFont)) {
    QFont f = font();
    f.setFamily(QStringLiteral("Verdana"));
    setFont(f);
  }
  Recalculate();
}

TRzTabColors& TRzCustomTabControl::TabColors() { return d->TabColors; }
void TRzCustomTabControl::SetTabColors(const TRzTabColors& value) { d->TabColors.Assign(value); }
TRzTextColors& TRzCustomTabControl::TextColors() { return d->TextColors; }
void TRzCustomTabControl::SetTextColors(const TRzTextColors& value) { d->TextColors.Assign(value); }

TRzTabOrientation TRzCustomTabControl::TabOrientation() const { return d->TabOrientation; }

void TRzCustomTabControl::SetTabOrientation(TRzTabOrientation value) {
  if (d->TabOrientation == value) return;
  d->TabOrientation = value;
  if (!Loading) Recalculate();
}

void TRzCustomTabControl::SetTabRegionCacheSize(int value) {
  // Takes -1 or a positive capacity. Zero and values such as -2 are ignored, and the present
  // capacity is not set a second time.
  if ((value == -1 || value > 0) && value != d->FTabRegionCache.Capacity()) d->FTabRegionCache.SetCapacity(value);
}

int TRzCustomTabControl::FixedDimension() const { return d->FFixedDimension; }
void TRzCustomTabControl::SetFixedDimension(int value) { d->FFixedDimension = value; }
int TRzCustomTabControl::RowExtent() const { return d->FRowExtent; }
void TRzCustomTabControl::SetRowExtent(int value) { d->FRowExtent = value; }
int TRzCustomTabControl::FirstInView() const { return d->FFirstInView; }
bool TRzCustomTabControl::ScrollerNeeded() const { return d->FScrollerNeeded; }
QWidget* TRzCustomTabControl::Scroller() const { return d->FScroller; }
QWidget* TRzCustomTabControl::CloseButton() const { return d->FCloseButton; }
QWidget* TRzCustomTabControl::ActiveTabCloseButton() const { return d->FActiveTabCloseButton; }
QWidget* TRzCustomTabControl::MenuButton() const { return d->FMenuButton; }
int TRzCustomTabControl::DragScrollInitialDelay() const { return d->FInitialDelay; }
int TRzCustomTabControl::DragScrollDelay() const { return d->FDelay; }
bool TRzCustomTabControl::Dragging() const { return d->FDragging; }

// Without a handler allowChange keeps the value the caller gave it; CanChange passes true, so an
// unhandled change goes ahead.
void TRzCustomTabControl::DoChanging(int newIndex, bool& allowChange) {
  if (OnChanging) OnChanging(this, newIndex, allowChange);
}

void TRzCustomTabControl::DoGetTextColor(int tabIndex, TRzTextStyle style, TColor& color, bool& handled) {
  if (OnGetTextColor) OnGetTextColor(this, tabIndex, style, color, handled);
}

void TRzCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

void TRzCustomTabControl::PageChange() {
  if (OnPageChange) OnPageChange(this);
}

void TRzCustomTabControl::DoTabClick() {
  if (OnTabClick) OnTabClick(this);
}

void TRzCustomTabControl::DoPaintBackground(TCanvas& canvas, const TRect& rect, bool& handled) {
  if (OnPaintBackground) OnPaintBackground(this, canvas, rect, handled);
}

void TRzCustomTabControl::DoPaintCardBackground(TCanvas& canvas, int row, const TRect& rect, bool& handled) {
  if (OnPaintCardBackground) OnPaintCardBackground(this, canvas, row, rect, handled);
}

void TRzCustomTabControl::DoPaintTabBackground(TCanvas& canvas, int tabIndex, const TRect& rect, bool& handled) {
  if (OnPaintTabBackground) OnPaintTabBackground(this, canvas, tabIndex, rect, handled);
}

void TRzCustomTabControl::DoTabOrderChange(int oldIndex, int newIndex) {
  if (OnTabOrderChange) OnTabOrderChange(this, oldIndex, newIndex);
}

bool TRzCustomTabControl::DoTabDragging(int tabIndex) {
  bool allow = true;
  if (OnTabDragging) OnTabDragging(this, tabIndex, allow);
  return allow;
}

// Refuses unless a handler says otherwise, the reverse of DoTabDragging: with no OnClose assigned,
// CloseActiveTab removes nothing.
bool TRzCustomTabControl::CanClose() {
  bool allow = false;
  if (OnClose) OnClose(this, allow);
  return allow;
}

// Marks the layout as out of date and calculates nothing. UpdateLayout does the work later, so ten
// setters in a row cost one layout.
void TRzCustomTabControl::Recalculate() { SetCalcNeeded(true); }

void TRzCustomTabControl::SetCalcNeeded(bool value) {
  // A second request while one is pending ends here without a repaint. Setters whose change must
  // show regardless call InvalidateTabs themselves.
  if (d->FCalcNeeded == value) return;
  d->FCalcNeeded = value;
  if (value) InvalidateTabs();
}

void TRzCustomTabControl::InvalidateTabs() {
  d->FHotTracking = false;
  update();
}

void TRzCustomTabControl::SetShowCard(bool value) {
  d->FShowCard = value;
  Recalculate();
}

// Checks range, visibility and enabled state before any handler is asked, and asks OnChanging just
// for a tab other than the current one. The handler may free the control, so no member is touched
// after DoChanging, and callers must test their own QPointer before going on.
bool TRzCustomTabControl::CanChange(int index) {
  if (!d->ValidIndex(index)) return false;
  const TRzTabData* tab = d->Tab(index);
  if (!tab->Visible || !tab->Enabled) return false;
  bool allow = true;
  if (index != d->TabIndex) DoChanging(index, allow);
  return allow;
}

void TRzCustomTabControl::CloseActiveTab() {
  if (d->TabIndex == -1) return;
  // CanClose runs the OnClose handler, which may delete this control. RemoveActiveTab is empty in
  // this class, so the removal itself is left to a derived class.
  const QPointer<TRzCustomTabControl> alive(this);
  const bool allowed = CanClose();
  if (alive && allowed) RemoveActiveTab();
}

int TRzCustomTabControl::TabIndex() const { return d->TabIndex; }

int TRzCustomTabControl::TabAfterChanging(const TRzTabData* tab) const { return d->FTabDataList.IndexOf(tab); }

// Runs the change protocol: ask OnChanging, make the tab current, request the repaint, then report
// Change and PageChange. While loading or locked the value is stored as it is, without a range
// check or events.
void TRzCustomTabControl::SetTabIndex(int value) {
  if (Loading || TabIndexLocked()) {
    d->TabIndex = value;
    return;
  }
  // The handlers may free the control.
  const QPointer<TRzCustomTabControl> alive(this);
  // A value outside the tabs means no current tab. This path asks no permission and raises no
  // change events.
  if (value < 0 || value >= d->TabCount()) {
    d->TabIndex = -1;
    InvalidateTabs();
  } else {
    const int old = d->TabIndex;
    // The tab that is already current needs no permission. FChangingDone is set while UpdateLayout
    // assigns an index it has already asked about, so the handler is not asked twice.
    bool allowed = value == old || d->FChangingDone;
    if (!allowed) {
      const TRzTabData* target = d->Tab(value);
      const uint32_t generation = d->FTabDataList.Generation();
      allowed = CanChange(value);
      if (!alive) return;
      // OnChanging added, removed or moved tabs: the tab asked for is found again, or the change ends.
      if (d->FTabDataList.Generation() != generation) {
        // If tab 4 was asked for and the handler deleted tab 1, the same tab is now found at 3. If
        // the tab itself is gone the answer is -1, which ValidIndex rejects.
        value = TabAfterChanging(target);
        allowed = allowed && d->ValidIndex(value);
      }
    }
    bool scrolled = false;
    // Also runs for the tab that is already current, so choosing it again brings it back into view
    // after scrolling.
    if (allowed) scrolled = MakeCurrent(value);
    const bool changed = d->TabIndex != old;
    if (scrolled || changed) {
      InvalidateTabs();
      if (d->FScroller) d->FScroller->update();
    }
    // Scrolling alone repaints but reports nothing. Each handler may free the control, hence the
    // test after each call and before the buttons below are touched.
    if (changed) {
      Change();
      if (!alive) return;
      PageChange();
      if (!alive) return;
    }
  }
  if (d->ShowCloseButton && d->FCloseButton) d->FCloseButton->update();
  UpdateActiveTabCloseButton();
  if (d->ShowMenuButton && d->FMenuButton) d->FMenuButton->update();
}

// Tab Value becomes the current one and comes into view: the row scrolls to it, or its row moves next to
// the card. Answers whether the row scrolled.
bool TRzCustomTabControl::MakeCurrent(int value) {
  d->TabIndex = value;
  bool scrolled = false;
  if (d->FScrollerNeeded) {
    // A tab before the first one shown becomes the first itself.
    if (value < d->FFirstInView) {
      d->FFirstInView = value;
      scrolled = true;
    } else {
      // Scrolls one tab at a time until the wanted one fits. With 2 first and 5 wanted it tries 3,
      // 4 and 5, then stops: a tab too long for the row ends up first, not scrolled past.
      while (d->FFirstInView < value && !TabInView(d->Tab(value))) {
        ++d->FFirstInView;
        scrolled = true;
      }
    }
  } else {
    MoveRowToFront();
  }
  return scrolled;
}

void TRzCustomTabControl::FollowCurrentTab(int value) {
  if (Loading || TabIndexLocked()) {
    d->TabIndex = value;
    return;
  }
  // MakeCurrent's answer is not needed here, since the repaint below is requested in any case.
  if (d->ValidIndex(value))
    MakeCurrent(value);
  else
    d->TabIndex = -1;
  InvalidateTabs();
  if (d->FScroller) d->FScroller->update();
  if (d->ShowCloseButton && d->FCloseButton) d->FCloseButton->update();
  UpdateActiveTabCloseButton();
  if (d->ShowMenuButton && d->FMenuButton) d->FMenuButton->update();
}

void TRzCustomTabControl::UpdateLayout() {
  if (!d->FCalcNeeded) return;
  // Cleared before the work starts, so a nested call returns at once and a change made by a
  // handler during this pass sets the flag again for the next one.
  SetCalcNeeded(false);
  CalcTabRects();
  // The cached regions were built from the old rectangles and would give wrong hits if they were
  // kept.
  d->FTabRegionCache.Clear();
  UpdateAccelerators();

  const int remembered = d->FFirstInView;
  const int first = d->FirstVisible();
  d->FScrollerNeeded = CheckScrollerNeeded();
  if (d->FScrollerNeeded) {
    // flag: an index stepped through the tabs, not a flag
    while (d->ValidIndex(d->FFirstInView) && !TabInView(d->Tab(d->FFirstInView))) ++d->FFirstInView;
    // The forward search ran off the end, so look back from where it started. With five tabs and 3
    // remembered, tabs 3 and 4 fail, the index reaches 5, and the search goes on at 2. If that
    // fails too, the first visible tab is taken.
    if (d->FFirstInView >= d->TabCount()) {
      d->FFirstInView = remembered - 1;
      while (d->FFirstInView >= 0 && !TabInView(d->Tab(d->FFirstInView))) --d->FFirstInView;
    }
    if (d->FFirstInView < 0) d->FFirstInView = first;
  } else {
    d->FFirstInView = first;
  }

  // A current tab that became hidden or disabled passes to the next selectable one, else the one before.
  int index = first == -1 || d->TabIndex < 0 ? -1 : d->TabIndex;
  const QPointer<TRzCustomTabControl> alive(this);
  if (index >= 0) {
    // CanChange can run OnChanging for each candidate. With tab 2 current but hidden and tab 3
    // disabled, both fail without a question and tab 4 is the first one the handler is asked
    // about.
    while (index < d->TabCount() && !CanChange(index)) {
      if (!alive) return;
      ++index;
    }
    if (!alive) return;
    if (index >= d->TabCount()) {
      // Nothing selectable follows, so go backwards. If the last of four tabs was current and has
      // been deleted, TabIndex and the count are both 3, and the search starts at 2.
      index = d->TabIndex == d->TabCount() ? d->TabIndex - 1 : d->TabIndex;
      while (index >= 0 && !CanChange(index)) {
        if (!alive) return;
        --index;
      }
      if (!alive) return;
    }
  }
  if (index != -1) {
    // OnChanging was asked by the CanChange calls above. The flag ends with this assignment however it
    // ends, so a handler that raises cannot leave later assignments unasked.
    d->FChangingDone = index != d->TabIndex;
    // The guard holds its own QPointer because SetTabIndex runs handlers that may free the
    // control, and d with it, before the scope ends.
    const auto done = qScopeGuard([this, alive] {
      if (alive) d->FChangingDone = false;
    });
    SetTabIndex(index);
  }
  if (!alive) return;
  // No selectable tab left: the current one stays, hidden, and takes its glyph with it; but a current tab
  // that was deleted is no tab at all, and the index may not point past the tabs.
  if (d->TabIndex >= d->TabCount()) {
    d->TabIndex = -1;
    InvalidateTabs();
  }
  UpdateActiveTabCloseButton();

  // AlignControls records the rectangle it used, so a layout that leaves the display area
  // unchanged does not move the children.
  if (DisplayRect() != d->FPrevDisplayRect) AlignControls();
}

void TRzCustomTabControl::AlignControls() {
  PositionCloseButton();
  PositionMenuButton();
  PositionScroller();
  const TRect display = DisplayRect();
  AlignChildren(this, display);
  d->FPrevDisplayRect = display;
}

void TRzCustomTabControl::Loaded() {
  // Must come first: while Loading is set, SetTabIndex stores its value and returns.
  Loading = false;
  d->FOriginalHint = Hint();
  SetCalcNeeded(true);
  d->TabIndex = 0;
  // Makes up for the check SetTextOrientation leaves out while loading: vertical text needs a
  // TrueType font.
  if (d->VerticalText() && !IsTrueTypeFont(d->FTextFont)) {
    QFont f = font();
    f.setFamily(QStringLiteral("Verdana"));
    setFont(f);
  }
  SetTabIndex(d->TabIndex);
}

void TRzCustomTabControl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  switch (event->type()) {
    case QEvent::FontChange:
      // FTextFont is a converted copy of the widget's font and must be renewed before the next
      // layout measures captions with it.
      d->FTextFont = CanvasFontOf(font(), clBtnText);
      Recalculate();
      break;
    case QEvent::ParentChange: ParentColorChanged(); break;
    case QEvent::EnabledChange: InvalidateTabs(); break;
    default: break;
  }
}

void TRzCustomTabControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // UpdateLayout returns at once unless the flag is set, so it is set first. The layout runs here
  // and does not wait for the paint, which puts tabs and children in place for the new size.
  Recalculate();
  UpdateLayout();
}

void TRzCustomTabControl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Catches up on changes made while the control was hidden; with no layout pending it does
  // nothing.
  UpdateLayout();
}

}  // namespace tavrino::rz
