#pragma once

#include <memory>

namespace vexa::fuzz {

// A stack, and a place in the code that runs on it.
class Fiber {
 public:
  // The caller's own.
  Fiber();
  // Starts at `entry`, which never returns.
  explicit Fiber(void (*entry)());
  Fiber(Fiber&&) noexcept;
  ~Fiber();

  // Leaves this fiber, which is the running one. Returns when another switches back to it.
  void switch_to(Fiber& next);

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace vexa::fuzz
