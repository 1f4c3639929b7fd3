#pragma once
// The binary object format of the class library's component streaming ("TPF0" streams and bare
// collections). Classes that stream themselves list their properties in a TPropertyTable; nothing is
// discovered at run time.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/base/colors.h"
#include "platform/base/errors.h"

namespace tavrino {

enum class TValueType : uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaCollection = 14,
  vaSingle = 15,
  vaCurrency = 16,
  vaDate = 17,
  vaWString = 18,
  vaInt64 = 19,
  vaUTF8String = 20,
  vaDouble = 21,
};
inline constexpr uint8_t kLastValueType = 21;

// Malformed, truncated or unfitting component data.
class EComponentStreamError : public Exception {
 public:
  using Exception::Exception;
};

// A property value that does not fit its property; the value itself has been read whole, so a reader with
// an error handler can report it and go on.
class EComponentPropertyError : public EComponentStreamError {
 public:
  using EComponentStreamError::EComponentStreamError;
};

// A named integer constant of the class library (character sets, cursors): such values stream as idents.
struct TIdentMapEntry {
  int32_t Value;
  const char* Name;
};
std::span<const TIdentMapEntry> CharsetIdents();
std::span<const TIdentMapEntry> CursorIdents();

// 80-bit x87 extended <-> double. Values outside the double range become infinities.
std::array<uint8_t, 10> DoubleToExtended(double value);
double ExtendedToDouble(const std::array<uint8_t, 10>& bytes);

struct TStreamValue;
struct TStreamPropertyValue;

struct TStreamCollectionItem {
  std::optional<int64_t> Order;
  std::vector<TStreamPropertyValue> Properties;
  bool operator==(const TStreamCollectionItem&) const;
};

// One self-describing value of any type, as read from a stream; lets readers keep or skip what they
// do not understand.
struct TStreamValue {
  TValueType Type = TValueType::vaNull;
  int64_t Int = 0;                       // the integer types and Currency (ten-thousandths)
  double Float = 0;                      // Single, Double, Date
  std::array<uint8_t, 10> Extended{};    // Extended, bit for bit
  QByteArray Bytes;                      // String, Ident, LString, Binary
  QString Text;                          // WString, UTF8String
  std::vector<QByteArray> Names;         // Set
  std::vector<TStreamValue> List;        // List
  std::vector<TStreamCollectionItem> Items;  // Collection

  bool operator==(const TStreamValue&) const;
};

struct TStreamPropertyValue {
  QByteArray Name;
  TStreamValue Value;
  bool operator==(const TStreamPropertyValue&) const = default;
};

struct TComponentHeader {
  uint8_t Flags = 0;  // 1 inherited, 2 child position, 4 inline
  int64_t ChildPos = 0;
  QByteArray ClassName;
  QByteArray Name;
};

class TComponentWriter {
 public:
  // Appends to the buffer.
  explicit TComponentWriter(QByteArray& buffer) : FBuffer(buffer) {}

  void WriteSignature();
  void WriteValueType(TValueType type) { FBuffer.append(char(type)); }
  // A ShortString: names of classes, objects, properties and set members. Longer text is an error.
  void WriteStr(QByteArrayView s);
  void WritePropName(QByteArrayView name) { WriteStr(name); }
  void WriteListBegin() { WriteValueType(TValueType::vaList); }
  void WriteListEnd() { FBuffer.append('\0'); }

  // Smallest of Int8, Int16, Int32; Int64 only beyond 32 bits.
  void WriteInteger(int64_t value);
  void WriteBoolean(bool value);
  void WriteIdent(QByteArrayView ident);
  // String for short ASCII, LString for longer ASCII, WString otherwise.
  void WriteString(const QString& value);
  void WriteWideString(const QString& value);
  void WriteUTF8String(const QString& value);
  void WriteSet(std::span<const QByteArray> names);
  void WriteBinary(QByteArrayView data);
  void WriteSingle(float value);
  void WriteDouble(double value);
  void WriteExtended(double value);
  void WriteExtendedRaw(const std::array<uint8_t, 10>& bytes);
  void WriteCurrency(int64_t tenThousandths);
  void WriteDate(double days);
  // A named colour as its ident, any other as an integer.
  void WriteColor(TColor color);
  // The ident of a named constant, any other value as an integer.
  void WriteMappedInteger(int64_t value, std::span<const TIdentMapEntry> idents);
  void WriteNil() { WriteValueType(TValueType::vaNil); }
  void WriteValue(const TStreamValue& value);

