/*
 * Lays out a bar's child controls one after another in the order of a managed list, wrapping them
 * into rows or, on an unwrapped horizontal bar, putting a chevron over the end that overflows. The
 * list is fed by childEvent, reordered from the form stream in Loaded and from the ini store in
 * RestoreLayout, and read by PositionControls. Layout setters end in Realign, while changes of
 * look are passed on to the tool buttons. The chevron opens a panel of mirror buttons; a click on
 * a mirror only records the real button, which is clicked after the panel has closed.
 */
#include "controls/composite/toolbar.h"

#include <QScopedValueRollback>
#include <utility>

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlerrors.h"
#include "controls/base/gradient.h"
#include "controls/base/imagelist.h"
#include "controls/base/regini.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/widgets/popup.h"
#include "controls/widgets/spacer.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

// PlaceChevron lays the chevron over the bar's end; the positions worked out for the controls
// leave no room for it.
constexpr int kChevronWidth = 14;

// One dialog serves all toolbars. The static sits inside the function so that it is constructed on
// first use, even if SetCustomizeDialog is called while other statics are still being initialised.
TRzToolbar::TCustomizeDialog& CustomizeDialogHook() {
  static TRzToolbar::TCustomizeDialog dialog;
  return dialog;
}

}  // namespace

int TRzToolbarControlList::IndexOf(const QWidget* control) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)].Control == control) return i;
  return -1;
}

// Case is ignored, and among equal names the first entry wins.
int TRzToolbarControlList::IndexOfName(const QString& controlName) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)].Name().compare(controlName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Adding a control twice keeps its first place, which Loaded relies on. The pointer is stored
// twice: as Control for use, and as the key by which RemoveControl finds the entry.
int TRzToolbarControlList::AddControl(QWidget* control) {
  const int index = IndexOf(control);
  if (index >= 0) return index;
  FItems.push_back({control, control->objectName(), control});
  return Count() - 1;
}

// Makes an entry with a name but no widget; the layout steps over such entries.
int TRzToolbarControlList::AddControlName(const QString& controlName) {
  const int index = IndexOfName(controlName);
  if (index >= 0) return index;
  FItems.push_back({nullptr, controlName});
  return Count() - 1;
}

// Compares the key and not Control, because a child being destroyed reports its removal when
// guarded pointers to it are already null. It takes a QObject since by then the widget part is
// gone, so the address may be compared but not used.
int TRzToolbarControlList::RemoveControl(const QObject* control) {
  for (int i = 0; i < Count(); ++i)
    if (FItems[static_cast<size_t>(i)].Key == control) {
      FItems.erase(FItems.begin() + i);
      return i;
    }
  return -1;
}

int TRzToolbarControlList::RemoveControlName(const QString& controlName) {
  const int index = IndexOfName(controlName);
  if (index >= 0) FItems.erase(FItems.begin() + index);
  return index;
}

// The target is the index the item has afterwards: moving 0 to 2 in A, B, C, D gives B, C, A, D.
// An index out of range changes nothing. The item is copied out first, as the erase destroys the
// original.
void TRzToolbarControlList::Move(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count()) return;
  TRzToolbarControl item = FItems[static_cast<size_t>(from)];
  FItems.erase(FItems.begin() + from);
  FItems.insert(FItems.begin() + to, item);
}

TRzToolbar::TRzToolbar(QWidget* parent) : TRzCustomPanel(parent) {
  SetFullRepaint(false);
  TRzCustomPanel::SetBorderWidth(0);
  resize(32, 32);
  SetAlign(alTop);
  // Born on its parent: the parent change went by before this class could see it.
  CheckAutoResize(FAutoResize);
}

TRzToolbar::~TRzToolbar() = default;

// The thickness of 32 is only a starting value across the docking direction; with auto-resize on,
// the next layout works it out from the rows.
void TRzToolbar::SetAlign(TAlign value) {
  if (FAutoStyle) AdjustStyleForAlign(value);
  TRzCustomPanel::SetAlign(value);
  if (!FAutoResize) return;
  if (value == alLeft || value == alRight)
    SetWidth(32);
  else
    SetHeight(32);
}

void TRzToolbar::AdjustStyleForAlign(TAlign value) {
  // The panel's own setters: following the alignment is no style of the user's.
  TRzCustomPanel::SetBorderInner(fsNone);
  // The divider is a groove on a single side, the one at the docking edge: alBottom draws it at
  // the bottom, while alTop, alNone and the other alignments draw it at the top.
  TRzCustomPanel::SetBorderOuter(FShowDivider ? fsGroove : fsNone);
  TSides sides = SideBit(sdTop);
  if (value == alLeft) sides = SideBit(sdLeft);
  if (value == alRight) sides = SideBit(sdRight);
  if (value == alBottom) sides = SideBit(sdBottom);
  TRzCustomPanel::SetBorderSides(sides);
  update();
}

