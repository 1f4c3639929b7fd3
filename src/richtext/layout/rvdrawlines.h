#pragma once
#include <memory>
#include <vector>

#include "richtext/base/rvtypes.h"
#include "richtext/document/rvdrawlineinfo.h"

namespace tavrino::rv {

class TRVIntegerList;
class TRVItemList;

// Draw items of justified paragraphs and list markers: the space justification inserts at the left.
class TRVJustifyDrawLineInfo : public TRVDrawLineInfo {
 public:
  using TRVDrawLineInfo::TRVDrawLineInfo;
  int32_t GetSpaceAtLeft() const override { return FSpaceAtLeft; }
  void SetSpaceAtLeft(int32_t value) override { FSpaceAtLeft = value; }

 private:
  int32_t FSpaceAtLeft = 0;
};

// Paragraphs with percent or space-between line spacing other than single: spacing below the line.
class TRVSimpleLineHeightDrawLineInfo : public TRVJustifyDrawLineInfo {
 public:
  using TRVJustifyDrawLineInfo::TRVJustifyDrawLineInfo;
  int32_t GetExtraSpaceBelow() const override { return FExtraSpaceBelow; }
  void SetExtraSpaceBelow(int32_t value) override { FExtraSpaceBelow = value; }

 private:
  int32_t FExtraSpaceBelow = 0;
};

// Paragraphs with at-least or exact line height: spacing above the line too.
class TRVComplexLineHeightDrawLineInfo : public TRVSimpleLineHeightDrawLineInfo {
 public:
  using TRVSimpleLineHeightDrawLineInfo::TRVSimpleLineHeightDrawLineInfo;
  int32_t GetExtraSpaceAbove() const override { return FExtraSpaceAbove; }
  void SetExtraSpaceAbove(int32_t value) override { FExtraSpaceAbove = value; }

 private:
  int32_t FExtraSpaceAbove = 0;
};

enum TRVDItemFloatingType : uint8_t { rvdifLeft, rvdifRight };

// A floating item: the draw item marks its anchor on the line (width 0, height 1); the object stands in
// the float rectangle at the left or right edge.
class TRVFloatingDrawLineInfo : public TRVComplexLineHeightDrawLineInfo {
 public:
  using TRVComplexLineHeightDrawLineInfo::TRVComplexLineHeightDrawLineInfo;
  int32_t FloatLeft = 0;
  int32_t FloatTop = 0;
  int32_t FloatWidth = 0;
  int32_t FloatHeight = 0;
  TRVDItemFloatingType FloatType = rvdifLeft;

  int32_t FloatRight() const { return FloatLeft + FloatWidth; }
  int32_t FloatBottom() const { return FloatTop + FloatHeight; }
  int32_t ObjectHeight() const override { return FloatHeight; }
  int32_t ObjectLeft() const override { return FloatLeft; }
  int32_t ObjectTop() const override { return FloatTop; }
  int32_t ObjectWidth() const override { return FloatWidth; }
};

// The draw items of one document in order; owns them. Partial reformatting frees a run of draw items but
// keeps their slots (MarkForDelete), fills them in place through Insert and removes the rest with
// DeleteMarked.
class TRVDrawLines {
 public:
  TRVDrawLines() = default;
  TRVDrawLines(const TRVDrawLines&) = delete;
  TRVDrawLines& operator=(const TRVDrawLines&) = delete;
  virtual ~TRVDrawLines() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  TRVDrawLineInfo* operator[](int index) const { return FItems[static_cast<size_t>(index)].get(); }
  TRVDrawLineInfo* Items(int index) const { return (*this)[index]; }
  TRVDrawLineInfo* Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

  void Add(std::unique_ptr<TRVDrawLineInfo> item) { FItems.push_back(std::move(item)); }
  // During a marked run only at its first slot (else EAssertionFailed).
  void Insert(int index, std::unique_ptr<TRVDrawLineInfo> item);
  void Delete(int index);
  void Clear();
  void MarkForDelete(int index1, int index2);
  void DeleteMarked();
  int StartDeletedIndex() const { return FStartDeletedIndex; }
  int DeletedCount() const { return FDeletedCount; }

  // The characters a text draw item shows, in its item's encoding; positions are 1-based in the draw item.
  TRVRawByteString GetString(int index, const TRVItemList& items) const;
  TRVRawByteString GetRightString(int index, const TRVItemList& items, int startIndex) const;
  TRVRawByteString GetSubString(int index, const TRVItemList& items, int startIndex, int length) const;

  // The earliest floating draw item before index (not before minIndex) that reaches down to the top of
  // draw item index (or to bottom); the walk back ends at a line start no float reaches into. -1 if none.
  int FindFirstFloatingAboveDrawItem(int index, int minIndex, int bottom, bool useBottom) const;
  void AssignFloatingAboveDrawItem(int dItemNo, TRVIntegerList& resultList) const;
  // Indices of the floating draw items before dItemNo that reach y - 1 or lower, in document order.
  void AssignFloatingCrossingY(int y, int dItemNo, TRVIntegerList& resultList) const;

 private:
  template <class F>
  void ForEachFloatingBefore(int dItemNo, int minIndex, F&& f) const;

  std::vector<std::unique_ptr<TRVDrawLineInfo>> FItems;
  int FStartDeletedIndex = -1;
  int FDeletedCount = 0;
};

// The floating draw items that still reach the line being formatted; does not own them.
class TRVFloatingDrawItems {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TRVFloatingDrawLineInfo* operator[](int index) const { return FItems[static_cast<size_t>(index)]; }
  void Add(TRVFloatingDrawLineInfo* item) { FItems.push_back(item); }
  void Clear() { FItems.clear(); }
  bool Contains(const TRVFloatingDrawLineInfo* item) const;

  void FillFloatingAboveDrawItem(int dItemNo, const TRVDrawLines& source);
  void FillFloatingCrossingY(int y, int dItemNo, const TRVDrawLines& source);
  // Drops (without freeing) the entries ending above y.
  void RemoveNonOverlapping(int y);
  void MarkNonOverlapping(int y, std::vector<int>& marks) const;
  // The lowest float bottom; 0 when empty.
  int GetFloatBottom() const;

  // Narrows a line with top y to the band the floats leave free: leftIndent and lineWidth come in as the
  // proposed absolute left edge and width and go out as the band; y moves below floats until the band
  // holds minWidth (or a clear flag is satisfied). minLeftIndent and maxRightSide are the paragraph's
  // edges. Floats in clearIgnore (anchored on this line) are exempt from the clear flags. Without
  // allowDelete, floats ending above the line are only masked for this call.
  void AdjustLineSize(int minLeftIndent, int minWidth, int maxRightSide, int& y, int& leftIndent, int& lineWidth,
                      bool allowDelete, bool clearLeft, bool clearRight, const TRVFloatingDrawItems* clearIgnore);

 private:
  std::vector<TRVFloatingDrawLineInfo*> FItems;
};

}  // namespace tavrino::rv