  // The prefix (when flags are set), class name and object name of a component.
  void WriteComponentHeader(const TComponentHeader& header);

  QByteArray& Buffer() { return FBuffer; }

 private:
  void WriteInt32Raw(int32_t v);
  void WriteRaw(const void* data, qsizetype size) { FBuffer.append(static_cast<const char*>(data), size); }

  QByteArray& FBuffer;
};

class TComponentReader {
 public:
  explicit TComponentReader(QByteArrayView data) : FData(data) {}

  // Told about every property that a class does not know and every value that does not fit its property;
  // with a handler set, the property is skipped and reading goes on, without one a bad value raises.
  std::function<void(const QString& message)> OnError;

  qsizetype Position() const { return FPos; }
  qsizetype BytesLeft() const { return FData.size() - FPos; }
  bool AtEnd() const { return FPos >= FData.size(); }

  void ReadSignature();
  TValueType NextValue() const;
  TValueType ReadValueType();
  // The next byte is the 0 that ends a list, a set, properties or children.
  bool EndOfList() const;
  void ReadListBegin();
  void ReadListEnd();
  QByteArray ReadStr();
  QByteArray ReadPropName() { return ReadStr(); }

  TStreamValue ReadValue();
  void SkipValue() { (void)ReadValue(); }
  TComponentHeader ReadComponentHeader();

  // Typed readers for properties: each accepts every value type that converts without loss and raises
  // EComponentStreamError naming the property otherwise.
  int64_t ReadInteger(QByteArrayView propName, int64_t min = INT32_MIN, int64_t max = INT32_MAX);
  bool ReadBoolean(QByteArrayView propName);
  QString ReadString(QByteArrayView propName);
  QByteArray ReadIdent(QByteArrayView propName);
  // Ordinal of the ident among names.
  int ReadEnum(QByteArrayView propName, std::span<const char* const> names);
  // Members as a bit mask over names; unknown member names raise.
  uint64_t ReadSet(QByteArrayView propName, std::span<const char* const> names);
  double ReadFloat(QByteArrayView propName);
  TColor ReadColor(QByteArrayView propName);
  int64_t ReadMappedInteger(QByteArrayView propName, std::span<const TIdentMapEntry> idents,
                            int64_t min = INT32_MIN, int64_t max = INT32_MAX);
  QByteArray ReadBinary(QByteArrayView propName);

  // Reports a property unknown to its class (see OnError).
  void UnknownProperty(QByteArrayView className, QByteArrayView propName);

 private:
  TStreamValue ReadValueAt(int depth);
  const char* Take(qsizetype n);
  void Need(qsizetype n) const;
  int32_t ReadInt32Raw();
  [[noreturn]] static void InvalidValue(QByteArrayView propName);

  QByteArrayView FData;
  qsizetype FPos = 0;
};

// Signed integer (or currency) value of any integer type.
std::optional<int64_t> StreamValueToInteger(const TStreamValue& v);
std::optional<QString> StreamValueToString(const TStreamValue& v);

template <class T>
class TPropertyTable;
template <class T, class AddItem>
void ReadCollection(TComponentReader& r, AddItem add, const TPropertyTable<T>& table);

// The streamed properties of a class. Each entry writes its value when it differs from its default (or
// when its own stored rule says so) and reads it back from any value type that fits.
template <class T>
class TPropertyTable {
 public:
  using WriteFn = std::function<void(const T&, TComponentWriter&, const QByteArray& name)>;
  // subPath: what follows "Name." for a dotted sub-object path, empty otherwise.
  using ReadFn = std::function<void(T&, TComponentReader&, QByteArrayView name, QByteArrayView subPath)>;