// Choosing a border by hand stops SetAlign from restyling the bar from then on. Setting the value
// already in force does not count as a choice. The other two border setters work alike.
void TRzToolbar::SetBorderInner(TFrameStyleEx value) {
  if (BorderInner() == value) return;
  TRzCustomPanel::SetBorderInner(value);
  FAutoStyle = false;
}

void TRzToolbar::SetBorderOuter(TFrameStyleEx value) {
  if (BorderOuter() == value) return;
  TRzCustomPanel::SetBorderOuter(value);
  FAutoStyle = false;
}

void TRzToolbar::SetBorderSides(TSides value) {
  if (BorderSides() == value) return;
  TRzCustomPanel::SetBorderSides(value);
  FAutoStyle = false;
}

// The panel takes the new style before the buttons are told, so a button that asks the bar in its
// notice sees the new value.
void TRzToolbar::SetVisualStyle(TRzVisualStyle value) {
  TRzCustomPanel::SetVisualStyle(value);
  ForEachToolButton(&TRzToolButton::ToolbarVisualStyleChanged);
}

void TRzToolbar::SetGradientColorStyle(TRzGradientColorStyle value) {
  TRzCustomPanel::SetGradientColorStyle(value);
  ForEachToolButton(&TRzToolButton::ToolbarVisualStyleChanged);
}

// Reaches direct children only. The loop runs over the live child list, so a notice must not add,
// remove or restack children of the bar.
void TRzToolbar::ForEachToolButton(void (TRzToolButton::*notice)()) {
  for (QObject* o : children())
    if (auto* button = qobject_cast<TRzToolButton*>(o)) (button->*notice)();
}

// Can only turn true into false. The end of the class name is compared, so a namespace in front
// does no harm; TRzToolbar itself does not match, because it ends in "zToolbar".
void TRzToolbar::CheckAutoResize(bool& value) const {
  if (!value || !parentWidget()) return;
  const QByteArray name = parentWidget()->metaObject()->className();
  // Containers that size their toolbars themselves.
  if (name.endsWith("TPageScroller") || name.endsWith("TToolbar")) value = false;
}

// The parent is checked before the comparison, so asking for true inside such a container counts
// as false and causes no layout.
void TRzToolbar::SetAutoResize(bool value) {
  CheckAutoResize(value);
  if (FAutoResize == value) return;
  FAutoResize = value;
  Realign();
}

void TRzToolbar::SetBackground(const QImage& value) {
  FBackground = value;
  update();
}

// The old list is disconnected first, or its changes would go on repainting this bar. Passing null
// just removes the images.
void TRzToolbar::SetImages(TCustomImageList* value) {
  disconnect(FImagesConnection);
  FImages = value;
  if (value) FImagesConnection = connect(value, &TCustomImageList::Change, this, [this] { update(); });
  update();
}

#define RZ_TOOLBAR_LAYOUT_SETTER(Type, Name) \
  void TRzToolbar::Set##Name(Type value) {   \
    if (F##Name == value) return;            \
    F##Name = value;                         \
    Realign();                               \
  }
// These four values enter into the positions, so a change leads straight to Realign, while an
// equal value costs no layout.
RZ_TOOLBAR_LAYOUT_SETTER(int, Margin)
RZ_TOOLBAR_LAYOUT_SETTER(int, TopMargin)
RZ_TOOLBAR_LAYOUT_SETTER(int, RowHeight)
RZ_TOOLBAR_LAYOUT_SETTER(bool, WrapControls)
#undef RZ_TOOLBAR_LAYOUT_SETTER

void TRzToolbar::SetOrientation(TOrientation value) {
  // Spacers are turned before the layout runs, because it measures each control as it stands.
  if (FOrientation == value) return;
  FOrientation = value;
  for (QObject* o : children())
    if (auto* spacer = qobject_cast<TRzSpacer*>(o)) spacer->SetOrientation(value);
  Realign();
}

