// The way to the host. No lock is held during a callback, so a callback may call any export.
#pragma once

#include <string>
#include <vector>

#include "common/wire.h"
#include "platform/thread.h"
#include "vexa/touch.h"

namespace vexa::touch {

class HostCallbacks {
 public:
  HostCallbacks();

  void set(TouchSendCallback send_callback, TouchLogCallback log_callback);
  // No callback starts after this, and those running on other threads get a second to return.
  void forget();

  void send(Bytes packet);
  void log_touch_error(const std::string& message);

 private:
  struct Functions {
    TouchSendCallback send = nullptr;
    TouchLogCallback log = nullptr;
  };
  class Call;

  bool others_are_calling();

  platform::Lock lock_;
  Functions functions_;
  std::vector<platform::ThreadId> callers_;  // one entry for each callback that is running
};

}  // namespace vexa::touch
