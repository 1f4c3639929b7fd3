#pragma once
#include <functional>
#include <vector>

#include "controls/base/controlerrors.h"
#include "controls/base/controltypes.h"
#include "platform/base/componentstream.h"

namespace tavrino::rz {

// Failures of the integer and string lists of the controls.
class EListError : public EControlError {
 public:
  using EControlError::EControlError;
};

// A value outside an integer list's range, or new bounds that its values break.
class EOutOfRange : public EListError {
 public:
  using EListError::EListError;
};

// A list of 32-bit integers, optionally sorted, with a duplicate rule and a closed range that is off
// while Min equals Max. Every failure leaves the list as it was.
class TRzIntegerList {
 public:
  TRzIntegerList() = default;
  virtual ~TRzIntegerList() = default;
  TRzIntegerList(const TRzIntegerList&) = delete;
  TRzIntegerList& operator=(const TRzIntegerList&) = delete;

  int Count() const { return static_cast<int>(FList.size()); }
  int Items(int index) const;  // Get
  int operator[](int index) const { return Items(index); }
  const std::vector<int>& Values() const { return FList; }

  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates value) { FDuplicates = value; }
  int Min() const { return FMin; }
  void SetMin(int value);
  int Max() const { return FMax; }
  void SetMax(int value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);

  // A match, or where Value keeps the order (sorted lists only); with dupAccept the first equal value.
  virtual bool Find(int value, int& index) const;
  virtual void Put(int index, int value);
  virtual void Sort();
  virtual int Add(int value);
  virtual void AddIntegers(const TRzIntegerList& list);
  virtual void Clear();
  virtual void Delete(int index);
  virtual void Exchange(int index1, int index2);
  virtual int IndexOf(int value) const;
  virtual void Insert(int index, int value);
  // Stores without the sorted-list and index checks of Insert; dupIgnore skips a value already held.
  virtual void InsertNumber(int index, int value);
  virtual void Move(int curIndex, int newIndex);

  // The values only; the rules of this list apply to them. A refused value leaves the list as it was.
  void Assign(const TRzIntegerList& source);
  bool Equals(const TRzIntegerList& list) const { return FList == list.FList; }

  // The list's share of a form stream: "Min" and "Max" when not 0, then "Integers" when the list holds
  // values. Read back, the bounds are set as they stand and the values are added under this list's rules.
  static const TPropertyTable<TRzIntegerList>& StreamProperties();

 private:
  void CheckRange(int value) const;
  // Raises what adding Values to a list of Start under this list's rules would raise.
  void CheckAdds(const std::vector<int>& start, const std::vector<int>& values) const;
  void CheckIndex(int index) const;
  void QuickSort(int lo, int hi);

  std::vector<int> FList;
  TDuplicates FDuplicates = dupIgnore;
  int FMin = 0;
  int FMax = 0;
  bool FSorted = false;
};

// The tab stops of a tabbed list box: every 32-bit value but the lowest, and the list box is told of
// every Put, Add, Insert and Delete.
class TRzTabStopList : public TRzIntegerList {
 public:
  TRzTabStopList();

  void Put(int index, int value) override;
  int Add(int value) override;
  void Delete(int index) override;
  void Insert(int index, int value) override;

  // The owning list box's UpdateTabStops.
  std::function<void()> OnChanged;

 private:
  void Notify() {
    if (OnChanged) OnChanged();
  }
};

}  // namespace tavrino::rz