// A change made from outside turns the text option into ttoCustom, since the bar no longer matches
// a preset. While SetTextOptions applies a preset, the flag holds this back. The next three
// setters keep the same rule.
void TRzToolbar::SetShowButtonCaptions(bool value) {
  if (FShowButtonCaptions == value) return;
  FShowButtonCaptions = value;
  ForEachToolButton(&TRzToolButton::ToolbarShowCaptionChanged);
  if (!FUpdatingTextOptions) FTextOptions = ttoCustom;
}

void TRzToolbar::SetButtonLayout(TButtonLayout value) {
  if (FButtonLayout == value) return;
  FButtonLayout = value;
  ForEachToolButton(&TRzToolButton::ToolbarButtonLayoutChanged);
  if (!FUpdatingTextOptions) FTextOptions = ttoCustom;
}

void TRzToolbar::SetButtonWidth(int value) {
  if (FButtonWidth == value) return;
  FButtonWidth = value;
  ForEachToolButton(&TRzToolButton::ToolbarButtonSizeChanged);
  if (!FUpdatingTextOptions) FTextOptions = ttoCustom;
}

void TRzToolbar::SetButtonHeight(int value) {
  if (FButtonHeight == value) return;
  FButtonHeight = value;
  ForEachToolButton(&TRzToolButton::ToolbarButtonSizeChanged);
  if (!FUpdatingTextOptions) FTextOptions = ttoCustom;
}

void TRzToolbar::SetShowDivider(bool value) {
  if (FShowDivider == value) return;
  FShowDivider = value;
  TRzCustomPanel::SetBorderOuter(value ? fsGroove : fsNone);
}

// Applies a preset for layout, size and captions; ttoCustom leaves them as they are. Choosing the
// current option again does nothing.
void TRzToolbar::SetTextOptions(TRzToolbarTextOptions value) {
  if (FTextOptions == value) return;
  FUpdatingTextOptions = true;
  // Lowers the flag however the function is left, by an exception too; if it stayed up, later
  // changes by hand would no longer switch to ttoCustom.
  struct Clear {
    bool& Flag;
    ~Clear() { Flag = false; }
  } clear{FUpdatingTextOptions};
  FTextOptions = value;
  switch (value) {
    case ttoNoTextLabels:
      SetButtonLayout(blGlyphLeft);
      UpdateButtonSize(25, 25, false);
      break;
    case ttoShowTextLabels:
      SetButtonLayout(blGlyphTop);
      UpdateButtonSize(60, 40, true);
      break;
    case ttoSelectiveTextOnRight:
      SetButtonLayout(blGlyphLeft);
      UpdateButtonSize(60, 25, true);
      break;
    case ttoCustom: break;
  }
}

// Tells the tool buttons through the setters' notices, but sets the TRzToolbarButton children
// directly, whether or not the bar's own values changed.
void TRzToolbar::UpdateButtonSize(int newWidth, int newHeight, bool showCaptions) {
  SetShowButtonCaptions(showCaptions);
  SetButtonWidth(newWidth);
  SetButtonHeight(newHeight);
  for (QObject* o : children())
    if (auto* button = qobject_cast<TRzToolbarButton*>(o)) {
      button->resize(newWidth, newHeight);
      button->SetShowCaption(showCaptions);
      // Of the presets only 60 by 40 passes the height test and puts the glyph on top; at a height
      // of 25 it stays on the left, captions or not.
      button->SetLayout(showCaptions && newHeight > 30 ? blGlyphTop : blGlyphLeft);
    }
  // On a vertical bar a row is a column, so its thickness is the button width.
  SetRowHeight(FOrientation == orVertical ? newWidth : newHeight);
}

void TRzToolbar::SetRegIniFile(TRzRegIniFile* value) { FRegIniFile = value; }

// The row number is ignored: each row is equally high.
int TRzToolbar::GetRowHeight(int) const { return FRowHeight; }

QPoint TRzToolbar::GetContentOffset() const {
  if (FOrientation == orHorizontal && !FWrapControls && FShowToolbarPopupButton) return {15, 1};
  return TRzCustomPanel::GetContentOffset();
}

// Measures from the edge where the controls start to the far end of this one. On a bar 200 wide, a
// control at x 20 with width 30 ends at 50 from left to right, and at 180 from right to left.
int TRzToolbar::ControlEnd(const QWidget* control) const {
  return layoutDirection() == Qt::RightToLeft ? width() - control->x() : control->x() + control->width();
}

// Looks only at the last entry of the list and at the place it has now, so the answer is right
// only after a layout. Ending exactly at the margin still counts as fitting.
bool TRzToolbar::ChevronWanted() const {
  const int count = FToolbarControls.Count();
  const QWidget* last = count > 0 ? FToolbarControls.Items(count - 1).Control.data() : nullptr;
  return last && width() - FMargin < ControlEnd(last);
}

