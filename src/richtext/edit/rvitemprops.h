#pragma once
#include <QString>
#include <functional>
#include <type_traits>
#include <vector>

namespace tavrino::rv {

class TCustomRVItemInfo;

// A part of an item (a table's row or cell) whose named properties undo records can set.
class TRVSubObject {
 public:
  virtual ~TRVSubObject() = default;
};

// The integer and string properties that the editor may set by name, class by class. An entry applies to
// an item (or a part) of its class or of a class derived from it; the first entry that fits wins, so a
// derived class registers before its base to override it.
class TRVItemPropertyTable {
 public:
  static TRVItemPropertyTable& Instance();

  template <class T>
  void RegisterInt(const QString& name, std::function<int(const T&)> get, std::function<void(T&, int)> set) {
    FInts.push_back({name, [get](void* o) { return get(*static_cast<T*>(o)); },
                     [set](void* o, int v) { set(*static_cast<T*>(o), v); }, Caster<T>()});
  }
  template <class T>
  void RegisterStr(const QString& name, std::function<QString(const T&)> get,
                   std::function<void(T&, const QString&)> set) {
    FStrs.push_back({name, [get](void* o) { return get(*static_cast<T*>(o)); },
                     [set](void* o, const QString& v) { set(*static_cast<T*>(o), v); }, Caster<T>()});
  }

  // False when the object has no such property.
  bool GetInt(TCustomRVItemInfo* item, TRVSubObject* subObject, const QString& name, int& value) const;
  bool SetInt(TCustomRVItemInfo* item, TRVSubObject* subObject, const QString& name, int value) const;
  bool GetStr(TCustomRVItemInfo* item, TRVSubObject* subObject, const QString& name, QString& value) const;
  bool SetStr(TCustomRVItemInfo* item, TRVSubObject* subObject, const QString& name, const QString& value) const;

 private:
  TRVItemPropertyTable();
  // The object of the entry's class, or null when the item (or part) is of another class.
  using TCaster = void* (*)(TCustomRVItemInfo* item, TRVSubObject* subObject);
  template <class T>
  static TCaster Caster() {
    return [](TCustomRVItemInfo* item, TRVSubObject* subObject) -> void* {
      if constexpr (std::is_base_of_v<TRVSubObject, T>)
        return subObject ? dynamic_cast<T*>(subObject) : nullptr;
      else
        return subObject ? nullptr : dynamic_cast<T*>(item);
    };
  }
  struct TIntEntry {
    QString Name;
    std::function<int(void*)> Get;
    std::function<void(void*, int)> Set;
    TCaster Cast;
  };
  struct TStrEntry {
    QString Name;
    std::function<QString(void*)> Get;
    std::function<void(void*, const QString&)> Set;
    TCaster Cast;
  };
  template <class E>
  static const E* Find(const std::vector<E>& list, TCustomRVItemInfo* item, TRVSubObject* subObject,
                       const QString& name, void*& object);
  std::vector<TIntEntry> FInts;
  std::vector<TStrEntry> FStrs;
};

}  // namespace tavrino::rv
