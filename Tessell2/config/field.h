// A field of the settings, as the files and the ConfigurationRecord see it. Each engine lists its
// fields once, in its fields.h, and every reader and writer works from those tables.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "Tessell2/config/settings.h"
#include "common/wire.h"

namespace vexa::engine {

// As strtol or as strtoul: they differ for text outside the signed 32-bit range.
enum class Conversion : uint8_t { as_signed, as_unsigned };

struct Field {
  enum class Shape : uint8_t { scalar, array, comp_table };

  const char* key = "";
  size_t offset = 0;  // in Settings
  Shape shape = Shape::scalar;
  size_t count = 0;  // of elements
  size_t width = 0;  // bytes of an element: 1 or 2
  bool is_signed = false;
  Conversion conversion = Conversion::as_signed;
  size_t line_length = SIZE_MAX;  // elements on a line of the text

  constexpr size_t size_bytes() const { return count * width; }

  template <typename T>
  constexpr Field with(T Field::*property, T value) const {
    Field changed = *this;
    changed.*property = value;
    return changed;
  }
  constexpr Field named(const char* other_key) const { return with(&Field::key, other_key); }
  constexpr Field shown_signed() const { return with(&Field::is_signed, true); }
  constexpr Field read_unsigned() const {
    return with(&Field::conversion, Conversion::as_unsigned);
  }
  constexpr Field in_lines_of(size_t length) const { return with(&Field::line_length, length); }
  // A field of frequency configuration 0, moved to another.
  constexpr Field in_configuration(size_t index) const {
    return with(&Field::offset, offset + index * sizeof(FrequencyConfiguration));
  }
};

using Fields = std::span<const Field>;

template <typename T>
constexpr Field describe_field(const char* key, size_t offset) {
  if constexpr (std::is_same_v<T, CompTable>) {
    return {key, offset, Field::Shape::comp_table, sizeof(CompTable), 1};
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(sizeof(T) == 2 || std::is_same_v<T, uint8_t>);
    return {key, offset, Field::Shape::scalar, 1, sizeof(T), std::is_signed_v<T>};
  } else {
    Field field = describe_field<typename T::value_type>(key, offset);
    field.shape = Field::Shape::array;
    field.count = std::tuple_size_v<T>;
    return field;
  }
}

// A field takes its key, its width and its sign from the member that holds it.
#define VEXA_FIELD(Record, place, name) \
  describe_field<decltype(Record::name)>(#name, offsetof(Settings, place) + offsetof(Record, name))
#define VEXA_TOUCH_FIELD(name) VEXA_FIELD(TouchConfig, touch_config, name)
#define VEXA_CHIP_FIELD(name) VEXA_FIELD(ChipConfiguration, chip, name)
#define VEXA_FREQUENCY_FIELD(name) VEXA_FIELD(FrequencyConfiguration, chip.freq_config, name)

// The two members of a field that is a CompTable.
constexpr std::array<Field, 2> comp_table_members(const Field& field) {
  return {describe_field<decltype(CompTable::start_value)>("start_value", field.offset),
          describe_field<decltype(CompTable::table)>("table",
                                                     field.offset + offsetof(CompTable, table))};
}

// The index of the field with that key, or the size of the table.
constexpr size_t field_index(Fields fields, std::string_view key) {
  size_t index = 0;
  while (index < fields.size() && fields[index].key != key) ++index;
  return index;
}

Bytes field_bytes(const Settings& settings, const Field& field);
MutableBytes field_bytes(Settings& settings, const Field& field);

// An element, extended as the field's sign says.
int32_t field_value(const Settings& settings, const Field& field, size_t index);
// Keeps the low bits that fit.
void store_field_value(Settings& settings, const Field& field, size_t index, uint32_t value);

}  // namespace vexa::engine
