/*
 * Passes packets and log lines to whichever callbacks the host has set, and does nothing while
 * there are none.
 */
#include "ZNR50H/runtime/host_callbacks.h"

#include "common/format.h"

namespace vexa::touch {

void HostCallbacks::set(TouchSendCallback send_callback, TouchLogCallback log_callback) {
  send_ = send_callback;
  log_ = log_callback;
}

void HostCallbacks::forget() {
  constexpr uint32_t last_call_wait_ms = 1000;
  set(nullptr, nullptr);
  gate_.await_others(last_call_wait_ms);
}

void HostCallbacks::send(Bytes packet) {
  // The pass comes before the pointer is read. forget() clears the pointer and then waits, so a
  // send either finds null or is waited for.
  const platform::CallbackGate::Pass pass(gate_);
  const TouchSendCallback callback = send_;
  if (callback) callback(0, packet.data(), static_cast<int>(packet.size()));
}

void HostCallbacks::log_touch_error(const std::string& message) {
  const std::string line = format_text("Error|Touch DLL: %s||", message.c_str());
  const platform::CallbackGate::Pass pass(gate_);
  const TouchLogCallback callback = log_;
  if (callback) callback(line.c_str());
}

}  // namespace vexa::touch
