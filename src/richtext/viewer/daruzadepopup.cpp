/*
 * Shows a small popup button beside one item and keeps it there as the document changes. The
 * button is held by the absolute root document and sits on the root control's viewport, even when
 * a nested editor asks for it, so one root has at most one. Showing creates the button if needed,
 * sets its target and raises it. Placement works from the item's laid-out position and destroys
 * the button when the item has none.
 */
#include <QScopeGuard>

#include "richtext/document/rvitem.h"
#include "richtext/layout/rvdrawlines.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvpopup.h"
#include "richtext/viewer/rvrvdata.h"
#include "richtext/viewer/rvscroll.h"

namespace tavrino::rv {

// Created on first use and owned by the control. The returned pointer becomes invalid once
// SetSmartPopupProperties is called with null.
TRVSmartPopupProperties* TCustomDaruZade::SmartPopupProperties() {
  if (!FSmartPopupProperties) FSmartPopupProperties = std::make_unique<TRVSmartPopupProperties>(this);
  return FSmartPopupProperties.get();
}

// Null discards the settings, and the next SmartPopupProperties call starts with a new object. Any
// other value is assigned into the control's own object, so the caller keeps its own.
void TCustomDaruZade::SetSmartPopupProperties(TRVSmartPopupProperties* value) {
  if (!value) {
    FSmartPopupProperties.reset();
    return;
  }
  if (value == FSmartPopupProperties.get()) return;
  SmartPopupProperties()->Assign(*value);
}

bool TCustomDaruZade::SmartPopupVisible() const {
  auto* data = dynamic_cast<TDaruZadeRVData*>(RVData.get());
  return data && data->FSmartPopupButton;
}

void TCustomDaruZade::SetSmartPopupVisible(bool value) {
  // ShowSmartPopup and HideSmartPopup use RVData without a check, so the test has to be made here.
  if (!RVData) return;
  if (value)
    ShowSmartPopup();
  else
    HideSmartPopup();
}

void TCustomDaruZade::ShowSmartPopup() {
  auto* root = dynamic_cast<TDaruZadeRVData*>(RVData->GetAbsoluteRootData());
  if (!root || !root->DaruZade()) return;
  TCustomDaruZade* rootControl = root->DaruZade();
  if (!root->FSmartPopupButton) {
    auto* button = new TRVSmartPopupButton(rootControl->viewport());
    root->FSmartPopupButton = button;
    button->OwnerControl = this;
    button->SetSmartPopupProperties(SmartPopupProperties());
  }
  SetSmartPopupTarget();
  // Read again instead of reusing the pointer from above, because placement can free the button
  // and clear this field.
  if (TRVSmartPopupButton* button = root->FSmartPopupButton) {
    // Qt hides a widget when its parent changes, so show must come after setParent.
    if (button->parentWidget() != rootControl->viewport()) button->setParent(rootControl->viewport());
    button->show();
    button->raise();
  }
}

void TCustomDaruZade::HideSmartPopup() {
  if (auto* root = dynamic_cast<TDaruZadeRVData*>(RVData->GetAbsoluteRootData())) root->FreeSmartPopupButton();
}

// ---------------------------------------------------------------------------------------------------------------
// Placement by the root document

void TDaruZadeRVData::FreeSmartPopupButton() {
  if (FSmartPopupButton) delete FSmartPopupButton.data();
  FSmartPopupButton = nullptr;
}

void TDaruZadeRVData::SetSmartPopupCoords() {
  TRVSmartPopupButton* button = FSmartPopupButton;
  if (!button || !button->RVData || !FDaruZade) return;
  auto* data = dynamic_cast<TCustomRVFormattedData*>(button->RVData->GetRVData());
  if (!data || (data->GetAbsoluteRootData()->State & rvstFormattingPart)) return;
  int last = -1;
  if (button->ItemNo >= 0 && button->ItemNo < data->ItemCount() && data->DrawItems)
    data->Item2LastDrawItem(button->ItemNo, last);
  // An item number out of range or an item without layout leaves last at -1. That test comes first
  // because DrawItems may be null here.
  if (last < 0 || last >= data->DrawItems->Count()) {
    FreeSmartPopupButton();
    return;
  }
  // An item wrapped over three lines gets the button beside its third.
  const TRVDrawLineInfo* d = (*data->DrawItems)[last];
  QRect r(d->Left, d->Top, d->Width, d->Height);
  const int width = button->width(), height = button->height();
  data->ResetSubCoords();
  r = RectInRootDocument(*data, r);
  QPoint p;
  // The button touches the chosen corner from outside. For an item at (100, 50) sized 200 by 20
  // and a 16 by 16 button, bottom right gives (300, 70) and top left gives (84, 34).
  switch (FDaruZade->SmartPopupProperties()->Position()) {
    case rvsppTopLeft: p = QPoint(r.left() - width, r.top() - height); break;
    case rvsppTopRight: p = QPoint(r.left() + r.width(), r.top() - height); break;
    case rvsppBottomRight: p = QPoint(r.left() + r.width(), r.top() + r.height()); break;
    case rvsppBottomLeft: p = QPoint(r.left() - width, r.top() + r.height()); break;
  }
  const int xLimit = std::max(GetAreaWidth(), GetWidth());
  if (p.x() + button->width() > xLimit) p.setX(xLimit - button->width());
  const int yLimit = std::max(GetAreaHeight() * GetVSmallStep(), GetHeight());
  if (p.y() + button->height() > yLimit) p.setY(yLimit - button->height());
  // Clamping to zero comes last, so a button larger than the area stays at the left or top edge.
  p = QPoint(std::max(p.x(), 0), std::max(p.y(), 0));
  p = FDaruZade->DocumentToClient(p);
  button->move(p.x(), button->y());
  // Only x is set by move; the vertical position is stored in the tag and then applied from it, so
  // this order matters.
  SetControlTag(*button, p.y());
  SetControlTopFromTag(*button);
}

void TDaruZadeRVData::AdjustSpecialControlsCoords(TCustomRVFormattedData* rvData) {
  TRVSmartPopupButton* button = FSmartPopupButton;
  if (!button || !button->RVData || !rvData || button->RVData->GetSourceRVData() != rvData->GetSourceRVData()) return;
  // An open cell holds its items in its editor's document.
  TCustomRVData* data = button->RVData->GetRVData();
  // Inserting or deleting items shifts indexes, so the item pointer decides: if item 4 has become
  // item 5, the loop finds it again. If it is gone, -1 remains and placement frees the button.
  if (button->ItemNo < 0 || button->ItemNo >= data->ItemCount() || data->GetItem(button->ItemNo) != button->Item) {
    button->ItemNo = -1;
    for (int i = 0; i < data->ItemCount(); ++i)
      if (data->GetItem(i) == button->Item) button->ItemNo = i;
  }
  SetSmartPopupCoords();
}

}  // namespace tavrino::rv
