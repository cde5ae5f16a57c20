// What the processing of one frame yields, for the report builder.
#pragma once

#include <array>
#include <cstdint>

namespace vexa::touch {

inline constexpr int max_report_slots = 20;
inline constexpr int max_slot_entries = 10;

struct TouchEntry {
  int32_t id;
  int32_t x;  // output units
  int32_t y;
  int32_t raw_x;  // as tracked, before smoothing and the lock
  int32_t raw_y;
  int32_t weak_peak;
  int32_t major_axis;  // 1/10 node pitch
  int32_t minor_axis;
  int32_t orientation;  // degrees
  int32_t shape_valid;
  int32_t amplitude;
};

// The touches at one sub-frame position.
struct ReportSlot {
  bool large_object;
  bool touch_present;
  int32_t entry_count;
  std::array<TouchEntry, max_slot_entries> entries;
  uint8_t buttons;  // bit i: self channel i is on
};

// What the frequency search wants the chip to scan next.
struct SearchRequest {
  bool hold;  // the frame's report is emptied
  bool valid;
  uint16_t frequency_index;
  uint16_t scan_kind;
  uint16_t candidate_count;
  std::array<uint16_t, 8> candidates;
};

struct TouchOutput {
  int32_t slot_count;  // 0 when the frame was not processed
  std::array<ReportSlot, max_report_slots> slots;
  SearchRequest request;
};

}  // namespace vexa::touch
