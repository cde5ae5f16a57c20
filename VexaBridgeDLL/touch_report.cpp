#include "VexaBridgeDLL/touch_report.h"

#include <cstddef>

namespace vexa::bridge {
namespace {

static_assert(sizeof(TouchRecordExtra) == 20);
static_assert(offsetof(TouchRecord, id) == 12 && offsetof(TouchRecord, kind) == 20);
static_assert(sizeof(void*) != 4 ||
              (offsetof(TouchRecord, extra) == 28 && sizeof(TouchRecord) == 40));

constexpr uint16_t short_report_id = 0x0801;
constexpr uint16_t long_report_id = 0x0802;  // its entries have more words, which are not read

constexpr size_t id_offset = 2;
constexpr size_t count_offset = 6;
constexpr size_t sequence_offset = 10;
constexpr size_t entries_offset = 12;

constexpr uint16_t coordinate_mask = 0x1FFF;
constexpr int flag_bit = 15;
constexpr int32_t record_kind = 2;

// 0 for the id of any other packet.
size_t entry_stride(uint16_t id) {
  switch (id) {
    case short_report_id: return 8;
    case long_report_id: return 24;
    default: return 0;
  }
}

}  // namespace

int parse_touch_report(Bytes packet, TouchRecords& touches) {
  WireReader reader(packet);
  const size_t stride = entry_stride(reader.seek(id_offset).u16());
  const uint8_t value_and_count = reader.seek(count_offset).u8();
  const uint16_t sequence = reader.seek(sequence_offset).u16();
  const size_t count = value_and_count & 0x0F;
  if (stride == 0 || count > touches.records.size()) return -1;

  for (size_t i = 0; i < count; ++i) {
    const int id = reader.seek(entries_offset + i * stride).u16() & 0x0F;
    const uint16_t x = reader.u16();
    const uint16_t y = reader.u16();
    touches.extras[i] = {.report_value = value_and_count >> 4,
                         .touch_value = reader.u16(),
                         .sequence = sequence,
                         .x_flag = x >> flag_bit,
                         .y_flag = y >> flag_bit};
    touches.records[i] = {.x = x & coordinate_mask,
                          .y = y & coordinate_mask,
                          .id = id,
                          .kind = record_kind,
                          .extra = &touches.extras[i]};
  }
  return reader.ok() ? static_cast<int>(count) : -1;
}

}  // namespace vexa::bridge
