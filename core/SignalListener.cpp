/*
 * Keeps, for each listener, an unordered list of the signals it is connected to. Signals add and
 * remove themselves through addSignal and removeSignal, and the destructor leaves them all. Also
 * hands out connection serial numbers and zero-filled heap blocks.
 */
#include "core/SignalListener.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/Signal.h"

uint64_t SignalBase::nextConnectionId() {
  static uint64_t next = 0;
  // The counter is pre-incremented, so the first id is 1 and 0 stays free to mark an unconnected
  // slot.
  return ++next;
}

SignalListener::~SignalListener() { disconnectAll(); }

void SignalListener::addSignal(SignalBase* signal) {
  if (std::find(signals_.begin(), signals_.end(), signal) == signals_.end()) signals_.push_back(signal);
}

void SignalListener::removeSignal(SignalBase* signal) {
  auto it = std::find(signals_.begin(), signals_.end(), signal);
  if (it == signals_.end()) return;
  *it = signals_.back();
  signals_.pop_back();
}

void SignalListener::disconnectAll() {
  // Take the list first: the signals must not edit it while it is walked.
  std::vector<SignalBase*> list;
  list.swap(signals_);
  // unregister is false because the swap has already emptied the record.
  for (SignalBase* s : list) s->disconnect(this, false);
}

bool SignalListener::hasSignal(const SignalBase* signal) const {
  return std::find(signals_.begin(), signals_.end(), signal) != signals_.end();
}

void* AllocateZeroFilled(size_t size) {
  void* p = ::operator new(size);
  std::memset(p, 0, size);
  return p;
}

void FreeZeroFilled(void* p) noexcept { ::operator delete(p); }
