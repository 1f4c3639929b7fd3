#include "controls/widgets/imagecombobox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdlib>

#include "controls/base/controlfont.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

// An item filled in while it is painted is often set to what it has already: only a change repaints.
void TRzImageComboBoxItem::SetIndentLevel(int value) {
  if (FIndentLevel == value) return;
  FIndentLevel = value;
  FOwner->update();
}
void TRzImageComboBoxItem::SetImageIndex(int value) {
  if (FImageIndex == value) return;
  FImageIndex = value;
  FOwner->update();
}
void TRzImageComboBoxItem::SetOverlayIndex(int value) {
  if (FOverlayIndex == value) return;
  FOverlayIndex = value;
  FOwner->update();
}
void TRzImageComboBoxItem::SetCaption(const QString& value) {
  if (FCaption == value) return;
  FCaption = value;
  FOwner->update();
}

TRzCustomImageComboBox::TRzCustomImageComboBox(QWidget* parent) : TRzCustomComboBox(parent) {
  FShowFocus = false;
  SetStyle(csOwnerDrawFixed);
  AdjustItemHeight();
}

TRzCustomImageComboBox::~TRzCustomImageComboBox() {
  // An image list freed with the box (its child) must not call back into it.
  disconnect(FImagesLink);
  disconnect(FImagesGone);
  // The entries still listed are deleted with the control, each told of as Delete tells of it, so that
  // what a handler keeps for an item (its Data) is let go of too.
  for (int i = count() - 1; i >= 0; --i)
    if (TRzImageComboBoxItem* item = GetImageItem(i)) {
      // lifetime: the box is being destroyed already; freeing it again from the handler is the caller's error
      if (OnDeleteItem) OnDeleteItem(this, item);
      setItemData(i, QVariant());  // the entry no longer carries the item, which is freed below
    }
  FItems.clear();
}

TRzImageComboBoxItem* TRzCustomImageComboBox::AddItem(const QString& caption, int imageIndex, int indentLevel) {
  auto owned = std::make_unique<TRzImageComboBoxItem>(this);
  TRzImageComboBoxItem* item = owned.get();
  item->FCaption = caption;
  item->FImageIndex = imageIndex;
  item->FIndentLevel = indentLevel;
  FItems.push_back(std::move(owned));
  item->FIndex = AddObject(caption, reinterpret_cast<quintptr>(item));
  return item;
}

TRzImageComboBoxItem* TRzCustomImageComboBox::GetImageItem(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  auto* item = reinterpret_cast<TRzImageComboBoxItem*>(Object(index));
  // Only items of this control count: anything else an entry carries is no item.
  const bool own = std::any_of(FItems.begin(), FItems.end(), [item](const auto& p) { return p.get() == item; });
  return own ? item : nullptr;
}

void TRzCustomImageComboBox::ItemsBeginUpdate() { setUpdatesEnabled(false); }

void TRzCustomImageComboBox::ItemsEndUpdate() {
  setUpdatesEnabled(true);
  update();
}

void TRzCustomImageComboBox::Delete(int index) {
  // Also when the deletion handler raises: a later deletion that must keep its item would free it.
  const QScopedValueRollback<bool> freeing(FFreeObjOnDelete, true);
  TRzCustomComboBox::Delete(index);
}

void TRzCustomImageComboBox::ClearItems() {
  ItemsBeginUpdate();
  // A deletion handler that raises must not leave the box without paints.
  const auto end = qScopeGuard([this] { ItemsEndUpdate(); });
  for (int i = count() - 1; i >= 0; --i) Delete(i);
}

void TRzCustomImageComboBox::DeleteItem(quintptr obj) {
  auto* item = reinterpret_cast<TRzImageComboBoxItem*>(obj);
  const auto it = std::find_if(FItems.begin(), FItems.end(), [item](const auto& p) { return p.get() == item; });
  if (it == FItems.end()) return;
  const QPointer<TRzCustomImageComboBox> alive(this);
  if (OnDeleteItem) OnDeleteItem(this, item);
  if (!alive || !FFreeObjOnDelete) return;
  // The handler may have taken items out: the one told of is looked up again.
  const auto now = std::find_if(FItems.begin(), FItems.end(), [item](const auto& p) { return p.get() == item; });
  if (now != FItems.end()) FItems.erase(now);
}

int TRzCustomImageComboBox::IndexOf(const QString& s) const {
  for (int i = 0; i < count(); ++i) {
    const TRzImageComboBoxItem* item = GetImageItem(i);
    const QString caption = item ? item->Caption() : QString();
    if (QString::localeAwareCompare(caption.toUpper(), s.toUpper()) == 0) return i;
  }
  return -1;
}

