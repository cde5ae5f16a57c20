/*
 * Builds and sends the register programs for firmware download, the gsm and hsync tests,
 * sensitivity, the resume acknowledgement and the line tests. The usual path is begin_message,
 * then the msg_ and message_ helpers that append to that message, then one send. All of them work
 * on the driver's single work message, so one program has to be sent before the next is begun.
 * send_message passes its result on to the caller, while send_unchecked reports only whether the
 * message could be built.
 */
#include "Tessell2/kb12/operations.h"

#include "Tessell2/chip/builders.h"
#include "Tessell2/runtime/executor.h"
#include "Tessell2/runtime/log.h"
#include "common/fixed_point.h"
#include "platform/file.h"

namespace vexa::engine {
namespace {

// An image must have exactly this size. The download loop sends whole blocks, 16384 / 4096 = 4 of
// them, so this has to stay a multiple of the block size.
constexpr size_t firmware_size = 16384;
constexpr size_t firmware_block_size = 4096;

constexpr uint32_t gsm_test_time_us = 20000;
constexpr uint32_t hsync_repeat_interval_us = 20000;

struct SensitivitySetting {
  uint8_t cycles;
  uint16_t gain_select;
};
constexpr SensitivitySetting normal_sensitivity{16, 0};
constexpr SensitivitySetting high_sensitivity{32, 1};

// For a message whose execution may fail without consequence.
int send_unchecked(ChipDriver& chip) {
  // The flag is tested before execution, so -1 means that the message was not executed. What
  // execute_message returns is dropped, and 0 therefore says nothing of the chip's answer.
  if (chip.work_message.failed) return -1;
  execute_message(chip.link, chip.work_message);
  return 0;
}

bool read_firmware(const std::string& path, std::vector<uint8_t>& image) {
  // The limit is one byte above the wanted size, so that a longer file cannot pass for an image of
  // exactly 16384 bytes.
  const auto result = platform::read_file(path, image, firmware_size + 1);
  if (result == platform::FileResult::cannot_open) {
    log_error("firmware %s missing", path.c_str());
  } else if (result != platform::FileResult::ok) {
    log_error("failed to read firmware");
  } else if (image.size() != firmware_size) {
    log_error("firmware %s has wrong size", path.c_str());
  } else {
    return true;
  }
  return false;
}

}  // namespace

// After a failed block the scan stays stopped.
int download_firmware(ChipDriver& chip, const std::string& path) {
  std::vector<uint8_t> image;
  // The image is read and checked before the scan is stopped, so a missing or wrong-sized file
  // leaves the chip scanning.
  if (!read_firmware(path, image)) return -1;

  msg_stop_scan(begin_message(chip));
  send_unchecked(chip);
  for (size_t start = 0; start < firmware_size; start += firmware_block_size) {
    // start counts bytes but chip addresses count 16-bit words, hence the halving: the block at
    // byte 4096 goes to 0x3000 + 0x800 = 0x3800, and the last one, at 12288, to 0x4800.
    message_add_write(begin_message(chip), low16(reg::program_memory + start / 2),
                      Bytes(image).subspan(start, firmware_block_size));
    // A stop of the link is noticed between blocks and also gives -1, even when the block itself
    // was written.
    if (send_message(chip, FailedWrites::fail) < 0 || chip.link.stopping) return -1;
  }
  msg_start_scan(begin_message(chip));
  send_unchecked(chip);
  log_message(LogLevel::message, "Firmware download succeeded");
  return 0;
}

int start_gsm_test(ChipDriver& chip) {
  EngineMessage& message = begin_message(chip);
  msg_write_reg16(message, reg::gsm_test, reg_value::gsm_test_start);
  msg_write_reg16(message, reg::vxc_enable, 1);
  // The wait is part of the message, between enabling the VXC and reading the result word, so the
  // read comes 20 ms after the start.
  message_add_delay(message, gsm_test_time_us);
  msg_read_regs(message, reg::gsm_result, 1);
  return send_unchecked(chip);
}

int shut_off_vxc(ChipDriver& chip) {
  msg_write_reg16(begin_message(chip), reg::vxc_enable, 0);
  return send_unchecked(chip);
}

int start_hsync_test(ChipDriver& chip) {
  // These come on top of the first write: the mode is written three times in all, with 2 x 20 ms
  // of delay in the message.
  constexpr int repeats = 2;
  EngineMessage& message = begin_message(chip);
  msg_write_reg16(message, reg::hsync_setting, 0);
  msg_write_reg16(message, reg::hsync_limit_1, reg_value::hsync_limit);
  msg_write_reg16(message, reg::hsync_limit_2, reg_value::hsync_limit);
  msg_write_reg16(message, reg::frame_mode, reg_value::frame_mode_hsync);
  for (int repeat = 0; repeat < repeats; ++repeat) {
    message_add_delay(message, hsync_repeat_interval_us);
    msg_write_reg16(message, reg::frame_mode, reg_value::frame_mode_hsync);
  }
  // The mode is set before the message goes out and is kept if sending fails.
  chip.operating_mode = OperatingMode::never_idle;
  return send_message(chip);
}

int stop_hsync_test(ChipDriver& chip) {
  msg_write_reg16(begin_message(chip), reg::frame_mode, reg_value::frame_mode_normal);
  chip.operating_mode = OperatingMode::idle;
  return send_message(chip);
}

int apply_sensitivity(ChipDriver& chip, uint8_t level) {
  // Any level but 0 counts as high, so level 2 gives 32 cycles and gain select 1, just as level 1
  // does.
  const SensitivitySetting setting = level != 0 ? high_sensitivity : normal_sensitivity;
  EngineMessage& message = begin_message(chip);
  msg_stop_scan(message);
  msg_write_cycle_regs(message, setting.cycles);
  msg_write_gain_select(message, setting.gain_select);
  msg_start_scan(message);
  return send_message(chip);
}

int send_resume_ack(ChipDriver& chip) {
  message_add_request(begin_message(chip), Request::resume_acknowledge);
  return send_message(chip);
}

int run_drive_test_row(ChipDriver& chip, uint32_t drive_test_channel) {
  // The check has to come before the cast to int and the setting of the mask bit. Being unsigned,
  // the number needs no test for negative values.
  if (drive_test_channel >= max_rows) {
    log_error("invalid row number (%d)", wrap32(drive_test_channel));
    return -1;
  }
  DriveMask mask{};
  enable_drive_channel(mask, static_cast<int>(drive_test_channel));

  EngineMessage& message = begin_message(chip);
  msg_write_regs(message, reg::drive_enable, mask);
  msg_start_scan(message);
  return send_message(chip);
}

// These groups go by the panel's lines, not by the order of the channels.
int run_sense_test_step(ChipDriver& chip, uint32_t sense_test_group) {
  SenseMask mask{};
  for (int channel = 0; channel < max_cols; ++channel) {
    const uint8_t line = chip.settings.chip.col_array[channel];
    if (line != unused_channel && line % 2u == sense_test_group % 2) {
      enable_sense_channel(mask, channel);
    }
  }

  EngineMessage& message = begin_message(chip);
  msg_write_regs(message, reg::sense_enable, mask);
  msg_start_scan(message);
  return send_message(chip);
}

}  // namespace vexa::engine
