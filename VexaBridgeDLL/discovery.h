// Finding a board, and bringing it to the point where its chip is ready.
#pragma once

#include "VexaBridgeDLL/slot.h"

namespace vexa::bridge {

// Vexa_Connect.
int connect_slot(DeviceSlot& slot, const char* instance_filter, bool serial_check);

}  // namespace vexa::bridge
