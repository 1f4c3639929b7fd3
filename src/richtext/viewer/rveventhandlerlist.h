#pragma once
#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <functional>
#include <vector>

namespace tavrino::rv {

class TCustomDaruZade;

// Listeners of a control's notification, one per component; the last registered is called first.
class TRVEventHandlerList {
 public:
  using TEvent = std::function<void(TCustomDaruZade* sender)>;
  struct TRVEventHandlerItem {
    QObject* Component = nullptr;
    TEvent Event;
    // The watch on the component's destruction, cut when the listener goes.
    QMetaObject::Connection Watch;
  };

  TRVEventHandlerList() = default;
  TRVEventHandlerList(const TRVEventHandlerList&) = delete;
  TRVEventHandlerList& operator=(const TRVEventHandlerList&) = delete;
  ~TRVEventHandlerList() {
    for (TRVEventHandlerItem& item : FItems) QObject::disconnect(item.Watch);
  }

  // A component registered again keeps its place and takes the newer callback; the answer is its item.
  TRVEventHandlerItem& RegisterHandler(QObject* component, TEvent event) {
    const int index = Find(component);
    if (index >= 0) {
      FItems[size_t(index)].Event = std::move(event);
      return FItems[size_t(index)];
    }
    FItems.push_back({component, std::move(event), {}});
    return FItems.back();
  }
  void UnregisterHandler(QObject* component) {
    const int index = Find(component);
    if (index < 0) return;
    QObject::disconnect(FItems[size_t(index)].Watch);
    FItems.erase(FItems.begin() + index);
  }
  int Find(const QObject* component) const {
    const auto it = std::find_if(FItems.begin(), FItems.end(),
                                 [component](const TRVEventHandlerItem& item) { return item.Component == component; });
    return it == FItems.end() ? -1 : int(it - FItems.begin());
  }
  int Count() const { return int(FItems.size()); }
  // A listener may unregister (itself or another) while the list runs: each is looked up again before its call.
  void Execute(TCustomDaruZade* sender) {
    std::vector<QObject*> components;
    for (auto it = FItems.rbegin(); it != FItems.rend(); ++it) components.push_back(it->Component);
    for (QObject* component : components) {
      const int index = Find(component);
      if (index < 0) continue;
      TEvent event = FItems[size_t(index)].Event;
      if (event) event(sender);
    }
  }

 private:
  std::vector<TRVEventHandlerItem> FItems;
};

}  // namespace tavrino::rv
