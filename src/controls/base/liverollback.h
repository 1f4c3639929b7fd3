#pragma once
#include <QObject>
#include <QPointer>
#include <utility>

namespace tavrino::rz {

// Sets a member of an object for a scope and puts the old value back when the scope ends, however it ends,
// as QScopedValueRollback does; but a handler the scope ran may have freed the object, and then there is
// nothing left to put back.
template <class T>
class TLiveRollback {
 public:
  TLiveRollback(QObject* owner, T& member, T value) : FOwner(owner), FMember(member), FOld(std::exchange(member, value)) {}
  ~TLiveRollback() {
    if (FOwner) FMember = FOld;
  }
  TLiveRollback(const TLiveRollback&) = delete;
  TLiveRollback& operator=(const TLiveRollback&) = delete;

 private:
  QPointer<QObject> FOwner;
  T& FMember;
  T FOld;
};

}  // namespace tavrino::rz
