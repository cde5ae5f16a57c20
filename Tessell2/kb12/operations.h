// The register programs that only the VX3330 has. Each returns 0 or -1.
#pragma once

#include <string>

#include "Tessell2/chip/driver.h"

namespace vexa::engine {

// The on-board microcontroller, the VXC.
int download_firmware(ChipDriver& chip, const std::string& path);
int start_gsm_test(ChipDriver& chip);
int shut_off_vxc(ChipDriver& chip);

// Both set the operating mode; the record handler keeps the time.
int start_hsync_test(ChipDriver& chip);
int stop_hsync_test(ChipDriver& chip);

// The chip's share of a change of sensitivity: level 0 is normal, 1 high.
int apply_sensitivity(ChipDriver& chip, uint8_t level);
int send_resume_ack(ChipDriver& chip);

// Single steps of the drive and sense tests, for a board that does not run them itself.
int run_drive_test_row(ChipDriver& chip, uint32_t drive_test_channel);
int run_sense_test_step(ChipDriver& chip, uint32_t sense_test_group);

}  // namespace vexa::engine
