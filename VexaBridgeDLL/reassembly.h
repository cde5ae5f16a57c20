// Two layers of putting pieces together: reports into packets, and packets into long frames. Each
// drops a whole unit if a piece is missing or too much arrives, and starts afresh at the next first
// piece.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/wire.h"

namespace vexa::bridge {

inline constexpr size_t max_packet_size = 8192;

class Assembly {
 public:
  // Adds piece `index` (from 0) of `count`. With the last piece, returns the whole, which stays
  // valid until the next call.
  std::optional<MutableBytes> add(int index, int count, Bytes piece);
  bool awaits(int index, int count) const { return index == next_index_ && count == count_; }
  void drop() { count_ = 0; }

 private:
  std::array<uint8_t, max_packet_size> buffer_{};
  size_t fill_ = 0;
  int next_index_ = 0;
  int count_ = 0;  // 0 while nothing is being gathered
};

bool is_data_report(Bytes report);
std::optional<MutableBytes> add_data_report(Assembly& packet, Bytes report);

// In touch mode, byte 1 of a packet says which part of how many it is.
bool is_frame_part(Bytes packet);
bool continues_frame(const Assembly& frame, Bytes packet);
std::optional<MutableBytes> add_frame_part(Assembly& frame, Bytes packet);

}  // namespace vexa::bridge
