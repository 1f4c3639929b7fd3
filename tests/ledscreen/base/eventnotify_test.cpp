/*
 * Checks that a message sent through one TEventNotify reaches the handlers of the live instances
 * in the order they were created, the sender's own included. The handlers write to lists or
 * counters captured by reference, which the tests read once NotifyEvent has returned or thrown. No
 * instance is registered by hand: construction joins it to the broadcast and destruction takes it
 * out.
 */
#include "ledscreen/base/eventnotify.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "testsupport.h"

using namespace tavrino;

namespace {
struct Call {
  int Receiver;
  TEventNotify* Sender;
  int MsgNum;
  QVariantList Params;
};
}  // namespace

TEST(EventNotify, ReachesEveryInstanceInCreationOrder) {
  std::vector<Call> calls;
  std::vector<std::unique_ptr<TEventNotify>> forms;
  for (int i = 0; i < 4; ++i) {
    forms.push_back(std::make_unique<TEventNotify>());
    if (i == 2) continue;  // an instance without a handler is passed over
    forms.back()->SetOnEventNotify(
        [&calls, i](TEventNotify* s, int m, const QVariantList& p) { calls.push_back({i, s, m, p}); });
  }
  forms[1]->NotifyEvent(kMsgLanguageChanged);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].Receiver, 0);
  EXPECT_EQ(calls[1].Receiver, 1);  // the sender's own handler too
  EXPECT_EQ(calls[2].Receiver, 3);
  for (const Call& c : calls) {
    EXPECT_EQ(c.Sender, forms[1].get());
    EXPECT_EQ(c.MsgNum, 2);
    EXPECT_TRUE(c.Params.isEmpty());
  }

  // The handlers go on appending to the same list, so without this the next count would be 6.
  calls.clear();
  QVariantList params{QStringLiteral("V1.2")};
  forms[0]->NotifyEvent(kMsgCardVersion, params);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].Params, QVariantList{QStringLiteral("V1.2")});
}

TEST(EventNotify, SkipsInstancesDestroyedOrCreatedDuringABroadcast) {
  std::vector<int> calls;
  auto first = std::make_unique<TEventNotify>();
  auto second = std::make_unique<TEventNotify>();
  // Declared outside the handler so that the new instance is still alive while the walk goes on.
  std::unique_ptr<TEventNotify> late;
  first->SetOnEventNotify([&](TEventNotify*, int, const QVariantList&) {
    calls.push_back(1);
    second.reset();  // a handler closes a later form
    late = std::make_unique<TEventNotify>();
    late->SetOnEventNotify([&](TEventNotify*, int, const QVariantList&) { calls.push_back(3); });
  });
  second->SetOnEventNotify([&](TEventNotify*, int, const QVariantList&) { calls.push_back(2); });
  first->NotifyEvent(2);
  EXPECT_EQ(calls, std::vector<int>{1});
}

TEST(EventNotify, HandlerFailureStopsTheWalk) {
  std::vector<int> calls;
  // The instance that throws is created first, so b's turn would come after it.
  TEventNotify a, b;
  a.SetOnEventNotify([&](TEventNotify*, int, const QVariantList&) { throw std::runtime_error("boom"); });
  b.SetOnEventNotify([&](TEventNotify*, int, const QVariantList&) { calls.push_back(2); });
  EXPECT_THROW(a.NotifyEvent(2), std::runtime_error);
  EXPECT_TRUE(calls.empty());
}

TEST(EventNotify, ParentOwnsTheComponent) {
  int calls = 0;
  auto* owner = new QObject;
  auto* bus = new TEventNotify(owner);
  bus->SetOnEventNotify([&](TEventNotify*, int, const QVariantList&) { ++calls; });
  // QObject deletes its children, so bus goes here and must leave the broadcast, or the next one
  // would reach a destroyed object.
  delete owner;
  TEventNotify sender;
  sender.NotifyEvent(2);
  EXPECT_EQ(calls, 0);
}
