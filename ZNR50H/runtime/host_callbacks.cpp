#include "ZNR50H/runtime/host_callbacks.h"

#include <algorithm>

#include "common/format.h"
#include "platform/clock.h"

namespace vexa::touch {
namespace {

constexpr uint32_t last_call_wait_ms = 1000;
constexpr size_t usual_callers = 16;

}  // namespace

// Takes the callbacks as they are now, and lists the thread as a caller while it lives.
class HostCallbacks::Call {
 public:
  explicit Call(HostCallbacks& host) : host_(host) {
    const platform::Guard guard(host_.lock_);
    functions = host_.functions_;
    host_.callers_.push_back(platform::current_thread_id());
  }
  ~Call() {
    const platform::Guard guard(host_.lock_);
    auto& callers = host_.callers_;
    callers.erase(std::find(callers.begin(), callers.end(), platform::current_thread_id()));
  }

  Functions functions;

 private:
  HostCallbacks& host_;
};

HostCallbacks::HostCallbacks() { callers_.reserve(usual_callers); }

void HostCallbacks::set(TouchSendCallback send_callback, TouchLogCallback log_callback) {
  const platform::Guard guard(lock_);
  functions_ = {send_callback, log_callback};
}

void HostCallbacks::forget() {
  set(nullptr, nullptr);
  const uint64_t deadline = platform::milliseconds() + last_call_wait_ms;
  while (others_are_calling() && platform::milliseconds() < deadline) platform::sleep_ms(1);
}

void HostCallbacks::send(Bytes packet) {
  const Call call(*this);
  if (call.functions.send) call.functions.send(0, packet.data(), static_cast<int>(packet.size()));
}

void HostCallbacks::log_touch_error(const std::string& message) {
  const std::string line = format_text("Error|Touch DLL: %s||", message.c_str());
  const Call call(*this);
  if (call.functions.log) call.functions.log(line.c_str());
}

bool HostCallbacks::others_are_calling() {
  const platform::Guard guard(lock_);
  return std::any_of(callers_.begin(), callers_.end(), [](platform::ThreadId caller) {
    return caller != platform::current_thread_id();
  });
}

}  // namespace vexa::touch
