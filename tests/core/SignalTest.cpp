/*
 * Tests the Signal and has_slots connection scheme. A Signal<Args...> calls member functions of
 * has_slots receivers, and each receiver records the signals that hold it, so destroying either
 * side removes the link. The first connection is the primary slot and later ones are further
 * slots; when the primary's receiver leaves, the last further slot of another receiver takes its
 * place, which changes the call order. Slots log names into gCalls, which each test drains and
 * compares. Cases cover slots that disconnect, destroy a receiver or the signal, connect, or throw
 * during an emission.
 */
#include "core/Signal.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// Log of slot calls, cleared in SetUp and drained by TakeCalls.
std::vector<std::string> gCalls;

struct Receiver : has_slots<> {
  explicit Receiver(std::string n) : name(std::move(n)) {}
  void onEvent() { gCalls.push_back(name); }
  void onValue(int v) { gCalls.push_back(name + std::to_string(v)); }
  // Logs the int and whether the pointer was null, so argument passing shows in the log.
  void onPair(int a, void* b) { gCalls.push_back(name + std::to_string(a) + (b ? "p" : "n")); }
  std::string name;
};

// Receiver whose slot runs an arbitrary action, for re-entrancy cases.
struct Actor : has_slots<> {
  explicit Actor(std::string n) : name(std::move(n)) {}
  void onEvent() {
    gCalls.push_back(name);
    // The name is logged before the action runs, so the log shows the slot was entered even when
    // the action tears things down.
    if (action) action();
  }
  std::string name;
  std::function<void()> action;
};

// std::exchange returns the log and leaves it empty for the next check.
std::vector<std::string> TakeCalls() { return std::exchange(gCalls, {}); }

using V = std::vector<std::string>;

class SignalTest : public ::testing::Test {
 protected:
  void SetUp() override { gCalls.clear(); }
};

TEST_F(SignalTest, CallsReceiversInConnectionOrderAndPromotesTheLastAfterPrimaryLeaves) {
  Receiver a("A"), b("B"), c("C");
  Signal<> s;
  s.connect(&a, &Receiver::onEvent);
  s.connect(&b, &Receiver::onEvent);
  s.connect(&c, &Receiver::onEvent);
  s.emit();
  EXPECT_EQ(TakeCalls(), (V{"A", "B", "C"}));
  s.disconnect(&a, true);
  s.emit();
  // A was primary. C, the last further slot, took its place, so C now runs before B.
  EXPECT_EQ(TakeCalls(), (V{"C", "B"}));
  // The receiver's side of the link is removed too.
  EXPECT_FALSE(a.hasSignal(&s));
  EXPECT_TRUE(b.hasSignal(&s));
}

TEST_F(SignalTest, PassesArgumentsToEachSlot) {
  Receiver a("A"), b("B");
  Signal<int> one;
  Signal<int, void*> two;
  one.connect(&a, &Receiver::onValue);
  one.connect(&b, &Receiver::onValue);
  two.connect(&a, &Receiver::onPair);
  one.emit(7);
  two.emit(3, &b);
  two.emit(4, nullptr);
  // Only A is connected to two, so B appears only through one.
  EXPECT_EQ(TakeCalls(), (V{"A7", "B7", "A3p", "A4n"}));
}

TEST_F(SignalTest, DoubleConnectionCallsTwiceAndOneDisconnectRemovesBoth) {
  Receiver a("A"), b("B");
  Signal<> s;
  s.connect(&a, &Receiver::onEvent);
  s.connect(&b, &Receiver::onEvent);
  s.connect(&a, &Receiver::onEvent);
  // signalCount counts distinct signals, not connections.
  EXPECT_EQ(a.signalCount(), 1u);
  s.emit();
  EXPECT_EQ(TakeCalls(), (V{"A", "B", "A"}));
  // One disconnect removes both of A's connections.
  s.disconnect(&a, true);
  s.emit();
  EXPECT_EQ(TakeCalls(), (V{"B"}));
  EXPECT_EQ(s.connectionCount(), 1u);
  EXPECT_EQ(a.signalCount(), 0u);
}

