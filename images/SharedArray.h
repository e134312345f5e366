// An array whose copies share one storage until one of them is changed
// (copy on write). Collection bitmaps hold their encoded pixels and masks in
// it, so that the many bitmaps of a body that all become the same
// replacement board cost one board. Reading never copies; every change goes
// to a storage of this array's own.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <vector>

template <class T>
class SharedArray {
 public:
  SharedArray() = default;
  SharedArray(std::vector<T> values) : items_(std::make_shared<std::vector<T>>(std::move(values))) {}
  SharedArray& operator=(std::vector<T> values) {
    items_ = std::make_shared<std::vector<T>>(std::move(values));
    return *this;
  }

  const std::vector<T>& vector() const { return items_ ? *items_ : Empty(); }
  operator const std::vector<T>&() const { return vector(); }
  bool empty() const { return vector().empty(); }
  size_t size() const { return vector().size(); }
  const T* data() const { return vector().data(); }
  const T& operator[](size_t i) const { return vector()[i]; }
  typename std::vector<T>::const_iterator begin() const { return vector().begin(); }
  typename std::vector<T>::const_iterator end() const { return vector().end(); }

  // The storage of this array alone, for changing it.
  std::vector<T>& edit() {
    if (!items_) {
      items_ = std::make_shared<std::vector<T>>();
    } else if (items_.use_count() > 1) {
      items_ = std::make_shared<std::vector<T>>(*items_);
    }
    return *items_;
  }
  void clear() { items_.reset(); }
  void reserve(size_t n) { edit().reserve(n); }
  void push_back(const T& value) { edit().push_back(value); }
  template <class It>
  void assign(It first, It last) {
    items_ = std::make_shared<std::vector<T>>(first, last);
  }
  void assign(size_t n, const T& value) { items_ = std::make_shared<std::vector<T>>(n, value); }

  // True when both use the same storage (for tests).
  bool sharesWith(const SharedArray& other) const { return items_ && items_ == other.items_; }

  friend bool operator==(const SharedArray& a, const SharedArray& b) { return a.vector() == b.vector(); }
  friend bool operator!=(const SharedArray& a, const SharedArray& b) { return !(a == b); }
  friend bool operator==(const SharedArray& a, const std::vector<T>& b) { return a.vector() == b; }
  friend bool operator==(const std::vector<T>& a, const SharedArray& b) { return a == b.vector(); }
  friend void PrintTo(const SharedArray& a, std::ostream* out) {
    *out << a.size() << " items";
  }

 private:
  static const std::vector<T>& Empty() {
    static const std::vector<T> empty;
    return empty;
  }

  std::shared_ptr<std::vector<T>> items_;
};
