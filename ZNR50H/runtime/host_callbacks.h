// The way to the host. No lock is held during a callback, so a callback may call any export.
#pragma once

#include <atomic>
#include <string>

#include "common/wire.h"
#include "platform/callback_gate.h"
#include "vexa/touch.h"

namespace vexa::touch {

class HostCallbacks {
 public:
  void set(TouchSendCallback send_callback, TouchLogCallback log_callback);
  // No callback starts after this, and those running on other threads get a second to return.
  void forget();

  void send(Bytes packet);
  void log_touch_error(const std::string& message);

 private:
  std::atomic<TouchSendCallback> send_ = nullptr;
  std::atomic<TouchLogCallback> log_ = nullptr;
  platform::CallbackGate gate_;
};

}  // namespace vexa::touch
