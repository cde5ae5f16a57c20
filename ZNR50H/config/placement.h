// The vocabulary of the schema table. A stored parameter takes its element type and its capacity
// from the field that holds it, so the two cannot disagree.
#pragma once

#include <array>
#include <cstddef>
#include <type_traits>

#include "ZNR50H/config/flag.h"
#include "ZNR50H/config/schema.h"

namespace vexa::touch::placement {

template <typename T>
constexpr ElementShape scalar_shape() {
  constexpr uint32_t length = element_header_size + sizeof(T);
  const auto shape = [](ElementType type) { return ElementShape{type, length, length}; };
  if constexpr (std::is_same_v<T, uint32_t>) return shape(ElementType::u32);
  if constexpr (std::is_same_v<T, int32_t>) return shape(ElementType::i32);
  if constexpr (std::is_same_v<T, uint16_t>) return shape(ElementType::u16);
  if constexpr (std::is_same_v<T, int16_t>) return shape(ElementType::i16);
  if constexpr (std::is_same_v<T, float>) return shape(ElementType::f32);
  if constexpr (std::is_same_v<T, Flag>) return shape(ElementType::flag);
  if constexpr (std::is_same_v<T, uint8_t>) return shape(ElementType::u8);
}

constexpr ElementShape structure(uint32_t shortest, uint32_t longest) {
  return {ElementType::structure, shortest, longest};
}

// An array is at least one of its shortest elements long, and at most full of its longest.
constexpr Placement array_of(ElementShape element, uint32_t capacity) {
  return {.shape = {ElementType::array, element_header_size + element.shortest,
                    element_header_size + capacity * element.longest},
          .element = element,
          .capacity = capacity};
}

constexpr Placement tree(Destination kind) { return {structure(1, UINT32_MAX), kind}; }

// Parameters that nothing reads.
inline constexpr Placement u32{scalar_shape<uint32_t>()};
inline constexpr Placement i32{scalar_shape<int32_t>()};
inline constexpr Placement u16{scalar_shape<uint16_t>()};
inline constexpr Placement i16{scalar_shape<int16_t>()};
inline constexpr Placement f32{scalar_shape<float>()};
inline constexpr Placement flag{scalar_shape<Flag>()};
inline constexpr Placement u8{scalar_shape<uint8_t>()};

// A field of type T. An array of structures is told the shape of its elements.
template <typename T>
constexpr Placement stored_at(size_t offset, ElementShape element = {}) {
  Placement result{};
  if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, Flag>) {
    result.shape = scalar_shape<T>();
  } else {
    using Element = typename T::value_type;
    if constexpr (std::is_arithmetic_v<Element>) element = scalar_shape<Element>();
    result = array_of(element, std::tuple_size_v<T>);
    result.stride = sizeof(Element);
  }
  result.stored = true;
  result.offset = static_cast<uint32_t>(offset);
  return result;
}

constexpr Placement in_header(Placement field) {
  field.destination = Destination::header;
  return field;
}

constexpr Placement in_element_of(uint32_t array_id, Placement field) {
  field.destination = Destination::array_element;
  field.parent_id = array_id;
  return field;
}

}  // namespace vexa::touch::placement