  explicit TPropertyTable(QByteArray className = {}) : FClassName(std::move(className)) {}
  const QByteArray& ClassName() const { return FClassName; }

  TPropertyTable& Add(QByteArray name, WriteFn write, ReadFn read) {
    FProps.push_back({std::move(name), std::move(write), std::move(read)});
    return *this;
  }
  // A property that is read but never written (legacy names).
  TPropertyTable& ReadOnly(QByteArray name, ReadFn read) { return Add(std::move(name), nullptr, std::move(read)); }

  template <class G, class S>
  TPropertyTable& Integer(QByteArray name, G get, S set, int64_t def, int64_t min = INT32_MIN,
                          int64_t max = INT32_MAX) {
    return Add(
        std::move(name),
        [get, def](const T& o, TComponentWriter& w, const QByteArray& n) {
          const int64_t v = static_cast<int64_t>(get(o));
          if (v != def) {
            w.WritePropName(n);
            w.WriteInteger(v);
          }
        },
        [set, min, max](T& o, TComponentReader& r, QByteArrayView n, QByteArrayView) {
          set(o, r.ReadInteger(n, min, max));
        });
  }

  template <class G, class S>
  TPropertyTable& Boolean(QByteArray name, G get, S set, bool def) {
    return Add(
        std::move(name),
        [get, def](const T& o, TComponentWriter& w, const QByteArray& n) {
          const bool v = get(o);
          if (v != def) {
            w.WritePropName(n);
            w.WriteBoolean(v);
          }
        },
        [set](T& o, TComponentReader& r, QByteArrayView n, QByteArrayView) { set(o, r.ReadBoolean(n)); });
  }

  // get returns the ordinal (an enum or integer); names lists the value names in ordinal order.
  template <class G, class S>
  TPropertyTable& Enum(QByteArray name, G get, S set, int def, std::span<const char* const> names) {
    return Add(
        std::move(name),
        [get, def, names](const T& o, TComponentWriter& w, const QByteArray& n) {
          const int v = static_cast<int>(get(o));
          if (v != def && v >= 0 && size_t(v) < names.size()) {
            w.WritePropName(n);
            w.WriteIdent(names[v]);
          }
        },
        [set, names](T& o, TComponentReader& r, QByteArrayView n, QByteArrayView) { set(o, r.ReadEnum(n, names)); });
  }

  // get returns the members as a bit mask (bit i = names[i]).
  template <class G, class S>
  TPropertyTable& Set(QByteArray name, G get, S set, uint64_t def, std::span<const char* const> names) {
    return Add(
        std::move(name),
        [get, def, names](const T& o, TComponentWriter& w, const QByteArray& n) {
          const uint64_t v = static_cast<uint64_t>(get(o));
          if (v != def) {
            w.WritePropName(n);
            std::vector<QByteArray> members;
            for (size_t i = 0; i < names.size() && i < 64; ++i)
              if (v & (uint64_t(1) << i)) members.emplace_back(names[i]);
            w.WriteSet(members);
          }
        },
        [set, names](T& o, TComponentReader& r, QByteArrayView n, QByteArrayView) { set(o, r.ReadSet(n, names)); });
  }

  template <class G, class S>
  TPropertyTable& Color(QByteArray name, G get, S set, TColor def) {
    return Add(
        std::move(name),
        [get, def](const T& o, TComponentWriter& w, const QByteArray& n) {
          const TColor v = get(o);
          if (v != def) {
            w.WritePropName(n);
            w.WriteColor(v);
          }
        },
        [set](T& o, TComponentReader& r, QByteArrayView n, QByteArrayView) { set(o, r.ReadColor(n)); });
  }

  // An integer that streams as the ident of a named constant where it has one (a character set, a cursor).
  template <class G, class S>
  TPropertyTable& MappedInteger(QByteArray name, G get, S set, int64_t def, std::span<const TIdentMapEntry> idents,
                                int64_t min = INT32_MIN, int64_t max = INT32_MAX) {
    return Add(
        std::move(name),
        [get, def, idents](const T& o, TComponentWriter& w, const QByteArray& n) {
          const int64_t v = static_cast<int64_t>(get(o));
          if (v != def) {
            w.WritePropName(n);
            w.WriteMappedInteger(v, idents);
          }
        },
        [set, idents, min, max](T& o, TComponentReader& r, QByteArrayView n, QByteArrayView) {
          set(o, r.ReadMappedInteger(n, idents, min, max));
        });
  }

