// The last few values of a series.
#pragma once

#include "common/fixed_list.h"

namespace vexa::touch {

// Appends a value. The oldest makes way when the list is full.
template <typename Item, int capacity>
void push_recent(FixedList<Item, capacity>& list, const Item& item) {
  if (list.full()) list.erase(0);
  list.push(item);
}

template <typename Item, int capacity>
const Item& recent(const FixedList<Item, capacity>& list, int steps_back = 0) {
  return list[list.size() - 1 - steps_back];
}

}  // namespace vexa::touch
