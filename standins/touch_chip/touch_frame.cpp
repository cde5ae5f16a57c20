#include "standins/touch_chip/touch_frame.h"

#include "common/fixed_point.h"
#include "common/wire.h"
#include "standins/touch_chip/record_ids.h"

namespace vexa::standin {
namespace {

uint32_t size_of(const ByteString& bytes) { return static_cast<uint32_t>(bytes.size()); }

ByteString set_record(uint32_t type, const Blocks& blocks, FrameForm form) {
  if (blocks.empty()) return {};
  if (form != FrameForm::block_list) return tagged(type, data_block(blocks.at(image_block)));
  ByteString list;
  for (const auto& [number, values] : blocks) {
    list = joined({list, tagged(number, data_block(values))});
  }
  return tagged(type, list);
}

}  // namespace

ByteString words(std::initializer_list<uint32_t> values) {
  const Bytes bytes = wire_bytes(std::span(values.begin(), values.size()));
  return {bytes.begin(), bytes.end()};
}

ByteString joined(std::initializer_list<ByteString> pieces) {
  ByteString result;
  for (const ByteString& piece : pieces) result.insert(result.end(), piece.begin(), piece.end());
  return result;
}

ByteString tagged(uint32_t type, const ByteString& payload) {
  return joined({words({type, 8 + size_of(payload)}), payload, ByteString(-payload.size() % 4)});
}

ByteString data_block(const Values& values) {
  const Bytes bytes = wire_bytes(std::span(values));
  const ByteString payload(bytes.begin(), bytes.end());
  return joined({words({4 + size_of(payload)}), payload});
}

ByteString frame_record(const ByteString& sections) {
  return joined({words({record_id::record_tag, 0, 12 + size_of(sections)}), sections});
}

ByteString frame_packet(const ByteString& record) {
  ByteString head(10);
  WireWriter(head).u16(0).u16(record_id::packet_id).u16(low16(record.size() / 2));
  return joined({head, record});
}

ByteString TouchFrame::record() const {
  ByteString header = tagged(record_id::geometry, words({number, 0, rows, columns}));
  ByteString scan =
      tagged(record_id::parameters, words({120, scan_rate, 0, 0, 0, kind, 0, 0, frequency, 2}));
  if (form == FrameForm::header_image && kind != noise_scan) {
    header = joined({header, tagged(record_id::header_image, data_block(blocks.at(image_block)))});
  } else {
    const uint32_t set = kind == noise_scan ? record_id::noise_set : record_id::touch_set;
    scan = joined({scan, set_record(set, blocks, form)});
  }
  scan = joined({scan, set_record(record_id::baseline_set, baseline, form)});
  const uint32_t section =
      form == FrameForm::block_list ? record_id::profile_section : record_id::image_section;
  return frame_record(
      joined({tagged(record_id::header_section, header), tagged(section, scan), more_sections}));
}

}  // namespace vexa::standin
