/*
 * Keeps the host's callbacks and is the path by which packets, reports and log lines reach them.
 * Each call first takes a pass at a shared gate, then reads its callback, so a thread that stores
 * new callbacks and then waits at the gate can tell when calls into the old ones have ended.
 */
#include "Tessell2/runtime/callbacks.h"

#include <atomic>

#include "platform/callback_gate.h"

namespace vexa::engine {
namespace {

// Apart from the engine's state, so that every stage can log and report without being handed it.
constinit struct {
  std::atomic<TessellSendCallback> send_cb = nullptr;
  std::atomic<TessellReportCallback> report_cb = nullptr;
  std::atomic<TessellLogCallback> log_cb = nullptr;
  platform::CallbackGate gate;
} installed;

// The result views the list's own words and must not outlive the list.
Bytes bytes_of(std::initializer_list<uint16_t> words) { return wire_bytes(Words(words)); }

}  // namespace

void store_callbacks(const Callbacks& callbacks) {
  installed.send_cb = callbacks.send_cb;
  installed.report_cb = callbacks.report_cb;
  installed.log_cb = callbacks.log_cb;
}

void await_callbacks(uint32_t timeout_ms) { installed.gate.await_others(timeout_ms); }

bool inside_callback() { return installed.gate.holds_current_thread(); }

int send_packet(Bytes packet) {
  // The pass comes before the load. In the other order a thread could hold an old pointer while
  // await_callbacks() sees nobody inside.
  const platform::CallbackGate::Pass pass(installed.gate);
  const TessellSendCallback send_cb = installed.send_cb;
  return send_cb ? send_cb(packet.data(), static_cast<int>(packet.size())) : -1;
}

int send_packet(std::initializer_list<uint16_t> words) { return send_packet(bytes_of(words)); }

int send_report_to_host(std::initializer_list<uint16_t> head, Bytes body) {
  // Room for the zero word and 4095 more, 8192 bytes; `head` counts towards the limit.
  alignas(uint16_t) std::array<uint8_t, 2 + 2 * max_report_words> buffer;
  WireWriter report(buffer);
  report.u16(0).bytes(bytes_of(head)).bytes(body);
  if (!report.ok()) return -1;

  const platform::CallbackGate::Pass pass(installed.gate);
  // One load serves both the test and the call, so a concurrent store cannot put a null between
  // them.
  const TessellReportCallback report_cb = installed.report_cb;
  return report_cb ? report_cb(0, buffer.data(), static_cast<int>(report.position())) : -1;
}

int send_report_to_host(Words report) { return send_report_to_host({}, wire_bytes(report)); }

int send_report_to_host(std::initializer_list<uint16_t> report) {
  return send_report_to_host(report, {});
}

bool has_log_callback() { return installed.log_cb != nullptr; }

void send_log_line(const char* line) {
  const platform::CallbackGate::Pass pass(installed.gate);
  if (const TessellLogCallback log_cb = installed.log_cb) log_cb(line);
}

}  // namespace vexa::engine
