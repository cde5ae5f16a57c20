#include "Tessell2/config/field.h"

#include "common/fixed_point.h"

namespace vexa::engine {

static_assert(std::is_standard_layout_v<Settings> && std::is_trivially_copyable_v<Settings>);
static_assert(alignof(CompTable) == 1, "its elements are bytes, without padding");

Bytes field_bytes(const Settings& settings, const Field& field) {
  return wire_bytes(std::span(&settings, 1)).subspan(field.offset, field.size_bytes());
}

MutableBytes field_bytes(Settings& settings, const Field& field) {
  const MutableBytes all(reinterpret_cast<uint8_t*>(&settings), sizeof settings);
  return all.subspan(field.offset, field.size_bytes());
}

int32_t field_value(const Settings& settings, const Field& field, size_t index) {
  WireReader element(field_bytes(settings, field));
  element.seek(index * field.width);
  if (field.width == 1) return element.u8();
  return field.is_signed ? element.i16() : element.u16();
}

void store_field_value(Settings& settings, const Field& field, size_t index, uint32_t value) {
  WireWriter element(field_bytes(settings, field));
  element.seek(index * field.width);
  if (field.width == 1) {
    element.u8(low8(value));
  } else {
    element.u16(low16(value));
  }
}

}  // namespace vexa::engine
