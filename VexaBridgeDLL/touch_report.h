// The touch reports that a chip makes itself, as records for the host.
#pragma once

#include <array>

#include "common/wire.h"
#include "vexa/bridge.h"

namespace vexa::bridge {

struct TouchRecords {
  std::array<TouchRecord, VEXA_MAX_TOUCHES> records{};
  std::array<TouchRecordExtra, VEXA_MAX_TOUCHES> extras{};
};

// Returns the number of touches filled in; or -1 if the packet is no touch report, announces more
// than ten touches, or is too short for those that it announces.
int parse_touch_report(Bytes packet, TouchRecords& touches);

}  // namespace vexa::bridge
