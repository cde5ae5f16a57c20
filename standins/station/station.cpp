/*
 * Joins a simulated panel and chip to a board and drives them scan by scan. With an engine, it
 * installs the engine's configuration and uses a chip whose frames are fetched through the receive
 * callback. Without one, it compiles a touch.cfg and sends the chip's packets in parts, unasked.
 * frame_fetched_ links the callback to step, which waits for it.
 */
#include "standins/station/station.h"

#include "platform/process.h"
#include "standins/files.h"
#include "standins/touch_chip/config_writer.h"

namespace vexa::standin {
namespace {

// As examples/touch_sample.txt has them.
constexpr int touch_panel_rows = 32;
constexpr int touch_panel_columns = 20;
// Less than a frame, so that frames travel in parts.
constexpr size_t touch_part_size = 600;
constexpr uint32_t patience_ms = 30'000;

std::optional<Configuration> engine_config_of(const ProcessingLibrary& library,
                                              const ConfigChanges& changes) {
  if (!library.engine) return std::nullopt;
  Configuration config(*library.engine);
  // A slow machine must not send the chip to sleep.
  config.set("T_IdleOut", UINT16_MAX);
  // Applied last, so a change can override T_IdleOut too.
  for (const auto& [name, value] : changes.engine_settings) config.set(name, value);
  return config;
}

}  // namespace

// Members initialise in the order of their declaration, so the class has to declare engine_config
// after library and before config_path and panel.
Station::Station(const ProcessingLibrary& processing_library, const BoardModel& board_model,
                 const ConfigChanges& changes)
    : library(processing_library),
      model(board_model),
      engine_config(engine_config_of(library, changes)),
      config_path(engine_config ? engine_config->path() : platform::host_directory() + "touch.cfg"),
      panel(engine_config ? engine_config->get("row") : touch_panel_rows,
            engine_config ? engine_config->get("col") : touch_panel_columns),
      board(model) {
  panel.set_conditions({.baseline_spread = 10, .noise_rms = 2});
  if (!engine_config) {
    write_bytes(config_path, compile_touch_config(sample_touch_source() + changes.touch_source));
    touch_chip_.emplace(panel);
    return;
  }
  engine_config->install();
  engine_chip_.emplace(*library.engine, panel, engine_config->wiring());
  board.connect_chip({.receive = [this](Bytes message) {
    const ChipPacket reply = engine_chip_->receive(message).reply;
    if (!reply.empty()) board.send_packet(reply);
    // Set only after the reply has gone to the board, so that step does not reach wait_until_read
    // too early.
    if (WireReader(reply).u16() == frame_packet_id) frame_fetched_.set();
  }});
}

void Station::scan() { send_scan(); }

bool Station::step() {
  // Comes before the send, because the fetch may follow at once and a later reset would erase its
  // signal.
  frame_fetched_.reset();
  if (send_scan() && !frame_fetched_.wait(patience_ms)) return false;
  return board.wait_until_read(patience_ms);
}

bool Station::send_scan() {
  if (touch_chip_) {
    board.send_in_parts(touch_chip_->next_packet(), touch_part_size);
    return false;
  }
  const ChipPacket packet = engine_chip_->scan();
  if (!packet.empty()) board.send_packet(packet);
  // True only if the chip announced a frame; after any other packet, step would wait for a fetch
  // in vain.
  return WireReader(packet).u16() == frame_ready_id;
}

}  // namespace vexa::standin
