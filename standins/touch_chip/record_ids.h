// The numbers of the frame record format, for the stand-in's writer and its reader.
#pragma once

#include <cstdint>

namespace vexa::standin::record_id {

inline constexpr uint16_t packet_id = 0x0800;
inline constexpr uint32_t record_tag = 0xA000;

enum Section : uint32_t {
  header_section = 0xA100,
  image_section = 0xA200,
  profile_section = 0xA500,
  capture_section = 0xA600,
};

enum HeaderRecord : uint32_t { geometry, header_image, report_summary, report_touch };
enum ScanRecord : uint32_t { parameters = 1, touch_set, noise_set, baseline_set };

// In the capture list. Every lower number is that of a stage.
enum StateRecord : uint32_t {
  search_status = 0xFFFF0000,
  search_params = 0xFFFF0001,
  capture_end = 0xFFFFFFFF,
};

}  // namespace vexa::standin::record_id
