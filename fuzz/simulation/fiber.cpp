#include "fuzz/simulation/fiber.h"

#include <sanitizer/common_interface_defs.h>
#include <ucontext.h>

#include <vector>

namespace vexa::fuzz {

struct Fiber::Native {
  static constexpr size_t stack_bytes = 1 << 20;  // as a thread has on Windows

  ucontext_t context;
  std::vector<std::byte> stack;
  void (*entry)() = nullptr;

  // What the address sanitizer has to be told at each switch.
  const void* stack_bottom = nullptr;
  size_t stack_size = 0;
  void* fake_stack = nullptr;

  static inline Native* leaving = nullptr;
  static inline Native* arriving = nullptr;

  static void arrive() {
    __sanitizer_finish_switch_fiber(arriving->fake_stack, &leaving->stack_bottom,
                                    &leaving->stack_size);
  }

  static void begin() {
    arrive();
    arriving->entry();
  }
};

Fiber::Fiber() : native_(std::make_unique<Native>()) {}

Fiber::Fiber(void (*entry)()) : Fiber() {
  Native& self = *native_;
  self.entry = entry;
  self.stack.resize(Native::stack_bytes);
  self.stack_bottom = self.stack.data();
  self.stack_size = self.stack.size();
  getcontext(&self.context);
  self.context.uc_stack = {.ss_sp = self.stack.data(), .ss_size = self.stack.size()};
  makecontext(&self.context, Native::begin, 0);
}

Fiber::Fiber(Fiber&&) noexcept = default;
Fiber::~Fiber() = default;

// Not swapcontext(): there the sanitizer forgets the bounds of every variable on the stack.
void Fiber::switch_to(Fiber& next) {
  Native::leaving = native_.get();
  Native::arriving = next.native_.get();
  volatile bool returned = false;
  getcontext(&native_->context);
  if (returned) return Native::arrive();

  returned = true;
  __sanitizer_start_switch_fiber(&native_->fake_stack, next.native_->stack_bottom,
                                 next.native_->stack_size);
  setcontext(&next.native_->context);
}

}  // namespace vexa::fuzz
