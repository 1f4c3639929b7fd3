#pragma once
// A place in the shell namespace, held as an absolute item ID list or as a special folder resolved on
// demand; streamed as the binary property "Pidl".
#include <QByteArray>
#include <QString>
#include <functional>

#include "controls/shell/shellutils.h"

namespace tavrino::rz {

enum TRzShellLocator_Which : uint8_t { usePidl, useCSIDL };

class TRzShellLocator {
 public:
  TRzShellLocator() = default;
  virtual ~TRzShellLocator() = default;
  TRzShellLocator(const TRzShellLocator&) = delete;
  TRzShellLocator& operator=(const TRzShellLocator&) = delete;

  // usePidl: the list (none for an empty locator); useCSIDL: the special folder's list, asked of the
  // shell on first use.
  const PItemIDList& IdList();
  void SetIdList(const PItemIDList& value);
  QString PathName();
  void SetPathName(const QString& value);
  TCSIDL CSIDL() const { return FWhich == useCSIDL ? FCSIDL : csidlNone; }
  void SetCSIDL(TCSIDL value);
  TRzShellLocator_Which Which() const { return FWhich; }

  void Clear() { SetIdList({}); }
  bool IsEqual(TRzShellLocator* value);
  // Source none clears a locator that holds a list.
  void Assign(TRzShellLocator* source);

  // The "Pidl" property is written only for a locator with a list or a special folder.
  bool HasData() const { return FWhich == useCSIDL || !FIdList.IsNone(); }
  // Reads the property's bytes; a record that is cut short, too long or whose list does not end at its
  // terminator leaves the locator empty. No change is announced.
  void ReadData(QByteArrayView bytes);
  QByteArray WriteData() const;

  std::function<void(TRzShellLocator* sender)> OnChange;

 protected:
  virtual void NotifyChange() {
    if (OnChange) OnChange(this);
  }

 private:
  TRzShellLocator_Which FWhich = usePidl;
  PItemIDList FIdList;
  TCSIDL FCSIDL = csidlDesktop;
};

}  // namespace tavrino::rz
