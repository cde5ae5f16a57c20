// The ConfigSchema: what a configuration file may say, and where each value goes.
#pragma once

#include <cstdint>

namespace vexa::touch {

inline constexpr uint32_t element_header_size = 8;

enum class ElementType : uint8_t {
  u32 = 1,
  i32 = 2,
  u16 = 3,
  i16 = 4,
  f32 = 5,
  flag = 6,
  structure = 8,
  array = 9,
  u8 = 10,
};

// What an element must be to be decoded. Lengths count its header.
struct ElementShape {
  ElementType type;
  uint32_t shortest;
  uint32_t longest;
};

enum class Destination : uint8_t {
  header,
  configuration,   // the one whose tree is being decoded
  array_element,   // a field of the elements of the array `parent_id`
  main_tree,       // the element holds a tree
  alternate_tree,  // likewise
};

struct Placement {
  ElementShape shape;
  Destination destination = Destination::configuration;
  bool stored = false;  // false if nothing reads the parameter
  uint32_t offset = 0;  // in the destination
  uint32_t parent_id = 0;

  // Arrays only.
  ElementShape element = {};
  uint32_t capacity = 0;
  uint32_t stride = 0;
};

struct SchemaRow {
  uint32_t id;
  Placement placement;
};

// Null for an id that the schema does not have.
const SchemaRow* find_schema_row(uint32_t id);

}  // namespace vexa::touch