void TRzToolbar::AlignControls() {
  PositionControls();
  // The chevron is decided on the places of the layout before; one that changed them decides again.
  if (FOrientation == orHorizontal && !FWrapControls && ChevronWanted() != FShowToolbarPopupButton)
    PositionControls();
  // Comes last because the layout may have resized the bar, and the chevron takes its place from
  // the bar's width and height.
  PlaceChevron();
}

// Puts one control at pos along the bar, centres it across its row and moves pos past it. An entry
// without a widget leaves pos alone.
void TRzToolbar::PositionControl(int index, int row, int& pos) {
  QWidget* c = FToolbarControls.Items(index).Control;
  if (!c) return;
  if (FOrientation == orHorizontal) {
    // With a row height of 25, a top margin of 2 and a control 21 high, row 2 gives 25 + 2 + 12 -
    // 10 = 29.
    const int y = (row - 1) * FCalculatedRowHeight + FTopMargin + FRowHeight / 2 - c->height() / 2;
    const int x = layoutDirection() == Qt::RightToLeft ? width() - c->width() - pos : pos;
    c->setGeometry(x, y, c->width(), c->height());
    pos += c->width();
  } else {
    const int x = (row - 1) * FCalculatedRowHeight + FMargin + FRowHeight / 2 - c->width() / 2;
    c->setGeometry(x, pos, c->width(), c->height());
    pos += c->height();
  }
}

// Places the shown controls in list order, then fits the bar's size to them if it resizes itself.
// ShowPopup also calls it directly.
void TRzToolbar::PositionControls() {
  const int count = FToolbarControls.Count();
  const bool horizontal = FOrientation == orHorizontal;
  if (horizontal && !FWrapControls && count > 0) SetChevronShown(ChevronWanted());
  int pos = FMargin, widest = 0, row = 1;
  FCalculatedRowHeight = GetRowHeight(1);
  for (int i = 0; i < count; ++i) {
    QWidget* c = FToolbarControls.Items(i).Control;
    // Tests isHidden and not isVisible: a child of a bar not yet on screen is not visible, but
    // still needs its place.
    if (!c || c->isHidden()) continue;
    const bool full = horizontal ? width() - FMargin < pos + c->width() : height() - FMargin < pos + c->height();
    // The entry at index 0 never wraps, so a control wider than the bar does not leave an empty
    // first row.
    if (i > 0 && FWrapControls && full) {
      pos = FMargin;
      ++row;
      FCalculatedRowHeight = GetRowHeight(row);
    }
    PositionControl(i, row, pos);
    // Ends as the longest row, including the margin at its start but not the one at its end; it
    // stays 0 if no control is shown.
    widest = std::max(widest, pos);
  }
  if (!FAutoResize) return;
  const TAlign align = Align();
  bool resized = false;
  // Along the rows the bar grows to the longest one plus the end margin, and keeps its size if
  // nothing is shown. Across them it follows the row count: two rows of 25 with a top margin of 2
  // make a height of 54. Alignments not named here keep their size.
  if (horizontal) {
    if ((align == alLeft || align == alRight) && widest > 0) {
      SetWidth(FMargin + widest);
      resized = true;
    } else if (align == alNone || align == alTop || align == alBottom) {
      SetHeight(FRowHeight * row + 2 * FTopMargin);
      resized = true;
    }
  } else {
    if (align == alLeft || align == alRight) {
      SetWidth(FRowHeight * row + FTopMargin + 2);
      resized = true;
    } else if ((align == alNone || align == alTop || align == alBottom) && widest > 0) {
      SetHeight(FMargin + widest);
      resized = true;
    }
  }
  if (resized) TellParentOfNewSize();
}

void TRzToolbar::TellParentOfNewSize() {
  // Posted: the parent's alignment may size the toolbar again, which lays it out afresh.
  if (parentWidget() && parentWidget()->isVisible())
    QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
}

// Creates the chevron the first time it is wanted. Hiding happens here at once, while showing is
// left to PlaceChevron, which knows the final size.
void TRzToolbar::SetChevronShown(bool shown) {
  if (shown && !FToolbarPopupButton) {
    {
      // The chevron's constructor reports it to childEvent before FToolbarPopupButton is assigned.
      // Without this flag it would be managed like an ordinary control.
      const QScopedValueRollback<bool> creating(FCreatingChevron, true);
      FToolbarPopupButton = new TRzToolbarPopupButton(this);
    }
    FToolbarPopupButton->SetFrameColor(AdjustColorLightness(FlatColor(), FlatColorAdjustment()));
  }
  if (FShowToolbarPopupButton == shown) return;
  FShowToolbarPopupButton = shown;
  if (FToolbarPopupButton && !shown) FToolbarPopupButton->hide();
  update();
}