  template <class G, class S>
  TPropertyTable& String(QByteArray name, G get, S set, QString def = {}) {
    return Add(
        std::move(name),
        [get, def](const T& o, TComponentWriter& w, const QByteArray& n) {
          const QString v = get(o);
          if (v != def) {
            w.WritePropName(n);
            w.WriteString(v);
          }
        },
        [set](T& o, TComponentReader& r, QByteArrayView n, QByteArrayView) { set(o, r.ReadString(n)); });
  }

  // Floating-point properties go out as Extended, as the 32-bit class library wrote them.
  template <class G, class S>
  TPropertyTable& Float(QByteArray name, G get, S set, double def) {
    return Add(
        std::move(name),
        [get, def](const T& o, TComponentWriter& w, const QByteArray& n) {
          const double v = get(o);
          if (v != def) {
            w.WritePropName(n);
            w.WriteExtended(v);
          }
        },
        [set](T& o, TComponentReader& r, QByteArrayView n, QByteArrayView) { set(o, r.ReadFloat(n)); });
  }

  // Makes the last added property's writer depend on the given rule instead of its default.
  template <class Pred>
  TPropertyTable& StoredWhen(Pred stored) {
    auto& p = FProps.back();
    WriteFn inner = p.Write;
    p.Write = [inner, stored](const T& o, TComponentWriter& w, const QByteArray& n) {
      if (stored(o)) inner(o, w, n);
    };
    return *this;
  }
  // Writes the last added property whenever its stored rule allows, even at its default value.
  template <class Pred, class WriteValue>
  TPropertyTable& Always(Pred stored, WriteValue writeValue) {
    auto& p = FProps.back();
    p.Write = [stored, writeValue](const T& o, TComponentWriter& w, const QByteArray& n) {
      if (stored(o)) {
        w.WritePropName(n);
        writeValue(o, w);
      }
    };
    return *this;
  }

  // A sub-object whose properties go out with dotted names ("Font.Name"). access(T&) -> U&.
  template <class U, class Access>
  TPropertyTable& Object(QByteArray name, Access access, const TPropertyTable<U>& table) {
    return Add(
        std::move(name),
        [access, &table](const T& o, TComponentWriter& w, const QByteArray& n) {
          table.Write(access(const_cast<T&>(o)), w, n + '.');
        },
        [access, &table](T& o, TComponentReader& r, QByteArrayView n, QByteArrayView sub) {
          if (sub.isEmpty()) {
            // Only a reference to a sub-object could stand here; none is streamed that way.
            r.SkipValue();
            r.UnknownProperty(table.ClassName(), n);
            return;
          }
          table.ReadNamed(access(o), r, sub, n);
        });
  }

  // A collection property: count(const T&), item(const T&, i) -> const U&, clear(T&), add(T&) -> U&.
  template <class U, class Count, class Item, class Clear, class AddItem>
  TPropertyTable& Collection(QByteArray name, Count count, Item item, Clear clear, AddItem add,
                             const TPropertyTable<U>& table) {
    return Add(
        std::move(name),
        [count, item, &table](const T& o, TComponentWriter& w, const QByteArray& n) {
          const int c = static_cast<int>(count(o));
          if (c == 0) return;
          w.WritePropName(n);
          TPropertyTable<U>::WriteCollectionOf(w, c, [&](int i) -> const U& { return item(o, i); }, table);
        },
        [clear, add, &table](T& o, TComponentReader& r, QByteArrayView n, QByteArrayView) {
          if (r.NextValue() != TValueType::vaCollection) {
            (void)r.ReadValue();
            throw EComponentPropertyError(QStringLiteral("Invalid property value: %1").arg(QString::fromLatin1(n)));
          }
          clear(o);
          ReadCollection<U>(r, [&]() -> U& { return add(o); }, table);
        });
  }

