/*
 * Prepares a frame and a listener, then brings up the bridge around the probe engine: connect,
 * load, and last a setup message sent through the listener.
 */
#include "bench/probed_bridge.h"

#include <array>
#include <stdexcept>

namespace vexa::bench {
namespace {

constexpr uint16_t frame_id = 0x0800;
constexpr uint16_t interrupt_mode_id = 0x00DE;
constexpr uint16_t sample_bytes = 2 * ProbedBridge::nodes;
constexpr int probe_engine_type = 5;

// Without a data callback the bridge delivers nothing.
void VEXA_CALL ignore_data(const uint8_t*, int) {}

}  // namespace

ProbedBridge::ProbedBridge(std::function<void()> on_frame) : frame(10 + sample_bytes) {
  // The length field leaves out itself and the id: 1872 samples give 3744 bytes, a field of 3750
  // and a frame of 3754.
  WireWriter(frame).u16(frame_id).u16(6 + sample_bytes);
  listener.on_call = [on_frame, size = frame.size()](const char*, Bytes bytes) {
    // Calls are told apart by size alone, so one of any other length is not counted.
    if (bytes.size() == size) on_frame();
    return 0;
  };
  decltype(&Probe_Listen) listen;
  if (!engine.bind(listen, "Probe_Listen")) throw std::runtime_error("there is no probe");
  listen(&listener);

  bridge.initialize(0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, ignore_data);
  if (bridge.connect(0, nullptr, 0) != VEXA_READY ||
      bridge.load_engine(probe_engine_type, 0, "") != VEXA_OK) {
    throw std::runtime_error("the bridge does not start");
  }
  std::array<uint8_t, 36> setup{};
  WireWriter(setup).u16(interrupt_mode_id).seek(12).u16(sample_bytes);
  listener.send(setup.data(), static_cast<int>(setup.size()));
}

}  // namespace vexa::bench