void TRzToolbar::PlaceChevron() {
  if (!FToolbarPopupButton) return;
  if (FShowToolbarPopupButton && !FWrapControls && FOrientation == orHorizontal) {
    // At the end the controls run to, over those that do not fit.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // On a bar 200 wide the chevron starts at 186, or at 0 from right to left.
    FToolbarPopupButton->setGeometry(rtl ? 0 : width() - kChevronWidth, 0, kChevronWidth, height());
    FToolbarPopupButton->show();
    // Controls added after the chevron would otherwise lie above it.
    FToolbarPopupButton->raise();
  } else {
    FToolbarPopupButton->hide();
  }
}

// The table is built once, on first use. The order of the names in the stream is the layout order,
// and an empty list is not written.
const TPropertyTable<TRzToolbar>& TRzToolbar::StreamProperties() {
  static const TPropertyTable<TRzToolbar> table = [] {
    TPropertyTable<TRzToolbar> t;
    t.Add(
        "ToolbarControls",
        [](const TRzToolbar& bar, TComponentWriter& w, const QByteArray& name) {
          if (bar.FToolbarControls.Count() == 0) return;
          w.WritePropName(name);
          w.WriteListBegin();
          for (int i = 0; i < bar.FToolbarControls.Count(); ++i)
            w.WriteIdent(bar.FToolbarControls.Items(i).Name().toUtf8());
          w.WriteListEnd();
        },
        [](TRzToolbar& bar, TComponentReader& r, QByteArrayView name, QByteArrayView) {
          QStringList names;
          r.ReadListBegin();
          while (!r.EndOfList()) names << QString::fromUtf8(r.ReadIdent(name));
          r.ReadListEnd();
          // Only the names are kept, since the controls they mean may not have been read yet;
          // Loaded looks them up.
          bar.FStreamedNames = names;
        });
    return t;
  }();
  return table;
}

// Without streamed names the list built by childEvent stands. The names are taken out as they are
// read, so a second call does nothing.
void TRzToolbar::Loaded() {
  if (!FStreamedNames) return;
  const QStringList names = *std::exchange(FStreamedNames, std::nullopt);
  QWidget* owner = window();
  // Named controls go in first, then the remaining children; adding one again does not move it.
  // Names B, A with children A, B, C give B, A, C.
  TRzToolbarControlList list;
  for (const QString& name : names) {
    QWidget* control = owner->objectName() == name ? owner : owner->findChild<QWidget*>(name);
    // Names of nothing, or of a control moved into another parent, are dropped.
    if (control && control->parentWidget() == this) list.AddControl(control);
  }
  // Children the stream did not name keep a place at the end, so none drops out of the layout.
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && w != FToolbarPopupButton)
      list.AddControl(w);
  FToolbarControls = std::move(list);
  Realign();
}

// Keeps the managed list in step with the children. An added child may still be under
// construction, so it is used as a plain QWidget here.
void TRzToolbar::childEvent(QChildEvent* event) {
  // A new child joins the managed list at the end before the panel aligns.
  if (event->added() && event->child()->isWidgetType() && !FCreatingChevron) {
    auto* w = static_cast<QWidget*>(event->child());
    if (!w->isWindow() && w != FToolbarPopupButton) FToolbarControls.AddControl(w);
  }
  if (event->removed()) {
    // With the pointer cleared, SetChevronShown can create a new chevron when one is needed.
    if (event->child() == FToolbarPopupButton) FToolbarPopupButton = nullptr;
    FToolbarControls.RemoveControl(event->child());
  }
  TRzCustomPanel::childEvent(event);
  if (event->added()) Realign();
}

bool TRzToolbar::event(QEvent* event) {
  const bool result = TRzCustomPanel::event(event);
  switch (event->type()) {
    // A move into a container that sizes its toolbars turns auto-resize off; moving out again does
    // not turn it back on.
    case QEvent::ParentChange: {
      bool autoResize = FAutoResize;
      CheckAutoResize(autoResize);
      if (autoResize != FAutoResize) {
        FAutoResize = autoResize;
        Realign();
      }
      break;
    }
    case QEvent::ShowToParent:
    case QEvent::HideToParent: VisibleChanged(); break;
    case QEvent::LayoutDirectionChange: Realign(); break;
    default: break;
  }
  return result;
}

