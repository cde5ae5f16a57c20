// The library's face: the exports and the hooks. include/vexa/engine.h is their manual.
#include "Tessell2/runtime/engine.h"
#include "Tessell2/runtime/host_control.h"
#include "Tessell2/runtime/protocol.h"
#include "common/fixed_point.h"
#include "platform/library.h"
#include "vexa/engine.h"

using namespace vexa;
using namespace vexa::engine;

namespace {

// Exists from on_library_load to on_library_unload; the exports below work on this one engine.
platform::LibraryState<Engine> state;

constexpr uint16_t no_packet = 0;
constexpr uint16_t reset_notice = 0x00E9;
constexpr uint16_t register_read_reply = 0x01D1;
constexpr int frame_ready = 1;

// Expects {id, byte count, payload} and nothing behind it; a packet that is too short or too long
// gives -1.
int take_chip_packet(ChipLink& link, Bytes packet) {
  WireReader reader(packet);
  const uint16_t id = reader.u16();
  const Bytes payload = reader.bytes(reader.u16());
  if (!reader.ok() || reader.remaining() != 0) return -1;

  // Tested before engine_running, because that flag is still false during a start or reset, when
  // the bring-up may be waiting for register replies.
  if (id == register_read_reply) {
    deliver_register_reply(link, payload);
  } else if (id == no_packet || !link.engine_running) {
    // Dropping such a packet is no error, so the host gets 0.
    return 0;
  } else if (id == reset_notice) {
    log_debug("%s", variant::reset_notice_text);
    send_config_status_report();
  } else {
    // Any id not picked out above is taken for a frame.
    deliver_frame(link, payload);
  }
  return 0;
}

}  // namespace

void vexa::on_library_load() { state.create(); }

void vexa::on_library_unload() {
  // The threads work on the engine, so they are told to stop and joined before it is destroyed.
  shutdown_engine(*state);
  state.destroy();
}

int VEXA_CALL Tessell_Init(TessellSendCallback send_cb, TessellReportCallback report_cb,
                           TessellLogCallback log_cb, const char* /* path */) {
  return guarded_and_logged(-1, [&] { return start_engine(*state, {send_cb, report_cb, log_cb}); });
}

// A malformed packet gives -1, but an exception gives 0 and shows up just in the log.
int VEXA_CALL Tessell_CopyData(const uint8_t* packet, int length) {
  return guarded_and_logged(
      0, [&] { return take_chip_packet(state->link, caller_span(packet, length)); });
}

int VEXA_CALL Tessell_Interrupt(int value) {
  if (value == frame_ready) state->link.interrupt_event.set();
  return 0;
}

// Hands out a pointer into the store, not a copy. Without a record the result is -1, the count is
// set to 0 if the caller passed one, and `*record` is left as it was.
int VEXA_CALL Tessell_GetConfig(uint32_t** record, int* word_count) {
  // No lock: hosts call this from the report callback, on the thread that delivers the chip's
  // replies.
  const bool available = record && word_count && state->store.record_built;
  if (word_count) *word_count = available ? variant::config_record_words : 0;
  if (!available) return -1;
  *record = state->store.record.data();
  return 0;
}

int VEXA_CALL Tessell_SetConfig(const uint32_t* record, int word_count) {
  return guarded_and_logged(-1, [&] {
    if (!import_host_record(state->store, caller_span(record, word_count))) return -1;
    // Sent after the import has succeeded, so a refused record causes no report.
    send_config_status_report();
    return 0;
  });
}

int VEXA_CALL Tessell_Ctrl(const uint8_t* packet, int length) {
  return guarded_and_logged(
      -1, [&] { return handle_host_packet(*state, caller_span(packet, length)); });
}

// Compares the low 16 bits of each argument, so 0x10005 passes for a generation of 5.
int VEXA_CALL Tessell_CheckTLCompatibility(int generation, int engine_type) {
  const bool matches =
      low16(generation) == variant::generation && low16(engine_type) == variant::engine_type;
  return matches ? 0 : -1;
}

// Failure is 1 here, not -1 as in the other exports, and a null path is treated as an empty one.
int VEXA_CALL Tessell_LoadTLConfig(const char* path) {
  return guarded_and_logged(1, [&] {
    if (load_host_file(state->store, path ? path : "")) return 0;
    log_error("Failed to parse tessell cfg file");
    return 1;
  });
}
