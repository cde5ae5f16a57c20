#pragma once

namespace vexa {

// Keeps an exception from crossing an export: gives `failure` in its place.
template <typename Result, typename Action>
Result guarded(Result failure, Action action) noexcept {
  try {
    return action();
  } catch (...) {
    return failure;
  }
}

}  // namespace vexa