void TRzToolbar::VisibleChanged() {
  if (OnVisibleChanged) OnVisibleChanged(this);
}

void TRzToolbar::Click() {
  if (OnClick) OnClick(this);
}

// Counts as a click only if the left button is let go inside the bar. On the pop-up's toolbar this
// closes the panel.
void TRzToolbar::mouseReleaseEvent(QMouseEvent* event) {
  TRzCustomPanel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Click();
}

void TRzToolbar::Paint(TCanvas& canvas) {
  // lifetime: freeing the control from inside its own paint is the caller's error by Qt's convention
  TRzCustomPanel::Paint(canvas);
  if (!FBackground.isNull() && FBackground.width() > 0 && FBackground.height() > 0) {
    TRect r = GetClientRect();
    AdjustRectForBorders(r, true);
    const TRect client = GetClientRect();
    const int bw = FBackground.width(), bh = FBackground.height();
    // Rounds up so that a partial tile covers the rest: a client width of 100 with an image 30
    // wide needs 4 columns. The clip keeps the tiles off the borders.
    const int columns = client.Width() / bw + (client.Width() % bw ? 1 : 0);
    const int rows = client.Height() / bh + (client.Height() % bh ? 1 : 0);
    canvas.Prepare();
    canvas.Painter().save();
    canvas.Painter().setClipRect(r.ToQRect());
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < columns; ++col)
        canvas.Painter().drawImage(r.Left + col * bw, r.Top + row * bh, FBackground);
    canvas.Painter().restore();
  }
  if (FToolbarPopupButton && FShowToolbarPopupButton) FToolbarPopupButton->update();
}

// Writes the order, the visibility and the text option under the bar's object name, so bars that
// share a store need different names. A hidden control gets "##" before its name: a hidden Foo at
// index 2 is stored as Control2=##Foo.
void TRzToolbar::SaveLayout() {
  if (!FRegIniFile) throw ENoRegIniFile(TControlMessage::NoRegIniFile);
  const QString section = objectName();
  FRegIniFile->WriteInteger(section, QStringLiteral("TextOptions"), FTextOptions);
  FRegIniFile->WriteInteger(section, QStringLiteral("Count"), FToolbarControls.Count());
  for (int i = 0; i < FToolbarControls.Count(); ++i) {
    const TRzToolbarControl& item = FToolbarControls.Items(i);
    const bool hidden = item.Control && item.Control->isHidden();
    FRegIniFile->WriteString(section, QStringLiteral("Control%1").arg(i),
                             (hidden ? QStringLiteral("##") : QString()) + item.Name());
  }
}

// Order and visibility are applied only if the stored count equals the present one. The text
// option is restored in either case.
void TRzToolbar::RestoreLayout() {
  if (!FRegIniFile) throw ENoRegIniFile(TControlMessage::NoRegIniFile);
  const QString section = objectName();
  const int count = FRegIniFile->ReadInteger(section, QStringLiteral("Count"), 0);
  if (count > 0 && count == FToolbarControls.Count()) {
    for (int i = 0; i < count; ++i) {
      QString name = FRegIniFile->ReadString(section, QStringLiteral("Control%1").arg(i), QString());
      if (name.isEmpty()) continue;
      const bool hidden = name.startsWith(QStringLiteral("##"));
      if (hidden) name.remove(0, 2);
      // A name no control has (an edited or stale store) is passed over, so the rest still applies.
      const int index = FToolbarControls.IndexOfName(name);
      if (index < 0) continue;
      // Fills the places from the front. For A, B, C and a stored C, A, B, the first step moves
      // index 2 to 0, and the others are then in place.
      FToolbarControls.Move(index, i);
      if (QWidget* c = FToolbarControls.Items(i).Control) c->setVisible(!hidden);
    }
    Realign();
  }
  // A missing entry reads as -1, fails the range check and leaves the option as it is.
  const int options = FRegIniFile->ReadInteger(section, QStringLiteral("TextOptions"), -1);
  if (options >= ttoNoTextLabels && options <= ttoCustom) SetTextOptions(TRzToolbarTextOptions(options));
}

// Does nothing until a dialog has been set.
void TRzToolbar::Customize(bool showTextOptions) {
  if (CustomizeDialogHook()) CustomizeDialogHook()(*this, showTextOptions);
}

