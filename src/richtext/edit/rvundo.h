#pragma once
#include <QString>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "richtext/base/rvtypes.h"

namespace tavrino::rv {

class TCustomRVData;
class TCustomRVFormattedData;
class TCustomRVItemInfo;
class TDaruZadeRVData;
class TRVUndoList;

// The kind of an undo group, shown to the user as the undo caption.
enum TRVUndoType : uint8_t {
  rvutNone,
  rvutDelete,
  rvutInsert,
  rvutPara,
  rvutMiscTyping,
  rvutInsertPageBreak,
  rvutRemovePageBreak,
  rvutTyping,
  rvutTag,
  rvutStyleNo,
  rvutAddCheckpoint,
  rvutRemoveCheckpoint,
  rvutModifyCheckpoint,
  rvutModifyItem,
  rvutList,
  rvutCustom,
};

// The kind of a record; the lists themselves look only for rvuTyping.
enum TRVUndoAction : uint8_t {
  rvuMisc,
  rvuDeleteItem,
  rvuDeleteItems,
  rvuDeleteSubstring,
  rvuInsertItem,
  rvuInsertItems,
  rvuInsertSubstring,
  rvuNewLine,
  rvuBR,
  rvuPara,
  rvuPageBreak,
  rvuTyping,
  rvuTag,
  rvuStyleNo,
  rvuCheckpoint,
  rvuModifyItem,
  rvuChangeText,
  rvuChangeVAlign,
  rvuChangeListMarker,
};

// One recorded change. Performing it (Undo) calls the editor's primitive with the stored old values, which
// records the inverse into whichever list the editor is recording into.
class TRVUndoInfo {
 public:
  TRVUndoInfo() = default;
  TRVUndoInfo(const TRVUndoInfo&) = delete;
  TRVUndoInfo& operator=(const TRVUndoInfo&) = delete;
  virtual ~TRVUndoInfo() = default;

  TRVUndoAction Action = rvuMisc;
  TRVUndoList* FUndoList = nullptr;

  virtual bool RequiresFullReformat1(TCustomRVFormattedData*) { return false; }
  virtual bool RequiresFullReformat2(TCustomRVFormattedData*) { return false; }
  virtual bool RequiresFormat() { return true; }
  virtual bool RequiresSuperFormat() { return false; }
  virtual bool RequiresRepagination(TCustomRVFormattedData*) { return false; }
  virtual bool RequiresFormattedDocBefore() { return false; }
  virtual bool ChangesStyles() { return false; }
  virtual void Undo(TDaruZadeRVData*) {}
  // The item range the record touches; False when it touches none.
  virtual bool SetItemsRange(int& /*startItem*/, int& /*endItem*/, TCustomRVData*) { return false; }
  // Items that performing the record adds (negative: removes).
  virtual int ItemsAdded() { return 0; }

  TCustomRVFormattedData* GetUndoListOwnerRVData() const;
};

// A record frees its items in its destructor, which tells the application's handlers and must not raise: the
// first error a handler raises there waits in the outermost of these scopes and is raised when it closes
// (Rethrow), after every record is freed. Without a scope (the editor going away) it is not heard.
// A scope that holds handlers (an undo or redo step being performed) also keeps the item and control handlers'
// errors waiting, so that the step is carried out whole: its records hand their items over as they go.
class TRVUndoFreeErrors {
 public:
  explicit TRVUndoFreeErrors(bool holdHandlers = false);
  TRVUndoFreeErrors(const TRVUndoFreeErrors&) = delete;
  TRVUndoFreeErrors& operator=(const TRVUndoFreeErrors&) = delete;
  ~TRVUndoFreeErrors();
  // Raises the error noted, in the outermost scope only.
  void Rethrow();
  static void Note(std::exception_ptr error);
  // Whether a handler's error is to wait in a scope rather than end the work that told the handler.
  static bool HoldsHandlers();

 private:
  TRVUndoFreeErrors* FOuter;
  std::exception_ptr FError;
  bool FHoldHandlers;
};

// One user-visible step: the records one operation wrote, in recording order.
class TRVUndoInfos {
 public:
  QString Caption;
  TRVUndoType UndoType = rvutNone;
  int CaretItemNo = 0;
  int CaretOffs = 0;

