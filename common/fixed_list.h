// A list of bounded length that never allocates.
#pragma once

#include <algorithm>
#include <array>

namespace vexa {

template <typename Item, int capacity>
class FixedList {
 public:
  constexpr int size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr bool full() const { return size_ == capacity; }

  constexpr Item* begin() { return items_.data(); }
  constexpr Item* end() { return items_.data() + size_; }
  constexpr const Item* begin() const { return items_.data(); }
  constexpr const Item* end() const { return items_.data() + size_; }

  // A place beyond the size keeps the item that it last held.
  constexpr Item& operator[](int index) { return items_[index]; }
  constexpr const Item& operator[](int index) const { return items_[index]; }

  constexpr void clear() { size_ = 0; }

  // False, with the item dropped, if the list is full.
  constexpr bool push(const Item& item) {
    if (full()) return false;
    items_[size_++] = item;
    return true;
  }

  // Later items move up.
  constexpr void erase(int index) {
    std::move(begin() + index + 1, end(), begin() + index);
    --size_;
  }

  template <typename Predicate>
  constexpr void erase_if(Predicate doomed) {
    for (int index = 0; index < size_;) {
      if (doomed(items_[index])) {
        erase(index);
      } else {
        ++index;
      }
    }
  }

  // The first item that fits, or null.
  template <typename Predicate>
  constexpr Item* find_if(Predicate fits) {
    Item* const found = std::find_if(begin(), end(), fits);
    return found == end() ? nullptr : found;
  }
  template <typename Predicate>
  constexpr const Item* find_if(Predicate fits) const {
    const Item* const found = std::find_if(begin(), end(), fits);
    return found == end() ? nullptr : found;
  }

 private:
  std::array<Item, capacity> items_{};
  int size_ = 0;
};

}  // namespace vexa
