#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

namespace tavrino::shellns {

// An item ID list as the shell stores it: items each led by a 16-bit little-endian byte count that
// includes the count itself, ended by a 16-bit zero. The empty list (the terminator alone) is the
// Desktop; a missing list ("none") is a value of its own. A list is well formed by construction:
// bytes from outside go through FromBytes, which refuses a count chain that does not end exactly at
// the terminator.
class TItemIDList {
 public:
  TItemIDList() = default;  // none
  static TItemIDList Empty();
  static std::optional<TItemIDList> FromBytes(QByteArrayView bytes);
  // A one-item list around a payload of 1 to 65533 bytes.
  static TItemIDList FromPayload(QByteArrayView payload);

  bool IsNone() const { return !FPresent; }
  // The Desktop's list: present and without items.
  bool IsEmpty() const { return FPresent && FBytes.size() == 2; }
  bool IsNoneOrEmpty() const { return !FPresent || FBytes.size() == 2; }

  // Bytes including the terminator; 0 for none.
  int Size() const { return FPresent ? int(FBytes.size()) : 0; }
  QByteArrayView Bytes() const { return FBytes; }
  int ItemCount() const;
  // The bytes of item Index after its count.
  QByteArrayView Payload(int index) const;
  // Byte offsets of every item, and of the terminator last.
  std::vector<int> Offsets() const;

  // The first Count items (none for none or Count outside 0..ItemCount).
  TItemIDList First(int count) const;
  // Item Index alone (none for none or an index outside the list).
  TItemIDList ItemAt(int index) const;
  TItemIDList Last() const { return ItemAt(ItemCount() - 1); }
  // The items after the first Count (none for none or Count outside 0..ItemCount).
  TItemIDList Skip(int count) const;
  // The items of this list, then those of Other; a missing list counts as empty here.
  TItemIDList Append(const TItemIDList& other) const;

  bool operator==(const TItemIDList& other) const {
    return FPresent == other.FPresent && FBytes == other.FBytes;
  }

 private:
  QByteArray FBytes;
  bool FPresent = false;
};

}  // namespace tavrino::shellns
