/*
 * Implements the owning tab list and the two colour sets. Adding, deleting, moving or replacing a
 * tab raises the generation counter, while edits to a tab's own fields do not. Colour setters
 * share one helper that stores the value and then has the owning control invalidate its tabs.
 */
#include "controls/composite/tabdata.h"

#include "controls/composite/tabcontrol.h"

namespace tavrino::rz {

void TRzTabData::Assign(const TRzTabData& source) {
  Caption = source.Caption;
  DisabledIndex = source.DisabledIndex;
  ImageIndex = source.ImageIndex;
  Color = source.Color;
  Enabled = source.Enabled;
  Visible = source.Visible;
  Hint = source.Hint;
}

TRzTabData* TRzTabDataList::Add() { return Insert(Count()); }

TRzTabData* TRzTabDataList::Add(const QString& caption) {
  TRzTabData* tab = Add();
  tab->Caption = caption;
  return tab;
}

TRzTabData* TRzTabDataList::Insert(int index) {
  // Out-of-range positions are pulled in: with 3 tabs, -5 inserts at 0 and 99 appends at 3.
  index = std::clamp(index, 0, Count());
  Items.insert(Items.begin() + index, std::make_unique<TRzTabData>());
  ++FGeneration;
  return Items[size_t(index)].get();
}

// Frees the tab, so pointers to it dangle afterwards; the index must be valid, as nothing checks
// it.
void TRzTabDataList::Delete(int index) {
  Items.erase(Items.begin() + index);
  ++FGeneration;
}

int TRzTabDataList::Remove(TRzTabData* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void TRzTabDataList::Clear() {
  Items.clear();
  ++FGeneration;
}

void TRzTabDataList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  // Ownership is taken out first, so the erase drops an empty slot and not the tab. The new index
  // counts in the shortened list: moving 0 to 2 in A B C D gives B C A D.
  std::unique_ptr<TRzTabData> item = std::move(Items[size_t(curIndex)]);
  Items.erase(Items.begin() + curIndex);
  Items.insert(Items.begin() + newIndex, std::move(item));
  ++FGeneration;
}

void TRzTabDataList::Replace(int index, std::unique_ptr<TRzTabData> item) {
  // The former tab is freed here, and the generation rises although the count stays the same.
  Items[size_t(index)] = std::move(item);
  ++FGeneration;
}

int TRzTabDataList::IndexOf(const TRzTabData* item) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].get() == item) return int(i);
  return -1;
}

void TRzTabDataList::Assign(const TRzTabDataList& source) {
  // Without this test, Clear would empty the source before it is copied.
  if (&source == this) return;
  Clear();
  for (int i = 0; i < source.Count(); ++i) Add()->Assign(*source.Item(i));
}

namespace {

void SetTabColor(TColor& field, TColor value, TRzCustomTabControl* owner) {
  if (field == value) return;
  field = value;
  // Without an owner the colour is just stored.
  if (owner) owner->InvalidateTabs();
}

}  // namespace

void TRzTabColors::SetHighlightBar(TColor value) { SetTabColor(FHighlightBar, value, FTabControl); }
void TRzTabColors::SetShadow(TColor value) { SetTabColor(FShadow, value, FTabControl); }
void TRzTabColors::SetUnselected(TColor value) { SetTabColor(FUnselected, value, FTabControl); }

void TRzTabColors::Assign(const TRzTabColors& source) {
  // Going through the setters means that only colours that differ invalidate the tabs.
  SetHighlightBar(source.FHighlightBar);
  SetShadow(source.FShadow);
  SetUnselected(source.FUnselected);
}

void TRzTextColors::SetDisabled(TColor value) { SetTabColor(FDisabled, value, FTabControl); }
void TRzTextColors::SetSelected(TColor value) { SetTabColor(FSelected, value, FTabControl); }
void TRzTextColors::SetUnselected(TColor value) { SetTabColor(FUnselected, value, FTabControl); }

void TRzTextColors::Assign(const TRzTextColors& source) {
  SetDisabled(source.FDisabled);
  SetSelected(source.FSelected);
  SetUnselected(source.FUnselected);
}

}  // namespace tavrino::rz
