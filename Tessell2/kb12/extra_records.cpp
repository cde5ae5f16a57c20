// What only the VX3330's record handler does: the microcontroller's GSM test, the HSYNC test, and
// the records for sensitivity and resumption.
#include "Tessell2/kb12/operations.h"
#include "Tessell2/machine/states.h"
#include "Tessell2/runtime/protocol.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "registers.h"

namespace vexa::engine {
namespace {

constexpr uint64_t hsync_timeout_ms = 5000;

Handling go_on_if(bool success) { return success ? Handling::go_on : Handling::done; }

Handling begin_hsync_test(Engine& engine) {
  if (!wake_first(engine)) return Handling::done;
  enter_baselining(engine.machine);
  engine.machine.hsync = {true, platform::milliseconds()};
  return go_on_if(succeeded(engine, start_hsync_test(engine.chip), "HSYNC test failed"));
}

void end_hsync_test(Engine& engine) {
  engine.machine.hsync.active = false;
  stop_hsync_test(engine.chip);
}

void watch_hsync(Engine& engine, const QueuedFrame& frame) {
  if (platform::milliseconds() - engine.machine.hsync.start_time_ms > hsync_timeout_ms) {
    end_hsync_test(engine);
  } else if (frame.status & QueuedFrame::hsync_seen) {
    end_hsync_test(engine);
    send_report_to_host({report_id::hsync_result, 0});
  }
}

// The test runs even if the download fails, on the program that the chip already has.
Handling begin_gsm_test(Engine& engine) {
  download_firmware(engine.chip, platform::host_directory() + variant::firmware_file_name);
  return go_on_if(succeeded(engine, start_gsm_test(engine.chip), "GSM test failed"));
}

Handling switch_vxc_off(Engine& engine) {
  return go_on_if(succeeded(engine, shut_off_vxc(engine.chip), "failed to shut off VXC"));
}

void change_sensitivity(Engine& engine, uint8_t level) {
  select_sensitivity(engine.pipeline, level);
  succeeded(engine, apply_sensitivity(engine.chip, level), "set sensitivity failed");
}

}  // namespace

std::optional<Handling> handle_extra_command(Engine& engine, const HostCommand& command) {
  switch (command.id) {
    case command_id::start_hsync_test: return begin_hsync_test(engine);
    case command_id::stop_hsync_test:
      if (engine.machine.hsync.active) end_hsync_test(engine);
      return Handling::go_on;
    case command_id::gsm_test: return begin_gsm_test(engine);
    case command_id::vxc_off: return switch_vxc_off(engine);
    default: return std::nullopt;
  }
}

Handling handle_extra_record(Engine& engine, const EngineRecord& record) {
  if (const auto frame = as_frame(record)) {
    if (engine.machine.hsync.active) watch_hsync(engine, *frame);
    return Handling::go_on;
  }
  if (const auto result = as_register_data(record, reg::gsm_result, 1)) {
    send_report_to_host({report_id::gsm_result, 1, result->front()});
    switch_vxc_off(engine);
  } else if (record.is(RecordType::normal_sensitivity)) {
    change_sensitivity(engine, 0);
  } else if (record.is(RecordType::high_sensitivity)) {
    change_sensitivity(engine, 1);
  } else if (record.is(RecordType::resume)) {
    send_resume_ack(engine.chip);
  } else {
    return Handling::go_on;
  }
  return Handling::done;
}

}  // namespace vexa::engine
