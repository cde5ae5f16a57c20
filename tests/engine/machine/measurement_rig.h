// What the scenarios of the manufacturing tests and of the tuning share.
#pragma once

#include "tests/engine/rig/engine_test.h"

namespace vexa::test {

inline constexpr int panel_rows = 10;
inline constexpr int panel_cols = 7;

// A small panel whose lines are spread over the chip, so that every group of channels has some.
inline standin::Configuration small_config(const EngineKind& kind, int split_rows = 0) {
  const auto spread = [](int lines, int channels) {
    std::vector<uint8_t> wires(channels, standin::Wiring::unused);
    for (uint8_t line = 0; line < lines; ++line) wires[line * channels / lines] = line;
    return wires;
  };
  const standin::RegisterMap& map = standin::register_map(kind.chip);
  const int rows = panel_rows + split_rows;
  return test_config(kind)
      .set_panel(rows, panel_cols, split_rows)
      .set_wiring({spread(rows, map.drive_channels), spread(panel_cols, map.sense_channels)});
}

// A frame with its head, as the board would hand it over.
inline void deliver_frame(Rig& rig, int sample_count) {
  const auto bytes = static_cast<uint16_t>(2 * sample_count);
  Words packet{standin::frame_packet_id, static_cast<uint16_t>(bytes + 6), 0, 0, bytes};
  packet.resize(packet.size() + sample_count, 0x7000);
  rig.deliver(to_bytes(packet));
}

inline std::vector<uint16_t> ids_of(const std::vector<Report>& reports) {
  std::vector<uint16_t> ids;
  for (const Report& report : reports) ids.push_back(report[0]);
  return ids;
}

}  // namespace vexa::test
