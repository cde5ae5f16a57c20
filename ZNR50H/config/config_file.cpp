/*
 * Loads a configuration file into a ConfigContainer by walking its records, their sections, and
 * the trees of elements in a parameter section. One WireReader advances through the bytes, so a
 * decoder has to consume its whole payload, kept or not. The schema tells where a parameter goes
 * and which shape it must have; an element that does not match is skipped. Progress travels back
 * up through the levels, and anything but `more` stops the load. Decoding fills a working copy,
 * which replaces the caller's container only if nothing was malformed.
 */
#include "ZNR50H/config/config_file.h"

#include <cstring>
#include <memory>
#include <vector>

#include "ZNR50H/config/schema.h"
#include "ZNR50H/records/record_format.h"
#include "platform/file.h"

namespace vexa::touch {
namespace {

// The first character becomes the lowest byte, as when the text is read as a little-endian word.
constexpr uint32_t four_characters(const char (&text)[5]) {
  return text[0] | text[1] << 8 | text[2] << 16 | text[3] << 24;
}

constexpr uint32_t file_magic = four_characters("ArDs");
constexpr uint32_t config_record_tag = four_characters("CfgP");
constexpr uint32_t checksum_section = four_characters("CkSm");
constexpr uint32_t parameter_section = 0xC100;

// Files nest two or three trees. The bound keeps a hostile one from exhausting the stack.
constexpr int max_tree_depth = 32;

// Both of the last two end the load; only `malformed` fails it.
enum class Progress { more, ended, malformed };

struct ParameterElement {
  uint32_t id;
  ElementType type;
  uint32_t length;

