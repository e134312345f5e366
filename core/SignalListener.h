// The receiving side of signals: every object that connects one of its member
// functions to a Signal derives from SignalListener, which remembers the
// signals it is connected to so that it can leave all of them when it is
// closed or destroyed.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

class SignalBase;

class SignalListener {
 public:
  SignalListener() = default;
  SignalListener(const SignalListener&) = delete;
  SignalListener& operator=(const SignalListener&) = delete;
  // Leaves every signal still connected to this object.
  virtual ~SignalListener();

  // Records a signal this object is connected to (once, however often).
  void addSignal(SignalBase* signal);
  // Forgets a signal; nothing when it is not recorded.
  void removeSignal(SignalBase* signal);
  // Removes this object's connections from every recorded signal and empties
  // the record. Safe to call during an emission of any of those signals.
  void disconnectAll();

  // Number of signals recorded (for tests and assertions).
  size_t signalCount() const { return signals_.size(); }
  // Whether the signal is recorded.
  bool hasSignal(const SignalBase* signal) const;

 private:
  std::vector<SignalBase*> signals_;
};

// The listener base that receivers derive from; it adds nothing.
template <class T = void>
class has_slots : public SignalListener {};

// Zero-filled heap block for CleanHeapObject, and its release. Kept out of
// line: inlined next to a constructor, the pair confuses GCC's check for
// mismatched new and delete.
void* AllocateZeroFilled(size_t size);
void FreeZeroFilled(void* p) noexcept;

// Base for objects that are allocated zero-filled (windows and structure
// member listeners): their plain fields start at 0 without initialisers.
template <class Base>
class CleanHeapObject : public Base {
 public:
  static void* operator new(size_t size) { return AllocateZeroFilled(size); }
  static void operator delete(void* p) noexcept { FreeZeroFilled(p); }
};
