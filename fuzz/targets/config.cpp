// The touch configuration: any value for any parameter, any nesting, any damage; and then frames.
#include "ZNR50H/config/schema.h"
#include "common/format.h"
#include "fuzz/target.h"
#include "fuzz/targets/touch_host.h"

namespace vexa::fuzz {
namespace {

// Those that something reads.
std::vector<const touch::SchemaRow*> stored_parameters() {
  constexpr uint32_t id_limit = 0x10100;
  std::vector<const touch::SchemaRow*> rows;
  for (uint32_t id = 0; id < id_limit; ++id) {
    const touch::SchemaRow* row = touch::find_schema_row(id);
    if (row && row->placement.stored) rows.push_back(row);
  }
  return rows;
}

std::string invent_setting(Random& random) {
  static const std::vector<const touch::SchemaRow*> rows = stored_parameters();
  const touch::SchemaRow& row = *random.pick(rows);
  std::string line = format_text("set 0x%X ", row.id);
  if (const uint32_t capacity = row.placement.capacity) {
    line += std::to_string(1 + random.below(capacity)) + " " + invent_number(random) + " ";
  }
  return line + invent_number(random);
}

}  // namespace

const Target target{play_touch_script, invent_setting};

}  // namespace vexa::fuzz
