#include "VexaBridgeDLL/reassembly.h"

namespace vexa::bridge {
namespace {

constexpr uint8_t first_data_code = 0xCA;
constexpr uint8_t last_data_code = 0xCE;
constexpr size_t data_head_size = 5;  // report id, bytes in use, code, index, count
constexpr size_t part_head_size = 2;

struct Part {
  int index;  // from 0; on the wire, from 1
  int count;
};

Part part_of(Bytes packet) {
  const uint8_t numbers = WireReader(packet).seek(1).u8();
  return {(numbers & 0x0F) - 1, numbers >> 4};
}

}  // namespace

std::optional<MutableBytes> Assembly::add(int index, int count, Bytes piece) {
  if (index == 0) {
    fill_ = 0;
    next_index_ = 0;
    count_ = count;
  }
  if (!awaits(index, count) || !WireWriter(buffer_).seek(fill_).bytes(piece).ok()) {
    drop();
    return std::nullopt;
  }
  fill_ += piece.size();
  if (++next_index_ < count_) return std::nullopt;
  drop();
  return MutableBytes(buffer_).first(fill_);
}

bool is_data_report(Bytes report) {
  const uint8_t code = WireReader(report).seek(2).u8();
  return code >= first_data_code && code <= last_data_code;
}

std::optional<MutableBytes> add_data_report(Assembly& packet, Bytes report) {
  WireReader head(report);
  const size_t used = head.seek(1).u8();
  const int index = head.seek(3).u8();
  const int count = head.u8();
  if (count == 0) return std::nullopt;
  if (used < data_head_size || used > report.size()) {
    packet.drop();
    return std::nullopt;
  }
  return packet.add(index, count, report.first(used).subspan(data_head_size));
}

bool is_frame_part(Bytes packet) { return part_of(packet).count > 1; }

bool continues_frame(const Assembly& frame, Bytes packet) {
  const Part part = part_of(packet);
  return part.count > 1 && frame.awaits(part.index, part.count);
}

std::optional<MutableBytes> add_frame_part(Assembly& frame, Bytes packet) {
  const Part part = part_of(packet);
  return frame.add(part.index, part.count,
                   part.index == 0 ? packet : packet.subspan(part_head_size));
}

}  // namespace vexa::bridge
