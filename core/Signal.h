// Signals and slots: a widget owns a Signal and emits it when the user does
// something; interested objects connect one of their member functions.
//
// Order: the primary slot first, then the further slots in connection order.
// Re-entrancy: an emission works from a snapshot of the connections taken at
// its start and calls a snapshot entry only while that very connection still
// exists, so a slot disconnected (or whose receiver is destroyed) during the
// emission is never called, and slots connected meanwhile wait for the next
// emission. The signal itself may be destroyed by one of its slots, and a
// slot's exception leaves the signal as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/SignalListener.h"
#include "core/StringUtil.h"

// The type-independent part of a signal, through which listeners leave it.
class SignalBase {
 public:
  SignalBase() = default;
  SignalBase(const SignalBase&) = delete;
  SignalBase& operator=(const SignalBase&) = delete;
  virtual ~SignalBase() = default;

  // Removes every connection of the receiver (whatever its function). When the
  // primary slot is the receiver's, the last further slot of another receiver
  // becomes the primary. With unregister set the receiver forgets the signal.
  virtual void disconnect(SignalListener* receiver, bool unregister) = 0;

 protected:
  // Serial number given to each new connection; never 0.
  static uint64_t nextConnectionId();
};

// One connection: a receiver and one of its member functions.
template <class... Args>
struct Slot {
  using Invoker = void (*)(SignalListener*, const unsigned char*, Args...);
  struct Probe : SignalListener {};
  static constexpr size_t kMethodBytes = sizeof(void (Probe::*)());

  SignalListener* receiver = nullptr;
  Invoker invoke = nullptr;
  uint64_t id = 0;  // = 0 until connected; unique per connection
  alignas(void*) unsigned char method[kMethodBytes] = {};

  // Builds the slot for receiver->fn(args...); fn may belong to a base class
  // of the receiver.
  template <class R, class C>
  static Slot make(R* receiver, void (C::*fn)(Args...)) {
    static_assert(std::is_base_of<SignalListener, R>::value, "receivers derive from SignalListener");
    static_assert(std::is_base_of<C, R>::value, "the function must belong to the receiver's class");
    static_assert(sizeof(fn) <= kMethodBytes, "member function pointer too large");
    Slot s;
    s.receiver = receiver;
    std::memcpy(s.method, &fn, sizeof(fn));
    s.invoke = [](SignalListener* r, const unsigned char* m, Args... args) {
      void (C::*f)(Args...);
      std::memcpy(&f, m, sizeof(f));
      (static_cast<R*>(r)->*f)(args...);
    };
    return s;
  }
  // True when nothing is connected here.
  bool empty() const { return receiver == nullptr; }
};

template <class... Args>
class Signal : public SignalBase {
 public:
  using SlotType = Slot<Args...>;

  Signal() = default;
  // Every receiver forgets this signal.
  ~Signal() override {
    if (!primary_.empty()) primary_.receiver->removeSignal(this);
    for (const SlotType& s : further_) s.receiver->removeSignal(this);
    further_.clear();
    primary_ = SlotType();
    if (destroyed_) *destroyed_ = true;
  }

  // Adds a connection; the receiver records the signal first. A connection
  // that exists already is added again (and then called twice).
  void connect(const SlotType& slot) {
    if (slot.empty()) return;
    slot.receiver->addSignal(this);
    SlotType s = slot;
    s.id = nextConnectionId();
    if (primary_.empty()) {
      primary_ = s;
    } else {
      reserveSlots(static_cast<uint32_t>(further_.size() + 1));
      further_.push_back(s);
    }
  }
  // Connects receiver->fn.
  template <class R, class C>
  void connect(R* receiver, void (C::*fn)(Args...)) {
    connect(SlotType::make(receiver, fn));
  }

  void disconnect(SignalListener* receiver, bool unregister = true) override {
    if (!primary_.empty()) {
      if (primary_.receiver == receiver) {
        size_t i = further_.size();
        while (i > 0 && further_[i - 1].receiver == receiver) --i;
        if (i == 0) {
          primary_ = SlotType();
          further_.clear();
        } else {
          primary_ = further_[i - 1];
          further_.erase(further_.begin() + static_cast<std::ptrdiff_t>(i - 1));
        }
      }
      size_t kept = 0;
      for (size_t i = 0; i < further_.size(); ++i)
        if (further_[i].receiver != receiver) further_[kept++] = further_[i];
      further_.resize(kept);
    }
    if (unregister && receiver) receiver->removeSignal(this);
  }

  // Grows the further array to NextPowerOfTwo(minCapacity) slots.
  void reserveSlots(uint32_t minCapacity) {
    if (further_.capacity() < minCapacity) further_.reserve(NextPowerOfTwo(minCapacity));
  }

  // Calls every connection, primary first.
  void emit(Args... args) {
    if (primary_.empty()) return;
    std::vector<SlotType> snapshot;
    snapshot.reserve(further_.size() + 1);
    snapshot.push_back(primary_);
    snapshot.insert(snapshot.end(), further_.begin(), further_.end());

    // However the emission ends (a slot may throw), the enclosing emission's
    // flag is put back, or told that the signal died: a flag left pointing
    // into this finished call would be written by a later destruction.
    struct Scope {
      bool*& flag;
      bool* outer;
      bool destroyed;
      ~Scope() {
        if (!destroyed) flag = outer;
        else if (outer) *outer = true;  // enclosing emissions must stop too
      }
    } scope{destroyed_, destroyed_, false};
    destroyed_ = &scope.destroyed;
    for (const SlotType& s : snapshot) {
      if (!holds(s.id)) continue;
      s.invoke(s.receiver, s.method, args...);
      if (scope.destroyed) return;
    }
  }

  // Queries for tests and assertions.
  const SlotType& primarySlot() const { return primary_; }
  const std::vector<SlotType>& furtherSlots() const { return further_; }
  size_t connectionCount() const { return primary_.empty() ? 0 : further_.size() + 1; }

 private:
  bool holds(uint64_t id) const {
    if (primary_.id == id) return !primary_.empty();
    for (const SlotType& s : further_)
      if (s.id == id) return true;
    return false;
  }

  SlotType primary_;
  std::vector<SlotType> further_;
  bool* destroyed_ = nullptr;  // set while emitting: tells the emission the signal died
};
