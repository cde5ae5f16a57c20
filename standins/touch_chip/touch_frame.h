// Frame records, as the chips of the touch libraries write them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

namespace vexa::standin {

using ByteString = std::vector<uint8_t>;
using Values = std::vector<int16_t>;

// The pieces of the format, for records that no chip would write.
ByteString words(std::initializer_list<uint32_t> values);
ByteString joined(std::initializer_list<ByteString> pieces);
ByteString tagged(uint32_t type, const ByteString& payload);  // a section or a sub-record
ByteString data_block(const Values& values);
ByteString frame_record(const ByteString& sections);
ByteString frame_packet(const ByteString& record);

// The blocks of a set, by their numbers.
using Blocks = std::map<uint32_t, Values>;
inline constexpr uint32_t image_block = 1;
inline constexpr uint32_t column_profile_block = 2;
inline constexpr uint32_t row_profile_block = 3;
inline constexpr uint32_t self_channel_block = 5;

inline constexpr uint32_t touch_scan = 2;
inline constexpr uint32_t noise_scan = 16;

// Where a record carries its image. Only a block list has room for the other blocks.
enum class FrameForm { block_list, single_block, header_image };

struct TouchFrame {
  uint32_t number = 0;
  uint32_t kind = touch_scan;
  uint32_t frequency = 0;
  uint32_t scan_rate = 120;
  uint32_t rows = 0;  // with the extra rows
  uint32_t columns = 0;
  FrameForm form = FrameForm::block_list;
  Blocks blocks;
  Blocks baseline;  // most frames carry none
  ByteString more_sections;

  int16_t& node(int row, int column) { return blocks[image_block].at(row * columns + column); }

  ByteString record() const;
  ByteString packet() const { return frame_packet(record()); }
};

}  // namespace vexa::standin
