#pragma once
#include <QString>
#include <memory>
#include <vector>

#include "richtext/base/rvclasses.h"
#include "richtext/base/rvtypes.h"

namespace tavrino::rv {

class TCustomRVItemInfo;
class TRVStyle;

// The items of one document in order. The list does not own them: the document frees its items, and a
// printable document shows the list of the document it prints. An entry's text is the item's ItemText.
class TRVItemList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }

  int AddObject(const TRVRawByteString& itemText, TCustomRVItemInfo* item);
  void InsertObject(int index, const TRVRawByteString& itemText, TCustomRVItemInfo* item);
  int IndexOfObject(const TCustomRVItemInfo* item) const;
  void Delete(int index);
  // Removes count entries from index on; the items are the caller's.
  void DeleteRange(int index, int count);
  void Clear() { FItems.clear(); }

  const TRVRawByteString& GetItemText(int index) const;
  void SetItemText(int index, const TRVRawByteString& text);
  // Both raise the component's index error for an index outside the list.
  TCustomRVItemInfo* GetItemObject(int index) const { return FItems[Checked(index)]; }
  // Replaces the entry without freeing the item it held.
  void SetItemObject(int index, TCustomRVItemInfo* item) { FItems[Checked(index)] = item; }
  TCustomRVItemInfo* operator[](int index) const { return GetItemObject(index); }
  TCustomRVItemInfo* Last() const { return FItems.empty() ? nullptr : FItems.back(); }

 private:
  size_t Checked(int index) const;
  std::vector<TCustomRVItemInfo*> FItems;
};

// A named anchor at an item; the document links its checkpoints in item order.
class TRVCPInfo {
 public:
  QString Name;
  TRVCPInfo* Next = nullptr;
  TRVCPInfo* Prev = nullptr;
  bool RaiseEvent = false;
  bool Persistent = false;
  TCustomRVItemInfo* ItemInfo = nullptr;
  int ItemNo = -1;
  TRVTag Tag = int32_t{0};

  // Name, RaiseEvent, Tag and Persistent; the links stay.
  void Assign(const TRVCPInfo& source, bool tagsArePChars);
  std::unique_ptr<TRVCPInfo> CreateCopy(bool tagsArePChars) const;
};

// Working data of the deletion of unused styles: one entry per style, first a used flag, then the shift.
class TRVDeleteUnusedStylesData {
 public:
  TRVDeleteUnusedStylesData(bool aTextStyles, bool aParaStyles, bool aListStyles)
      : FTextStyles(aTextStyles), FParaStyles(aParaStyles), FListStyles(aListStyles) {}

  void Init(TRVStyle& rvStyle);
  void ConvertFlagsToShifts(TRVStyle& rvStyle);

  TRVIntegerList& UsedTextStyles() { return FUsedTextStyles; }
  TRVIntegerList& UsedParaStyles() { return FUsedParaStyles; }
  TRVIntegerList& UsedListStyles() { return FUsedListStyles; }
  bool TextStyles() const { return FTextStyles; }
  bool ParaStyles() const { return FParaStyles; }
  bool ListStyles() const { return FListStyles; }
  bool Initialized() const { return FInitialized; }
  bool ConvertedToShifts() const { return FConvertedToShifts; }

  // A style reference through a shift list: negative stays, beyond the list becomes -1.
  static int RenumberReference(int reference, const TRVIntegerList& list);

 private:
  bool FInitialized = false;
  bool FConvertedToShifts = false;
  TRVIntegerList FUsedTextStyles, FUsedParaStyles, FUsedListStyles;
  bool FTextStyles, FParaStyles, FListStyles;
};

}  // namespace tavrino::rv
