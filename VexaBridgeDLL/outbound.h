// Toward the chip: where the engine's packets and the host's commands go.
#pragma once

#include "VexaBridgeDLL/slot.h"

namespace vexa::bridge {

// Returns VEXA_OK, VEXA_REFUSED for an interrupt mode that the board does not offer, or what the
// write failed with.
int send_engine_packet(DeviceSlot& slot, const uint8_t* packet, int length);

// Vexa_SendCmd. `first_slot` is slot 0.
int send_host_command(DeviceSlot& slot, DeviceSlot& first_slot, const uint8_t* command, int length);

}  // namespace vexa::bridge
