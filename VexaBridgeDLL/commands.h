// The board's own commands. Each function returns the result of its write.
#pragma once

#include <string>

#include "VexaBridgeDLL/slot.h"

namespace vexa::bridge {

// What the board does on these three is its own affair; they are known by their codes.
int send_bridge_72(DeviceSlot& slot, uint8_t first, uint8_t second);
int send_bridge_73(DeviceSlot& slot);
int send_bridge_e9(DeviceSlot& slot);

int send_disconnect(DeviceSlot& slot);
int send_chip_power(DeviceSlot& slot, bool on);
int send_reports_per_transfer(DeviceSlot& slot, uint16_t count);
int send_bus_config(DeviceSlot& slot, int bus_mode, int bus_value);
int send_config_table(DeviceSlot& slot);

// The transfer size, the bus and the table of chip identities. Failures are not looked at.
void send_settings(DeviceSlot& slot);

// The version as text, or empty. The first needs the read thread.
std::string query_version_report(DeviceSlot& slot);
std::string query_version_feature(DeviceSlot& slot);

}  // namespace vexa::bridge