void TRzToolbar::SetCustomizeDialog(TCustomizeDialog dialog) { CustomizeDialogHook() = std::move(dialog); }

// Qt does not erase the background of an opaque widget, so paintEvent has to cover the whole
// rectangle, which DrawBackground does with frame and filling.
TRzToolbarPopupButton::TRzToolbarPopupButton(TRzToolbar* toolbar) : QWidget(toolbar), FToolbar(toolbar) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRzToolbarPopupButton::SetFrameColor(TColor value) {
  if (FFrameColor == value) return;
  FFrameColor = value;
  update();
}

void TRzToolbarPopupButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  const TRect r{0, 0, width(), height()};
  DrawBackground(canvas, r, FDown);
  DrawArrow(canvas, r);
}

void TRzToolbarPopupButton::DrawBackground(TCanvas& canvas, const TRect& rect, bool down) {
  const TRect inner = DrawBox(canvas, rect, FFrameColor);
  if (FToolbar->VisualStyle() == vsGradient) {
    TColor start, stop;
    FToolbar->GetGradientColors(start, stop);
    // Swapping the ends of the gradient gives the pressed look; the plain style uses a darker fill
    // instead.
    if (down) std::swap(start, stop);
    FillGradientRect(canvas, inner, FToolbar->GradientDirection(), start, stop, 1);
  } else {
    canvas.FillRect(inner.ToQRect(), down ? DarkenColor(FToolbar->Color(), 20) : FToolbar->Color());
  }
}

// Draws a triangle pointing down, its rows 7, 5, 3 and 1 pixels wide, with a line above it after a
// gap of one pixel. At a height of 32 the tip is at 28, or at 29 while pressed.
void TRzToolbarPopupButton::DrawArrow(TCanvas& canvas, const TRect& rect) {
  const int x = rect.Left + rect.Width() / 2;
  const int apex = rect.Bottom - (FDown ? 3 : 4);
  for (int row = 0; row < 4; ++row) canvas.FillRect(QRect(x - row, apex - row, 2 * row + 1, 1), clBlack);
  canvas.FillRect(QRect(x - 3, apex - 5, 7, 1), clBlack);
}

void TRzToolbarPopupButton::mousePressEvent(QMouseEvent*) {
  FPressed = true;
  FDown = true;
  update();
}

// FPressed lasts as long as the mouse is held; FDown also needs the pointer inside, so dragging
// out lifts the button and coming back presses it again.
void TRzToolbarPopupButton::mouseMoveEvent(QMouseEvent* event) {
  if (!FPressed) return;
  const bool down = rect().contains(event->position().toPoint());
  if (down == FDown) return;
  FDown = down;
  update();
}

// The flags are reset before ShowPopup because this button may be gone when it returns; nothing
// may touch members after that call.
void TRzToolbarPopupButton::mouseReleaseEvent(QMouseEvent*) {
  FPressed = false;
  if (!FDown) return;
  FDown = false;
  update();
  ShowPopup();
}

