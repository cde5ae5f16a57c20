// Messages for the chip, cut into output reports.
#pragma once

#include "VexaBridgeDLL/slot.h"

namespace vexa::bridge {

// Returns VEXA_OK, VEXA_NO_DEVICE, VEXA_BAD_BUFFER, VEXA_TOO_LONG or what a write failed with.
int send_chip_data_noack(DeviceSlot& slot, const uint8_t* message, int length);
// The same, or VEXA_NOT_ACKNOWLEDGED.
int send_chip_data_acked(DeviceSlot& slot, const uint8_t* message, int length);

}  // namespace vexa::bridge
