/*
 * Builds, checks and cuts item ID lists held as one byte string. FromBytes validates the count
 * chain of outside bytes, and the other methods write well-formed bytes themselves, so the walks
 * in Offsets and ItemCount need no bounds checks. A cut outside the list returns a missing list,
 * which differs from the empty one.
 */
#include "platform/shellns/itemidlist.h"

namespace tavrino::shellns {
namespace {

// Both bytes go through uint8_t, since a signed char of 0x80 or more would extend its sign into
// the result.
int ReadCount(QByteArrayView bytes, int at) { return uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8); }

QByteArray Terminator() { return QByteArray(2, '\0'); }

}  // namespace

TItemIDList TItemIDList::Empty() {
  TItemIDList list;
  list.FBytes = Terminator();
  list.FPresent = true;
  return list;
}

std::optional<TItemIDList> TItemIDList::FromBytes(QByteArrayView bytes) {
  int at = 0;
  for (;;) {
    if (bytes.size() - at < 2) return std::nullopt;
    const int cb = ReadCount(bytes, at);
    if (cb == 0) break;
    // An item holds at least one byte besides its count.
    if (cb < 3 || cb > bytes.size() - at) return std::nullopt;
    at += cb;
  }
  // Bytes after the terminator are refused; Append relies on this when it cuts off the last two
  // bytes.
  if (at + 2 != bytes.size()) return std::nullopt;
  TItemIDList list;
  list.FBytes = bytes.toByteArray();
  list.FPresent = true;
  return list;
}

TItemIDList TItemIDList::FromPayload(QByteArrayView payload) {
  if (payload.isEmpty() || payload.size() > 0xFFFF - 2) return {};
  TItemIDList list;
  const int cb = int(payload.size()) + 2;
  list.FBytes.reserve(cb + 2);
  // A 3-byte payload gets the count 5 and is stored as 05 00, the payload, then 00 00: 7 bytes.
  list.FBytes.append(char(cb & 0xFF)).append(char(cb >> 8)).append(payload).append(Terminator());
  list.FPresent = true;
  return list;
}

std::vector<int> TItemIDList::Offsets() const {
  std::vector<int> offsets;
  if (!FPresent) return offsets;
  for (int at = 0;; at += ReadCount(FBytes, at)) {
    offsets.push_back(at);
    if (ReadCount(FBytes, at) == 0) break;
  }
  return offsets;
}

int TItemIDList::ItemCount() const {
  if (!FPresent) return 0;
  int count = 0;
  for (int at = 0; ReadCount(FBytes, at) != 0; at += ReadCount(FBytes, at)) ++count;
  return count;
}

QByteArrayView TItemIDList::Payload(int index) const {
  const std::vector<int> offsets = Offsets();
  // The last offset is the terminator's, so n items give n + 1 offsets and the final one is no
  // item.
  if (index < 0 || index + 1 >= int(offsets.size())) return {};
  const int at = offsets[size_t(index)];
  return QByteArrayView(FBytes).sliced(at + 2, offsets[size_t(index) + 1] - at - 2);
}

TItemIDList TItemIDList::First(int count) const {
  const std::vector<int> offsets = Offsets();
  if (!FPresent || count < 0 || count >= int(offsets.size())) return {};
  TItemIDList list;
  list.FBytes = FBytes.left(offsets[size_t(count)]) + Terminator();
  list.FPresent = true;
  return list;
}

TItemIDList TItemIDList::Skip(int count) const {
  const std::vector<int> offsets = Offsets();
  if (!FPresent || count < 0 || count >= int(offsets.size())) return {};
  TItemIDList list;
  // The tail brings its own terminator, so none is added; skipping every item leaves the empty
  // list.
  list.FBytes = FBytes.mid(offsets[size_t(count)]);
  list.FPresent = true;
  return list;
}

TItemIDList TItemIDList::ItemAt(int index) const {
  const std::vector<int> offsets = Offsets();
  if (index < 0 || index + 1 >= int(offsets.size())) return {};
  TItemIDList list;
  const int at = offsets[size_t(index)];
  list.FBytes = FBytes.mid(at, offsets[size_t(index) + 1] - at) + Terminator();
  list.FPresent = true;
  return list;
}

TItemIDList TItemIDList::Append(const TItemIDList& other) const {
  TItemIDList list;
  // This list loses its terminator and the other's closes the result. Two missing lists give the
  // empty list, not a missing one.
  list.FBytes = (FPresent ? FBytes.left(FBytes.size() - 2) : QByteArray()) +
                (other.FPresent ? other.FBytes : Terminator());
  list.FPresent = true;
  return list;
}

}  // namespace tavrino::shellns