void TRzToolbarPopupButton::ShowPopup() {
  QWidget* form = window();
  if (!form || form == this) return;
  // The panel lives on the heap: a handler run while it shows may free the form, and this button with it.
  const QPointer<TRzToolbarPopupButton> alive(this);
  const QPointer<TRzPopupPanel> panel(new TRzPopupPanel(form));
  // Deletes the panel on every way out, and does nothing if the form has already taken it along.
  // The struct refers to the guarded pointer, so it must be declared after it.
  struct Free {
    const QPointer<TRzPopupPanel>& Panel;
    ~Free() { delete Panel.data(); }
  } freePanel{panel};
  auto* popupToolbar = new TRzToolbar(panel);
  popupToolbar->SetAlign(alNone);
  popupToolbar->SetBorderOuter(fsFlat);
  popupToolbar->SetBorderSides(sdAllSides);
  // Room for three buttons in a row: a button width of 25 gives 83.
  popupToolbar->SetWidth(3 * FToolbar->ButtonWidth() + 8);
  popupToolbar->SetBackground(FToolbar->Background());
  popupToolbar->setLayoutDirection(FToolbar->layoutDirection());
  popupToolbar->SetButtonHeight(FToolbar->ButtonHeight());
  popupToolbar->SetButtonLayout(FToolbar->ButtonLayout());
  popupToolbar->SetButtonWidth(FToolbar->ButtonWidth());
  popupToolbar->SetColor(FToolbar->VisualStyle() == vsGradient ? clWindow : FToolbar->Color());
  popupToolbar->SetGradientColorStart(FToolbar->GradientColorStart());
  popupToolbar->SetGradientColorStop(FToolbar->GradientColorStop());
  popupToolbar->SetGradientColorStyle(FToolbar->GradientColorStyle());
  popupToolbar->SetGradientDirection(FToolbar->GradientDirection());
  popupToolbar->SetImages(FToolbar->Images());
  popupToolbar->SetRowHeight(FToolbar->RowHeight());
  popupToolbar->SetShowButtonCaptions(FToolbar->ShowButtonCaptions());
  // Follows the button setters, since each of them turns the option into ttoCustom when it changes
  // a value.
  popupToolbar->SetTextOptions(FToolbar->TextOptions());
  popupToolbar->SetVisualStyle(FToolbar->VisualStyle());
  TRzToolbarControlList& list = FToolbar->ToolbarControls();
  for (int i = 0; i < list.Count(); ++i) {
    auto* button = qobject_cast<TRzToolButton*>(list.Items(i).Control);
    // Only shown tool buttons running past the end margin are mirrored. With a bar width of 200
    // and a margin of 4, one ending at 196 is left out and one ending at 197 is taken.
    if (!button || button->isHidden() || FToolbar->ControlEnd(button) <= FToolbar->width() - FToolbar->Margin())
      continue;
    auto* mirror = new TRzPopupToolButton(popupToolbar);
    mirror->Assign(button);
    mirror->SetToolbarPopupButton(this);
    mirror->OnClick = button->OnClick;
  }
  panel->setFont(font());
  popupToolbar->PositionControls();
  // Reached from a click on the toolbar itself and from a mirror's Click; both close the panel.
  // The guarded pointer is captured by value, so the handler does not depend on this function's
  // locals.
  popupToolbar->OnClick = [panel](QObject*) {
    if (panel) panel->Close();
  };
  // Reset before showing, or closing the panel without a choice would click the button chosen last
  // time.
  FSelectedButton = nullptr;
  panel->Popup(this);
  // The guard is tested first, as FSelectedButton is a member of a button that may have been freed
  // meanwhile.
  if (alive && FSelectedButton) FSelectedButton->Click();
}

TRzPopupToolButton::TRzPopupToolButton(TRzToolbar* popupToolbar) : TRzToolButton(popupToolbar), FToolbar(popupToolbar) {}

// Copies the look and state of the real button and remembers it in FMappedButton, which Click
// reports to the chevron. A null source changes nothing.
void TRzPopupToolButton::Assign(TRzToolButton* source) {
  if (!source) return;
  FMappedButton = source;
  SetAlignment(source->Alignment());
  SetAllowAllUp(source->AllowAllUp());
  setLayoutDirection(source->layoutDirection());
  SetCaption(source->Caption());
  SetColor(source->Color());
  SetDisabledIndex(source->DisabledIndex());
  SetGroupIndex(source->GroupIndex());
  SetDown(source->Down());
  SetDownIndex(source->DownIndex());
  SetDropDownMenu(source->DropDownMenu());
  setEnabled(source->isEnabled());
  SetFlat(source->Flat());
  setFont(source->font());
  SetGradientColorStyle(source->GradientColorStyle());
  resize(width(), source->height());
  setToolTip(source->toolTip());
  SetHotIndex(source->HotIndex());
  SetImageIndex(source->ImageIndex());
  SetImages(source->Images());
  SetLayout(source->Layout());
  SetSelectionColorStart(source->SelectionColorStart());
  SetSelectionColorStop(source->SelectionColorStop());
  SetSelectionFrameColor(source->SelectionFrameColor());
  SetShowCaption(source->ShowCaption());
  SetToolStyle(source->ToolStyle());
  SetTransparent(source->Transparent());
  SetVisualStyle(source->VisualStyle());
  resize(source->width(), height());
  // The flags last: setting the look above cleared them.
  SetUseToolbarButtonLayout(source->UseToolbarButtonLayout());
  SetUseToolbarShowCaption(source->UseToolbarShowCaption());
  SetUseToolbarVisualStyle(source->UseToolbarVisualStyle());
  SetUseToolbarButtonSize(source->UseToolbarButtonSize());
  setVisible(!source->isHidden());
}

// The choice is recorded before the toolbar's click closes the panel, because ShowPopup reads it
// as soon as the panel is done. The real button is clicked there, not here.
void TRzPopupToolButton::Click() {
  if (FToolbarPopupButton) FToolbarPopupButton->SetSelectedButton(FMappedButton);
  FToolbar->Click();
}

}  // namespace tavrino::rz
