#pragma once
#include <QIODevice>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/colors.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtypes.h"

namespace tavrino::rv {

// A list that owns its objects: Delete and Clear free them, DeleteAsPointer hands one back.
template <class T>
class TRVList {
 public:
  TRVList() = default;
  TRVList(const TRVList&) = delete;
  TRVList& operator=(const TRVList&) = delete;
  virtual ~TRVList() { TRVList::Clear(); }

  int Count() const { return static_cast<int>(FItems.size()); }
  T* operator[](int index) const { return FItems[Checked(index)].get(); }
  T* Items(int index) const { return (*this)[index]; }

  int Add(std::unique_ptr<T> item) {
    FItems.push_back(std::move(item));
    return Count() - 1;
  }
  void Insert(int index, std::unique_ptr<T> item) {
    if (index != Count()) Checked(index);
    FItems.insert(FItems.begin() + index, std::move(item));
  }
  int IndexOf(const T* item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i].get() == item) return static_cast<int>(i);
    return -1;
  }

  // Frees the objects in index order, then empties the list.
  virtual void Clear() {
    for (auto& item : FItems) item.reset();
    FItems.clear();
  }
  void Delete(int index) { FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Checked(index))); }
  // Removes the entry; the caller takes the object.
  std::unique_ptr<T> DeleteAsPointer(int index) {
    std::unique_ptr<T> item = std::move(FItems[Checked(index)]);
    FItems.erase(FItems.begin() + index);
    return item;
  }
  void SortPointers() {
    std::sort(FItems.begin(), FItems.end(),
              [](const auto& a, const auto& b) { return std::less<const T*>()(a.get(), b.get()); });
  }
  // Binary search in a list sorted by compare(item, findThis); any one of equal items may be returned.
  template <class Key>
  int Find(const Key& findThis, const std::function<int(const T*, const Key&)>& compare) const {
    int lo = 0, hi = Count() - 1;
    while (hi >= lo) {
      int mid = (lo + hi) / 2;
      int c = compare(FItems[static_cast<size_t>(mid)].get(), findThis);
      if (c < 0)
        lo = mid + 1;
      else if (c > 0)
        hi = mid - 1;
      else
        return mid;
    }
    return -1;
  }

 private:
  size_t Checked(int index) const {
    if (index < 0 || index >= Count()) throw EDaruZadeError(TRVError::ItemIndexOutOfBounds);
    return static_cast<size_t>(index);
  }
  std::vector<std::unique_ptr<T>> FItems;
};

class TRVIntegerList {
 public:
  TRVIntegerList() = default;
  static TRVIntegerList CreateEx(int count, int32_t value);
  static TRVIntegerList CreateCopy(const TRVIntegerList& source);
  virtual ~TRVIntegerList() = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  int32_t operator[](int index) const { return FItems[Checked(index)]; }
  int32_t& operator[](int index) { return FItems[Checked(index)]; }
  int32_t Items(int index) const { return (*this)[index]; }
  void SetItem(int index, int32_t value) { (*this)[index] = value; }
  const std::vector<int32_t>& Values() const { return FItems; }

  int Add(int32_t value);
  void Insert(int index, int32_t value);
  void Delete(int index);
  void Clear() { FItems.clear(); }
  int IndexOf(int32_t value) const;
  int AddUnique(int32_t value);
  void Assign(const TRVIntegerList& source);
  bool IsIdentityMap() const;
  void FillReverseMap(TRVIntegerList& map) const;
  void InitWith(int32_t value, int count);
  void Fill(int32_t value);
  void Sort();
  bool AreAllEqualTo(int32_t value) const;

  bool operator==(const TRVIntegerList& other) const { return FItems == other.FItems; }

 protected:
  size_t Checked(int index) const {
    if (index < 0 || index >= Count()) throw EDaruZadeError(TRVError::ItemIndexOutOfBounds);
    return static_cast<size_t>(index);
  }
  std::vector<int32_t> FItems;
};

// Colours without duplicates and without clNone.
class TRVColorList : public TRVIntegerList {
 public:
  void AddUnique(TColor value);
};

// A growable memory stream whose block callers may read and write in place. Growth goes in steps of
// 256 KiB; Seek does not clamp (reading past the end gives 0 bytes, writing there extends the size).
class TRVMemoryStream {
 public:
  enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

  TRVMemoryStream() = default;
  TRVMemoryStream(const TRVMemoryStream&) = delete;
  TRVMemoryStream& operator=(const TRVMemoryStream&) = delete;
  virtual ~TRVMemoryStream();

  char* Memory() { return FMemory; }
  const char* Memory() const { return FMemory; }
  int32_t Capacity() const { return FCapacity; }
  int32_t Size() const { return FSize; }
  int32_t Position() const { return FPosition; }
  void SetPosition(int32_t position) { FPosition = position; }
  QByteArray Bytes() const { return QByteArray(FMemory, FSize); }

  void Clear();
  void SetSize(int32_t newSize);
  int32_t Write(const void* buffer, int32_t count);
  int32_t Read(void* buffer, int32_t count);
  int32_t Seek(int32_t offset, int origin);
  int32_t Write(const QByteArray& bytes) { return Write(bytes.constData(), static_cast<int32_t>(bytes.size())); }

  void LoadFromStream(QIODevice& stream);
  void LoadFromFile(const QString& fileName);
  void SaveToStream(QIODevice& stream) const;
  void SaveToFile(const QString& fileName) const;

 protected:
  // May round newCapacity; returns the new block (nullptr for 0). Raises EStreamError when out of memory.
  virtual char* Realloc(int32_t& newCapacity);

 private:
  void SetCapacity(int32_t newCapacity);

  int32_t FCapacity = 0;
  char* FMemory = nullptr;
  int32_t FSize = 0;
  int32_t FPosition = 0;
};

// Number and byte-string helpers for the text formats; the decimal separator is always ".".
TRVAnsiString FloatToStrA(double value);
double StrToFloatA(const TRVAnsiString& s);  // EConvertError on bad input
TRVAnsiString IntToStrA(int32_t value);
TRVAnsiString IntToHexA(int32_t value, int digits);
int32_t StrToIntA(const TRVAnsiString& s);  // EConvertError on bad input
int32_t StrToIntDefA(const TRVAnsiString& s, int32_t def);
// 1-based position of subStr in s, 0 when absent; s is searched only up to its first NUL byte.
int PosA(const TRVAnsiString& subStr, const TRVAnsiString& s);

// Users told when an object is destroyed, so that none keeps a dangling reference. A user is registered
// once (registering again replaces its call) and unregisters when it stops using the object.
class TRVFreeNotifier {
 public:
  TRVFreeNotifier() = default;
  TRVFreeNotifier(const TRVFreeNotifier&) = delete;
  TRVFreeNotifier& operator=(const TRVFreeNotifier&) = delete;

  void FreeNotification(const void* user, std::function<void()> onFree);
  void RemoveFreeNotification(const void* user);

 protected:
  ~TRVFreeNotifier() { NotifyFree(); }
  // Tells every user; a derived object calls it first thing in its destructor, while it is still whole.
  void NotifyFree();

 private:
  std::vector<std::pair<const void*, std::function<void()>>> FFreeNotifications;
};

}  // namespace tavrino::rv