  void Write(const T& obj, TComponentWriter& w, const QByteArray& prefix = {}) const {
    for (const auto& p : FProps)
      if (p.Write) p.Write(obj, w, prefix + p.Name);
  }

  // Reads one property whose name has been read; unknown names are skipped and reported. fullName is
  // the whole dotted path, for messages.
  void ReadNamed(T& obj, TComponentReader& r, QByteArrayView name, QByteArrayView fullName = {}) const {
    if (fullName.isEmpty()) fullName = name;
    const qsizetype dot = name.indexOf('.');
    const QByteArrayView head = dot < 0 ? name : name.first(dot);
    const QByteArrayView sub = dot < 0 ? QByteArrayView() : name.sliced(dot + 1);
    for (const auto& p : FProps) {
      if (p.Read && head.compare(p.Name, Qt::CaseInsensitive) == 0 && (dot < 0 || !sub.isEmpty())) {
        try {
          p.Read(obj, r, fullName, sub);
        } catch (const EComponentPropertyError& e) {
          if (!r.OnError) throw;
          r.OnError(e.Message());
        }
        return;
      }
    }
    r.SkipValue();
    r.UnknownProperty(FClassName, fullName);
  }

  // Properties up to and including the empty name that ends them.
  void Read(T& obj, TComponentReader& r) const {
    for (;;) {
      const QByteArray name = r.ReadPropName();
      if (name.isEmpty()) return;
      ReadNamed(obj, r, name);
    }
  }

  template <class ItemAt>
  static void WriteCollectionOf(TComponentWriter& w, int count, ItemAt itemAt, const TPropertyTable<T>& table) {
    w.WriteValueType(TValueType::vaCollection);
    for (int i = 0; i < count; ++i) {
      w.WriteListBegin();
      table.Write(itemAt(i), w);
      w.WriteListEnd();
    }
    w.WriteListEnd();
  }

 private:
  struct Prop {
    QByteArray Name;
    WriteFn Write;
    ReadFn Read;
  };
  QByteArray FClassName;
  std::vector<Prop> FProps;
};

// Reads a collection value (type 14): one new item per entry, made by add() and filled by the table.
template <class T, class AddItem>
void ReadCollection(TComponentReader& r, AddItem add, const TPropertyTable<T>& table) {
  if (r.ReadValueType() != TValueType::vaCollection) throw EComponentStreamError(QStringLiteral("Invalid stream format"));
  while (!r.EndOfList()) {
    const TValueType t = r.NextValue();
    if (t == TValueType::vaInt8 || t == TValueType::vaInt16 || t == TValueType::vaInt32)
      (void)r.ReadValue();  // the item's order; items come in order anyway
    r.ReadListBegin();
    table.Read(add(), r);
  }
  r.ReadListEnd();
}

// A bare collection, as WriteCollection of the class library writes it.
template <class T, class ItemAt>
void WriteCollection(TComponentWriter& w, int count, ItemAt itemAt, const TPropertyTable<T>& table) {
  TPropertyTable<T>::WriteCollectionOf(w, count, itemAt, table);
}

// A whole component with signature and no children.
template <class T>
void WriteComponent(TComponentWriter& w, const QByteArray& className, const QByteArray& name, const T& obj,
                    const TPropertyTable<T>& table) {
  w.WriteSignature();
  w.WriteComponentHeader({0, 0, className, name});
  table.Write(obj, w);
  w.WriteListEnd();
  w.WriteListEnd();
}

// Reads a whole component written by WriteComponent; child components are skipped.
template <class T>
TComponentHeader ReadComponent(TComponentReader& r, T& obj, const TPropertyTable<T>& table);

// Skips one component (prefix, names, properties and children) without the signature.
void SkipComponent(TComponentReader& r);

template <class T>
TComponentHeader ReadComponent(TComponentReader& r, T& obj, const TPropertyTable<T>& table) {
  r.ReadSignature();
  TComponentHeader h = r.ReadComponentHeader();
  table.Read(obj, r);
  while (!r.EndOfList()) SkipComponent(r);
  r.ReadListEnd();
  return h;
}

}  // namespace tavrino
