#pragma once

#include <optional>

#include "ZNR50H/config/search_config.h"
#include "ZNR50H/records/scan_input.h"

namespace vexa::touch {

// The decoded view of one record. Every span lies in the bytes that were decoded.
struct FrameDescriptor {
  uint32_t frame_word = 0;
  Bytes sections;

  ScanInput scan;  // without its blocks, which depend on the scan kind
  Bytes header_image;
  BlockSet touch_set;
  BlockSet noise_set;
  BlockSet baseline_set;
  std::optional<FrequencyTable> frequency_table;

  // The payloads of the state records of a capture list that the host has fed back.
  Bytes search_status;
  Bytes search_params;
  Bytes moisture_flag;
};

// Finds the first well-formed record that carries data, wherever in `bytes` it starts.
std::optional<FrameDescriptor> decode_frame(Bytes bytes);

}  // namespace vexa::touch
