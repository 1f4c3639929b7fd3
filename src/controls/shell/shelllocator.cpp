/*
 * Keeps one place in the shell either as an item ID list or as a special folder number, with
 * FWhich saying which of the two counts. A special folder's list is looked up by IdList and stays
 * in FIdList until a setter, Assign or ReadData replaces it. The setters and Assign work out
 * whether the place differs before they overwrite it and announce only a change, while IdList and
 * ReadData stay silent.
 */
#include "controls/shell/shelllocator.h"

#include <QtEndian>

namespace tavrino::rz {
namespace {

// Longer than any list of a path the file system takes.
constexpr uint32_t kMaxStoredListBytes = 1u << 20;

}  // namespace

const PItemIDList& TRzShellLocator::IdList() {
  if (FWhich == useCSIDL && FIdList.IsNone()) {
    PItemIDList pidl;
    // Only a successful lookup is kept, so after a failure the next call asks again.
    if (SUCCEEDED(GetSpecialFolderPidl(nullptr, FCSIDL, pidl))) FIdList = pidl;
  }
  return FIdList;
}

void TRzShellLocator::SetIdList(const PItemIDList& value) {
  bool changed = FWhich == useCSIDL;
  FWhich = usePidl;
  if (!FIdList.IsNone()) {
    if (!changed) {
      const int order = ComparePidls(FIdList, value);
      // An INT_MAX answer is not taken for a difference: the new list is stored without an
      // announcement.
      changed = order != 0 && order != INT_MAX;
    }
  } else if (!changed) {
    changed = !value.IsNoneOrEmpty();
  }
  // Two bytes are just the terminator, so such a list is held as none.
  FIdList = value.Size() > 2 ? value : PItemIDList();
  FCSIDL = csidlNone;
  if (changed) NotifyChange();
}

QString TRzShellLocator::PathName() {
  const PItemIDList& list = IdList();
  return PidlToPath(list.IsNone() ? PItemIDList::Empty() : list);
}

void TRzShellLocator::SetPathName(const QString& value) {
  PItemIDList pidl;
  SetIdList(SUCCEEDED(PathToPidl(value, pidl)) ? pidl : PItemIDList());
}

void TRzShellLocator::SetCSIDL(TCSIDL value) {
  FIdList = {};
  const bool changed = FWhich != useCSIDL || value != FCSIDL;
  FWhich = useCSIDL;
  FCSIDL = value;
  if (changed) NotifyChange();
}

bool TRzShellLocator::IsEqual(TRzShellLocator* value) {
  if (!value || value->FWhich != FWhich) return false;
  if (value == this) return true;
  if (FWhich == useCSIDL) return FCSIDL == value->FCSIDL;
  const PItemIDList &a = FIdList, &b = value->FIdList;
  if (a.IsNoneOrEmpty() || b.IsNoneOrEmpty()) return a.IsNone() == b.IsNone() && a.IsNoneOrEmpty() == b.IsNoneOrEmpty();
  return ComparePidls(a, b) == 0;
}

void TRzShellLocator::Assign(TRzShellLocator* source) {
  if (!source) {
    if (FIdList.IsNone()) return;
    FIdList = {};
    FWhich = usePidl;
    NotifyChange();
    return;
  }
  if (IsEqual(source)) return;
  FIdList = {};
  FWhich = source->FWhich;
  if (FWhich == useCSIDL)
    FCSIDL = source->FCSIDL;
  else
    FIdList = CopyPidl(source->FIdList);
  NotifyChange();
}

void TRzShellLocator::ReadData(QByteArrayView bytes) {
  FIdList = {};
  FWhich = usePidl;
  if (bytes.isEmpty()) return;
  if (bytes[0] != 0) {
    if (bytes.size() < 2) return;
    FWhich = useCSIDL;
    const auto csidl = uint8_t(bytes[1]);
    // Bytes above csidlNone become csidlNone, which keeps the cast inside the enum.
    FCSIDL = csidl > uint8_t(csidlNone) ? csidlNone : TCSIDL(csidl);
    return;
  }
  if (bytes.size() < 5) return;
  const uint32_t length = qFromLittleEndian<uint32_t>(bytes.data() + 1);
  if (length == 0) {
    // A stored desktop.
    FWhich = useCSIDL;
    FCSIDL = csidlDesktop;
    return;
  }
  // Five bytes precede the list: the kind and a four-byte length. A record of 25 bytes can thus
  // hold a list of 20 at most.
  if (length > kMaxStoredListBytes || length > uint32_t(bytes.size() - 5)) return;
  if (auto list = PItemIDList::FromBytes(bytes.sliced(5, length))) FIdList = *list;
}

QByteArray TRzShellLocator::WriteData() const {
  QByteArray out(1, char(FWhich));
  if (FWhich == useCSIDL) return out.append(char(FCSIDL));
  char length[4];
  qToLittleEndian<uint32_t>(uint32_t(FIdList.Size()), length);
  out.append(length, 4);
  return out.append(FIdList.Bytes());
}

}  // namespace tavrino::rz