int TRzCustomImageComboBox::IndexOfItem(const TRzImageComboBoxItem* item) const {
  for (int i = 0; i < count(); ++i)
    if (GetImageItem(i) == item) return i;
  return -1;
}

int TRzCustomImageComboBox::IndexOfData(const void* data) const {
  for (int i = 0; i < count(); ++i)
    if (const TRzImageComboBoxItem* item = GetImageItem(i); item && item->Data == data) return i;
  return -1;
}

void TRzCustomImageComboBox::SetImages(TCustomImageList* value) {
  disconnect(FImagesLink);
  disconnect(FImagesGone);
  FImages = value;
  if (value) {
    // The items are as tall as the images: they follow a changed or freed list.
    const auto follow = [this] {
      AdjustItemHeight();
      update();
    };
    FImagesLink = connect(value, &TCustomImageList::Change, this, follow);
    FImagesGone = connect(value, &QObject::destroyed, this, follow);
  }
  update();
  AdjustItemHeight();
}

void TRzCustomImageComboBox::SetItemIndent(int value) {
  if (FItemIndent == value) return;
  FItemIndent = value;
  update();
}

void TRzCustomImageComboBox::SetAutoSizeHeight(bool value) {
  if (FAutoSizeHeight == value) return;
  FAutoSizeHeight = value;
  AdjustItemHeight();
}

void TRzCustomImageComboBox::DoGetItemData(TRzImageComboBoxItem* item) {
  if (OnGetItemData) OnGetItemData(this, item);
}

void TRzCustomImageComboBox::AdjustItemHeight() {
  if (!FAutoSizeHeight) return;
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(this);
  TTextMetric tm;
  canvas->GetTextMetrics(tm);
  int height = std::abs(tm.tmHeight) + 4;
  if (FImages) height = std::max(height, FImages->Height());
  SetItemHeight(height);
}

void TRzCustomImageComboBox::changeEvent(QEvent* event) {
  TRzCustomComboBox::changeEvent(event);
  if (event->type() == QEvent::FontChange && !FInSetFont) {
    const QScopedValueRollback<bool> setting(FInSetFont, true);
    AdjustItemHeight();
  }
}

void TRzCustomImageComboBox::keyPressEvent(QKeyEvent* event) {
  // The keypad's Down (NumLock off) comes with the keypad modifier and opens the list as well.
  if (event->key() == Qt::Key_Down && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !DroppedDown()) {
    showPopup();  // refused while read-only
    event->accept();
    return;
  }
  TRzCustomComboBox::keyPressEvent(event);
}

void TRzCustomImageComboBox::DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
  if (OnDrawItem) {
    OnDrawItem(this, canvas, index, rect, state);
    return;
  }
  TRzImageComboBoxItem* item = GetImageItem(index);
  if (!item) return;
  // lifetime: freeing the box from inside its own paint is the caller's error by Qt's convention
  DoGetItemData(item);
  const int level = (state & odComboBoxEdit) ? 0 : item->IndentLevel();
  canvas.FillRect(rect.ToQRect(), Color());
  if (FImages) {
    const int x = FItemIndent * level + rect.Left + 2;
    const int y = (rect.Top + rect.Bottom - FImages->Height()) / 2;
    // The list may be shared: it takes the box's colour for this item only, without telling its users.
    const QSignalBlocker quiet(FImages.data());
    const TColor saved = FImages->BkColor();
    FImages->SetBkColor(ColorToRGB(Color()));
    const auto restore = qScopeGuard([&] { FImages->SetBkColor(saved); });
    if (item->OverlayIndex() >= 0)
      FImages->DrawOverlay(canvas, x, y, item->ImageIndex(), item->OverlayIndex());
    else
      FImages->Draw(canvas, x, y, item->ImageIndex());
  }
  if (state & odSelected) canvas.Brush.Color = clHighlight;
  if (item->Caption().isEmpty()) return;
  const int left = (FImages ? FImages->Width() + 4 : 4) + FItemIndent * level + rect.Left + 1;
  const QRect textRect(QPoint(left, rect.Top), QPoint(left + canvas.TextWidth(item->Caption()) + 3 - 1, rect.Bottom - 2));
  if (!isEnabled()) canvas.Font.Color = clBtnShadow;
  const int saved = canvas.SaveDC();
  canvas.State.Clip = canvas.LogicalToDevice(textRect);
  canvas.FillRect(textRect);
  canvas.TextOut(left + 1, rect.Top + 1, item->Caption());
  canvas.RestoreDC(saved);
}

}  // namespace tavrino::rz
