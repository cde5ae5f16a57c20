/*
 * Grows a touch configuration file on a stack of open elements. The stack starts with the file's
 * record, the parameter section and the main tree, which already holds the sample, so a script's
 * additions land behind the sample's own elements. Each new element joins the innermost payload,
 * and closing one wraps that payload and hands it to its parent. The values set are also kept by
 * id, so that a simulated chip can be matched to the file.
 */
#include "fuzz/targets/touch_config_file.h"

#include <bit>

#include "ZNR50H/config/schema.h"
#include "common/fixed_point.h"
#include "standins/files.h"
#include "standins/touch_chip/config_writer.h"

namespace vexa::fuzz {
namespace {

using touch::ElementShape;
using touch::ElementType;

constexpr uint32_t parameter_section = 0xC100;
constexpr uint32_t main_tree = 0x10;
constexpr int longest_array = 4096;

// The id must fit the low 24 bits, or it mixes with the type: id 0x100 and type 2 give 0x02000100.
constexpr uint32_t tag_of(uint32_t id, ElementType type) {
  return id | static_cast<uint32_t>(type) << 24;
}

uint32_t read_tag(Step& step) {
  const uint32_t id = step.bits();
  return tag_of(id, static_cast<ElementType>(low8(step.bits())));
}

ByteString sample_parameters() {
  return standin::compile_parameter_tree(standin::read_text(VEXA_TOUCH_SAMPLE));
}

ByteString scalar_element(uint32_t id, const ElementShape& shape, Step& step) {
  ByteString payload = standin::words(
      {shape.type == ElementType::f32 ? std::bit_cast<uint32_t>(static_cast<float>(step.real()))
                                      : step.bits()});
  // Cuts the word down to what the shape's shortest form holds behind its header. The minimum
  // keeps resize from padding the payload with zeros.
  payload.resize(std::min<size_t>(shape.shortest - touch::element_header_size, payload.size()));
  return standin::config_section(tag_of(id, shape.type), payload);
}

ByteString array_element(uint32_t id, const ElementShape& shape, Step& step) {
  const int count = step.integer(0, longest_array);
  std::vector<ByteString> pattern;
  // Runs at least once even when no values are given, so the modulo below never divides by zero. A
  // count of 5 with the values 1 and 2 yields 1 2 1 2 1.
  do {
    pattern.push_back(scalar_element(0, shape, step));
  } while (step.has_more());

  ByteString items;
  for (int index = 0; index < count; ++index) {
    const ByteString& item = pattern[index % pattern.size()];
    items.insert(items.end(), item.begin(), item.end());
  }
  return standin::config_section(tag_of(id, ElementType::array), items);
}

}  // namespace

TouchConfigFile::TouchConfigFile() {
  // Compiled once and shared by all later instances, each of which copies it into its own tree.
  static const ByteString sample = sample_parameters();
  open_ = {{}, {parameter_section}, {tag_of(main_tree, ElementType::structure), sample}};
}

bool TouchConfigFile::play(Step& step) {
  static constexpr Verb<TouchConfigFile> verbs[] = {
      {"set", [](TouchConfigFile& file, Step& line) { file.set(line); }},
      {"open", [](TouchConfigFile& file, Step& line) { file.open_.push_back({read_tag(line)}); }},
      {"close", [](TouchConfigFile& file, Step&) { file.close(); }},
      {"element",
       [](TouchConfigFile& file, Step& line) {
         const uint32_t tag = read_tag(line);
         file.append(standin::config_section(tag, line.rest<uint8_t>()));
       }},
  };
  return play_step(verbs, *this, step);
}

ByteString TouchConfigFile::bytes() const {
  // Closes a copy, so the script can go on adding to the open elements after a start has taken the
  // bytes.
  TouchConfigFile closed = *this;
  while (closed.open_.size() > 1) closed.close();
  return standin::config_file(closed.open_[0].payload);
}

int TouchConfigFile::value_of(uint32_t id, int otherwise) const {
  return values_.contains(id) ? values_.at(id) : otherwise;
}

void TouchConfigFile::set(Step& step) {
  const uint32_t id = step.bits();
  const touch::SchemaRow* row = touch::find_schema_row(id);
  if (!row) return;
  // Reads through a copy of the step, so the same number is still there for the element below. For
  // an array this remembers the count, not an item.
  values_[id] = Step(step).integer(INT32_MIN, INT32_MAX);
  const touch::Placement& field = row->placement;
  append(field.shape.type == ElementType::array ? array_element(id, field.element, step)
                                                : scalar_element(id, field.shape, step));
}

void TouchConfigFile::append(const ByteString& element) {
  ByteString& payload = open_.back().payload;
  payload.insert(payload.end(), element.begin(), element.end());
}

void TouchConfigFile::close() {
  // The record at the bottom is never popped, so append always has a payload to write to.
  if (open_.size() == 1) return;
  const OpenElement element = std::move(open_.back());
  open_.pop_back();
  append(standin::config_section(element.tag, element.payload));
}

}  // namespace vexa::fuzz
