// The board's boot loader. vexa/bridge.h gives the results.
#pragma once

#include "VexaBridgeDLL/slot.h"

namespace vexa::bridge {

int enter_boot_loader(DeviceSlot& slot, int mode);
int exit_boot_loader(DeviceSlot& slot);
int write_flash(DeviceSlot& slot, int address, const uint8_t* image, int length);
int read_flash_checksum(DeviceSlot& slot, int address, int length);

}  // namespace vexa::bridge
