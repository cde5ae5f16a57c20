// One scan, as the frame decoder hands it to the per-frame chain.
#pragma once

#include <array>

#include "ZNR50H/records/record_format.h"
#include "common/wire.h"

namespace vexa::touch {

// The blocks that belong to one image. They lie in the record itself; an absent one is empty.
class BlockSet {
 public:
  Bytes& operator[](uint32_t number) { return blocks_[number - 1]; }
  Bytes operator[](uint32_t number) const { return blocks_[number - 1]; }

 private:
  std::array<Bytes, block::highest> blocks_;
};

// The defaults are those of a record that does not say.
struct ScanInput {
  BlockSet blocks;
  uint64_t frame_time_us = 8333;
  uint32_t frame_number = 1;
  uint32_t scan_rate = 120;  // frames per second
  uint16_t kind = scan_kind::touch;
  uint16_t frequency_index = 0;
};

}  // namespace vexa::touch