  // The length counts the header too, so a smaller one would wrap round here. for_each_element
  // rules that out before it calls a decoder.
  uint32_t payload_length() const { return length - element_header_size; }
  bool has_shape(const ElementShape& shape) const {
    return type == shape.type && length >= shape.shortest && length <= shape.longest;
  }
};

Progress progress_of(const WireReader& file) {
  // A reader that has failed ran out of bytes, which counts as the end and not as an error.
  return file.ok() ? Progress::more : Progress::ended;
}

Progress step_over(WireReader& file, const ParameterElement& element) {
  return progress_of(file.skip(element.payload_length()));
}

ParameterElement read_element_header(WireReader& file) {
  const uint32_t word = file.u32();
  // The low 24 bits are the id and the top 8 the type: a word of 0x0200C101 has id 0xC101 and type
  // 2.
  return {word & 0xFFFFFF, static_cast<ElementType>(word >> 24), file.u32()};
}

// Calls `decode` for each element of the next `length` bytes. It consumes the element's payload.
template <typename Decode>
Progress for_each_element(WireReader& file, uint32_t length, Decode decode) {
  while (length > 0) {
    const ParameterElement element = read_element_header(file);
    // Comes before the length checks, as a length from a failed read means nothing.
    if (!file.ok()) return Progress::ended;
    if (element.length < element_header_size) return Progress::malformed;
    if (const Progress progress = decode(element); progress != Progress::more) return progress;
    // Keeps the subtraction below from wrapping. The element is decoded first, so a scalar that
    // also runs past the end of the file has already returned `ended`.
    if (element.length > length) return Progress::malformed;
    length -= element.length;
  }
  return Progress::more;
}

// In the decoders below, a null target means that the value is read and not kept.
std::byte* field_of(void* destination, const Placement& field) {
  return destination && field.stored ? static_cast<std::byte*>(destination) + field.offset
                                     : nullptr;
}

Progress decode_scalar_element(WireReader& file, const ParameterElement& element,
                               std::byte* target) {
  // Read even without a target, so that the file moves on. The caller's shape check bounds the
  // size of the copy, which converts no byte order.
  const Bytes value = file.bytes(element.payload_length());
  if (!file.ok() || !target) return progress_of(file);
  std::memcpy(target, value.data(), value.size());
  return Progress::more;
}

Progress decode_value(WireReader& file, const ParameterElement& element, const SchemaRow& row,
                      std::byte* target);

Progress decode_struct_element(WireReader& file, const ParameterElement& structure,
                               uint32_t array_id, std::byte* target) {
  return for_each_element(file, structure.payload_length(), [&](const ParameterElement& child) {
    const SchemaRow* row = find_schema_row(child.id);
    // The parent check keeps out a known parameter of another array, whose offset does not refer
    // to this slot.
    if (!row || !child.has_shape(row->placement.shape) || row->placement.parent_id != array_id) {
      return step_over(file, child);
    }
    return decode_value(file, child, *row, field_of(target, row->placement));
  });
}

Progress decode_array_element(WireReader& file, const ParameterElement& array, const SchemaRow& row,
                              std::byte* target) {
  const Placement& field = row.placement;
  uint32_t count = 0;
  return for_each_element(file, array.payload_length(), [&](const ParameterElement& child) {
    if (!child.has_shape(field.element)) return step_over(file, child);
    // Surplus elements are still decoded, without a slot, to keep the file position right. Only
    // well-shaped ones count: if the second of three is misshapen, the other two fill slots 0 and
    // 1.
    std::byte* slot = target && count < field.capacity ? target + count * field.stride : nullptr;
    ++count;
    return child.type == ElementType::structure ? decode_struct_element(file, child, row.id, slot)
                                                : decode_scalar_element(file, child, slot);
  });
}

Progress decode_value(WireReader& file, const ParameterElement& element, const SchemaRow& row,
                      std::byte* target) {
  return element.type == ElementType::array ? decode_array_element(file, element, row, target)
                                            : decode_scalar_element(file, element, target);
}

Progress decode_parameter_tree(WireReader& file, uint32_t length, ConfigContainer& container,
                               TouchLibConfig& config, int depth) {
  if (depth > max_tree_depth) return Progress::malformed;
  return for_each_element(file, length, [&](const ParameterElement& element) {
    const SchemaRow* row = find_schema_row(element.id);
    if (!row || !element.has_shape(row->placement.shape)) return step_over(file, element);

    const auto decode_subtree = [&](TouchLibConfig& subtree) {
      return decode_parameter_tree(file, element.payload_length(), container, subtree, depth + 1);
    };
    switch (row->placement.destination) {
      case Destination::header:
        return decode_value(file, element, *row, field_of(&container.header, row->placement));
      case Destination::configuration:
        // Compares addresses, so `config` has to stay a reference to the container's own member.
        // Values for the alternate configuration leave the flag as it was.
        container.header.main_present |= &config == &container.main;
        return decode_value(file, element, *row, field_of(&config, row->placement));
      case Destination::main_tree: return decode_subtree(container.main);
      case Destination::alternate_tree:
        // The alternate starts from the main values decoded so far, so parameters it does not list
        // match those. Main values that come later in the file do not reach it.
        container.alternate = container.main;
        container.header.alternate_present = true;
        return decode_subtree(container.alternate);
      case Destination::array_element: break;  // it has no place outside its array
    }
    return step_over(file, element);
  });
}

// The digests are not verified. Only the framing of the list has to be sound.
Progress read_checksum_entry(WireReader& file, const ParameterElement& entry) {
  if (entry.type != ElementType::structure) return step_over(file, entry);
  return for_each_element(file, entry.payload_length(),
                          [&](const ParameterElement& field) { return step_over(file, field); });
}

Progress read_checksum_list(WireReader& file, const ParameterElement& list) {
  if (list.type != ElementType::array) return step_over(file, list);
  return for_each_element(file, list.payload_length(), [&](const ParameterElement& entry) {
    return read_checksum_entry(file, entry);
  });
}

Progress read_checksum_section(WireReader& file, uint32_t length) {
  return for_each_element(
      file, length, [&](const ParameterElement& list) { return read_checksum_list(file, list); });
}

Progress read_section(WireReader& file, uint32_t id, uint32_t length, ConfigContainer& container) {
  switch (id) {
    case parameter_section:
      return decode_parameter_tree(file, length, container, container.main, 0);
    case checksum_section: return read_checksum_section(file, length);
    default: return progress_of(file.skip(length));
  }
}

// Unlike a frame's, these sections are not padded.
Progress read_sections(WireReader& file, uint32_t length, ConfigContainer& container) {
  while (length > 0) {
    const uint32_t id = file.u32();
    const uint32_t section_length = file.u32();
    if (!file.ok()) return Progress::ended;
    // The length includes the section's header, so neither subtraction below can wrap, and no
    // section reaches past its record.
    if (section_length < section_header_size || section_length > length) return Progress::malformed;
    const Progress progress =
        read_section(file, id, section_length - section_header_size, container);
    if (progress != Progress::more) return progress;
    length -= section_length;
  }
  return Progress::more;
}

Progress read_record(WireReader& file, ConfigContainer& container) {
  const uint32_t tag = file.u32();
  const uint32_t length = file.skip(sizeof(uint32_t)).u32();
  // After the last record the tag can't be read, so a complete file ends here too.
  if (!file.ok()) return Progress::ended;
  if (length < record_header_size) return Progress::malformed;

  const uint32_t payload_length = length - record_header_size;
  if (tag != config_record_tag && tag != frame_record_tag) {
    return progress_of(file.skip(payload_length));
  }
  return read_sections(file, payload_length, container);
}

}  // namespace

bool load_config_container(Bytes bytes, ConfigContainer& container) {
  WireReader file(bytes);
  if (file.u32() != file_magic) return false;

  const auto work = std::make_unique<ConfigContainer>(container);
  // Only the header starts empty, so that it describes this file alone. Main parameters that the
  // file does not set keep the caller's values.
  work->header = {};
  Progress progress = Progress::more;
  while (progress == Progress::more) progress = read_record(file, *work);
  // If the bytes merely run out, the load succeeds with what was decoded before the cut.
  if (progress == Progress::malformed) return false;
  container = *work;
  return true;
}

bool load_touch_config_file(const std::string& path, ConfigContainer& container) {
  std::vector<uint8_t> file;
  // Decoding starts only after a successful read, so a failed one leaves the container as it was.
  return platform::read_file(path, file) == platform::FileResult::ok &&
         load_config_container(file, container);
}

}  // namespace vexa::touch