TEST_F(SignalTest, PrimaryReplacedByLastFurtherSlotOfAnotherReceiver) {
  Receiver a("A"), b("B");
  Signal<> s;
  s.connect(&a, &Receiver::onEvent);
  s.connect(&b, &Receiver::onEvent);
  s.connect(&a, &Receiver::onEvent);
  s.disconnect(&a, true);
  // A's trailing connection is skipped, so B, not A, becomes primary and no further slots remain.
  EXPECT_EQ(s.primarySlot().receiver, &b);
  EXPECT_TRUE(s.furtherSlots().empty());
}

TEST_F(SignalTest, DisconnectRulesTable) {
  struct Case {
    const char* name;
    std::string connects;  // receivers in connection order
    char leaving;
    std::string expectedOrder;
  };
  // connects lists receivers by letter in connection order, and expectedOrder is the call order
  // after leaving. For "abcd" with a leaving, d moves to primary, giving "dbc"; for "abaa", the
  // trailing a's are dropped and b is promoted.
  const Case cases[] = {
      {"only primary", "a", 'a', ""},
      {"primary with one other", "ab", 'a', "b"},
      {"primary leaves, last other promoted", "abcd", 'a', "dbc"},
      {"primary leaves, trailing own slots skipped", "abaa", 'a', "b"},
      {"further slot leaves, order kept", "abcb", 'b', "ac"},
      {"absent receiver changes nothing", "abc", 'd', "abc"},
      {"every slot of one receiver", "aaa", 'a', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Receiver r[4] = {Receiver("a"), Receiver("b"), Receiver("c"), Receiver("d")};
    Signal<> s;
    // The letter minus 'a' picks the receiver.
    for (char ch : c.connects) s.connect(&r[ch - 'a'], &Receiver::onEvent);
    s.disconnect(&r[c.leaving - 'a'], true);
    gCalls.clear();
    s.emit();
    std::string order;
    for (const std::string& n : TakeCalls()) order += n;
    EXPECT_EQ(order, c.expectedOrder);
    EXPECT_FALSE(r[c.leaving - 'a'].hasSignal(&s));
    // Each remaining connection calls once, so the count equals the length of the call order.
    EXPECT_EQ(s.connectionCount(), c.expectedOrder.size());
  }
}

TEST_F(SignalTest, NeverConnectedSignalCallsNothing) {
  Signal<int> s;
  s.emit(1);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(s.connectionCount(), 0u);
}

TEST_F(SignalTest, DestroyedListenerLeavesEverySignal) {
  Signal<> s1, s2, s3;
  Receiver other("O");
  {
    Receiver a("A");
    s1.connect(&a, &Receiver::onEvent);
    s2.connect(&other, &Receiver::onEvent);
    s2.connect(&a, &Receiver::onEvent);
    s3.connect(&a, &Receiver::onEvent);
    s3.connect(&other, &Receiver::onEvent);
    EXPECT_EQ(a.signalCount(), 3u);
  }
  // A's destructor removed it from all three signals; s2 and s3 keep their connection to O.
  EXPECT_EQ(s1.connectionCount(), 0u);
  EXPECT_EQ(s2.connectionCount(), 1u);
  EXPECT_EQ(s3.connectionCount(), 1u);
  s1.emit();
  s2.emit();
  s3.emit();
  EXPECT_EQ(TakeCalls(), (V{"O", "O"}));
}

TEST_F(SignalTest, DestroyedSignalLeavesNoEntryInItsReceivers) {
  Receiver a("A"), b("B");
  Signal<> keep;
  keep.connect(&a, &Receiver::onEvent);
  {
    Signal<> s;
    s.connect(&a, &Receiver::onEvent);
    s.connect(&b, &Receiver::onEvent);
    s.connect(&a, &Receiver::onEvent);
    EXPECT_TRUE(a.hasSignal(&s));
    // Two connections to s count as one signal for A.
    EXPECT_EQ(a.signalCount(), 2u);
  }
  // s's destructor removed its entry from A and B, and A still holds keep.
  EXPECT_EQ(a.signalCount(), 1u);
  EXPECT_TRUE(a.hasSignal(&keep));
  EXPECT_EQ(b.signalCount(), 0u);
}

TEST_F(SignalTest, DisconnectAllEmptiesTheListenersRecord) {
  Receiver a("A");
  Signal<> s1, s2;
  s1.connect(&a, &Receiver::onEvent);
  s2.connect(&a, &Receiver::onEvent);
  a.disconnectAll();
  EXPECT_EQ(a.signalCount(), 0u);
  EXPECT_EQ(s1.connectionCount() + s2.connectionCount(), 0u);
}

TEST_F(SignalTest, SlotDisconnectingALaterSlotDuringEmissionSkipsIt) {
  Actor a("A");
  Receiver b("B"), c("C");
  Signal<> s;
  s.connect(&a, &Actor::onEvent);
  s.connect(&b, &Receiver::onEvent);
  s.connect(&c, &Receiver::onEvent);
  a.action = [&] { s.disconnect(&b, true); };
  s.emit();
  // B is removed before the emission reaches it.
  EXPECT_EQ(TakeCalls(), (V{"A", "C"}));
}

TEST_F(SignalTest, PrimaryDisconnectingItselfDuringEmissionStillLetsTheOthersRun) {
  // The promoted last slot moves into the primary place mid-emission; it must
  // be called once, and the middle one too.
  Actor a("A");
  Receiver b("B"), c("C");
  Signal<> s;
  s.connect(&a, &Actor::onEvent);
  s.connect(&b, &Receiver::onEvent);
  s.connect(&c, &Receiver::onEvent);
  a.action = [&] { s.disconnect(&a, true); };
  s.emit();
  EXPECT_EQ(TakeCalls(), (V{"A", "B", "C"}));
  s.emit();
  // On the next emission C is primary and runs first.
  EXPECT_EQ(TakeCalls(), (V{"C", "B"}));
}

TEST_F(SignalTest, ReceiverDestroyedDuringEmissionIsNeverCalled) {
  Actor a("A");
  auto doomed = std::make_unique<Receiver>("D");
  Receiver c("C");
  Signal<> s;
  s.connect(&a, &Actor::onEvent);
  s.connect(doomed.get(), &Receiver::onEvent);
  s.connect(&c, &Receiver::onEvent);
  a.action = [&] { doomed.reset(); };
  s.emit();
  EXPECT_EQ(TakeCalls(), (V{"A", "C"}));
  // The destroyed receiver's connection is gone, leaving A and C.
  EXPECT_EQ(s.connectionCount(), 2u);
}

TEST_F(SignalTest, ReceiverDestroyingItselfDuringEmission) {
  auto* self = new Actor("S");
  Receiver c("C");
  Signal<> s;
  s.connect(self, &Actor::onEvent);
  s.connect(&c, &Receiver::onEvent);
  // The slot deletes its own receiver while the signal is still calling it.
  self->action = [self] { delete self; };
  s.emit();
  EXPECT_EQ(TakeCalls(), (V{"S", "C"}));
  EXPECT_EQ(s.connectionCount(), 1u);
}

TEST_F(SignalTest, SlotConnectedDuringEmissionWaitsForTheNextOne) {
  Actor a("A");
  Receiver b("B");
  Signal<> s;
  s.connect(&a, &Actor::onEvent);
  a.action = [&] {
    s.connect(&b, &Receiver::onEvent);
    a.action = nullptr;
  };
  s.emit();
  // B was connected during the emission but is first called on the next one.
  EXPECT_EQ(TakeCalls(), (V{"A"}));
  s.emit();
  EXPECT_EQ(TakeCalls(), (V{"A", "B"}));
}

TEST_F(SignalTest, SignalDestroyedByItsOwnSlotStopsTheEmission) {
  auto s = std::make_unique<Signal<>>();
  Actor a("A");
  Receiver b("B");
  s->connect(&a, &Actor::onEvent);
  s->connect(&b, &Receiver::onEvent);
  a.action = [&] { s.reset(); };
  s->emit();
  // B is never reached once the signal is gone, and both receivers have dropped their record of
  // it.
  EXPECT_EQ(TakeCalls(), (V{"A"}));
  EXPECT_EQ(a.signalCount(), 0u);
  EXPECT_EQ(b.signalCount(), 0u);
}

TEST_F(SignalTest, NestedEmissionOfTheSameSignalThenDestruction) {
  auto s = std::make_unique<Signal<>>();
  Actor a("A");
  Receiver b("B");
  s->connect(&a, &Actor::onEvent);
  s->connect(&b, &Receiver::onEvent);
  int depth = 0;
  a.action = [&] {
    if (++depth == 1) s->emit();  // the inner emission calls A (depth 2), which destroys it
    else s.reset();
  };
  // The outer emit goes through a raw pointer, since the inner emission leaves s null.
  Signal<>* raw = s.get();
  raw->emit();
  // Outer A, then inner A, which destroys the signal; B runs in neither emission.
  EXPECT_EQ(TakeCalls(), (V{"A", "A"}));
}

// A slot that throws (a command out of memory) ends its emission only: the
// enclosing emission of the same signal still learns when a later slot
// destroys the signal, and stops there.
TEST_F(SignalTest, ASlotThatThrowsLeavesTheSignalAsItWas) {
  auto s = std::make_unique<Signal<>>();
  Actor a("A"), thrower("T");
  Receiver c("C");
  s->connect(&a, &Actor::onEvent);
  s->connect(&thrower, &Actor::onEvent);
  s->connect(&c, &Receiver::onEvent);
  thrower.action = [] { throw std::bad_alloc(); };
  int depth = 0;
  a.action = [&] {
    if (++depth > 1) return;
    EXPECT_THROW(s->emit(), std::bad_alloc);  // the inner emission: A, then T throws
    thrower.action = nullptr;
    s.reset();  // the outer emission must stop here
  };
  s->emit();
  EXPECT_EQ(TakeCalls(), (V{"A", "A", "T"})) << "nothing is called after the signal died";
  // C was never called and lost its link when the signal was destroyed.
  EXPECT_EQ(c.signalCount(), 0u);
}

TEST_F(SignalTest, ConnectsAHandlerOfABaseClassThroughASecondBase) {
  struct Extra {
    virtual ~Extra() = default;
    int pad = 7;
  };
  // Receiver is the second base, so the Derived pointer must be adjusted to reach it; connecting
  // with Receiver's member function checks that conversion.
  struct Derived : Extra, Receiver {
    Derived() : Receiver("D") {}
  };
  Derived d;
  Signal<int> s;
  s.connect(&d, &Receiver::onValue);
  s.emit(5);
  EXPECT_EQ(TakeCalls(), (V{"D5"}));
  EXPECT_TRUE(d.hasSignal(&s));
}

TEST_F(SignalTest, CleanHeapObjectStartsZeroFilled) {
  struct Plain : CleanHeapObject<has_slots<>> {
    int counter;  // deliberately without an initialiser
    void* link;
  };
  // Plain new, not new Plain(), so the members are not value-initialised and any zero must come
  // from CleanHeapObject's allocation.
  auto* p = new Plain;
  EXPECT_EQ(p->counter, 0);
  EXPECT_EQ(p->link, nullptr);
  EXPECT_EQ(p->signalCount(), 0u);
  delete p;
}

}  // namespace