  int Count() const { return int(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  TRVUndoInfo* operator[](int index) const { return FItems[size_t(index)].get(); }
  TRVUndoInfo* First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
  void Add(std::unique_ptr<TRVUndoInfo> info) { FItems.push_back(std::move(info)); }
  void DeleteLast() { FItems.pop_back(); }
  // Moves the records from index on to the end of another group, in order.
  void MoveTail(int index, TRVUndoInfos& to) {
    for (size_t i = size_t(index); i < FItems.size(); ++i) to.FItems.push_back(std::move(FItems[i]));
    FItems.resize(size_t(index));
  }

  // Undo records into the redo list and Redo into the undo list; both then perform the records.
  void Undo(TDaruZadeRVData* rvData, bool reformat);
  void Redo(TDaruZadeRVData* rvData, bool reformat);
  void PerformUndo(TDaruZadeRVData* rvData, bool reformat);
  // A typing group or a composite record is consumed one step at a time.
  bool CanDelete() const;
  void ChangeUndoList(TRVUndoList* undoList);

 private:
  std::vector<std::unique_ptr<TRVUndoInfo>> FItems;
};

// The groups of one list, oldest first. Limit -1: no limit; 0: nothing is recorded.
class TRVUndoList {
 public:
  explicit TRVUndoList(TCustomRVFormattedData* rvData) : FRVData(rvData) {}
  TRVUndoList(const TRVUndoList&) = delete;
  TRVUndoList& operator=(const TRVUndoList&) = delete;
  virtual ~TRVUndoList() = default;

  TCustomRVFormattedData* FRVData;
  int Limit = -1;
  int GroupModeCount = 0;
  // While above 0 the list records also with Limit 0 (an operation that may have to be taken back runs).
  int HeldRecording = 0;
  bool Records() const { return Limit != 0 || HeldRecording > 0; }

  int Count() const { return int(FGroups.size()); }
  bool Empty() const { return FGroups.empty(); }
  TRVUndoInfos* operator[](int index) const { return FGroups[size_t(index)].get(); }
  TRVUndoInfos* Last() const { return FGroups.empty() ? nullptr : FGroups.back().get(); }
  // Both may raise the error of a handler told that a freed record's item goes (TRVUndoFreeErrors).
  void Clear();
  void Delete(int index);

  // False only when the list does not record: the caller then records nothing.
  bool BeginItem(TRVUndoType undoType, const QString& caption, int caretItemNo, int caretOffs);
  void EndItem();
  void PopIfEmpty();
  // Appends to the last group, which owns the record from then on. On an error the record stays the caller's.
  TRVUndoInfo* AddInfo(std::unique_ptr<TRVUndoInfo>&& info);
  template <class T>
  T* Add(std::unique_ptr<T> info) {
    T* raw = info.get();
    std::unique_ptr<TRVUndoInfo> base = std::move(info);
    AddInfo(std::move(base));
    return raw;
  }
  // As AddInfo, but a record that cannot be added is freed.
  TRVUndoInfo* AddInfoIfPossible(std::unique_ptr<TRVUndoInfo> info);
  void AddInfos(std::unique_ptr<TRVUndoInfos> infos);
  // Takes a group out of the list; the caller owns it.
  std::unique_ptr<TRVUndoInfos> Extract(int index);
  void AddTyping(int caretItemNo, int caretOffs, bool unicode);
  void AddUntyping(const TRVRawByteString& c, int caretItemNo, int caretOffs);
  void Undo(TDaruZadeRVData* rvData);
  void Redo(TDaruZadeRVData* rvData);
  TRVUndoType CurrentUndoType() const { return FGroups.empty() ? rvutNone : FGroups.back()->UndoType; }
  QString CurrentUndoCaption() const { return FGroups.empty() ? QString() : FGroups.back()->Caption; }
  void LockRFR() { ++FReformatLock; }
  void UnlockRFR() { --FReformatLock; }
  void SetUndoGroupMode(bool groupUndo) { GroupModeCount += groupUndo ? 1 : -1; }
  void RemoveLastIfDone();

 private:
  bool LastIsLoneTyping() const;
  void Perform(TDaruZadeRVData* rvData, bool redo);
  int FReformatLock = 0;
  std::vector<std::unique_ptr<TRVUndoInfos>> FGroups;
};

class TRVRedoList : public TRVUndoList {
 public:
  using TRVUndoList::TRVUndoList;
};

// The width rule: the item's minimum width changed and the document must grow, or the item set its width.
bool WidthChangeRequiresFullReformat(int itemNo, int oldWidth, TCustomRVFormattedData* rvData);
// Frees an item that a record still owns, telling the document first.
void FreeUndoItem(TCustomRVItemInfo* item, TCustomRVData* rvData);

}  // namespace tavrino::rv
