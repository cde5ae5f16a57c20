// From the chip: who gets each packet. Runs on the slot's read thread.
#pragma once

#include "VexaBridgeDLL/reassembly.h"
#include "VexaBridgeDLL/touch_report.h"

namespace vexa::bridge {

struct DeviceSlot;

struct Router {
  Assembly touch_frame_buffer;
  TouchRecords touches;
};

void route_packet(DeviceSlot& slot, Router& router, MutableBytes packet);

}  // namespace vexa::bridge
