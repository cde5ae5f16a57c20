// A device slot: one board, and everything that the bridge knows about it.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "VexaBridgeDLL/entry_points.h"
#include "VexaBridgeDLL/reader.h"
#include "VexaBridgeDLL/reply.h"
#include "platform/hid.h"
#include "platform/sync.h"
#include "vexa/bridge.h"

namespace vexa::bridge {

// What the slots share.
struct SlotCommons {
  std::atomic<bool> ardentis = false;  // the host's bridgeKind is not 0
  platform::Lock write_lock;
  std::vector<uint8_t> output_report;  // guarded by write_lock
};

struct SlotSettings {
  int product_id = 0;
  int vendor_id = 0;
  int bus_mode = 0;
  int table_param = 0;
  int bus_value = 0;
  LogCallback on_log = nullptr;
  TouchReportCallback on_touches = nullptr;
  DataCallback on_data = nullptr;
};

// An open board. Each transfer works on a copy, so the device closes only when none is pending.
struct Link {
  std::shared_ptr<platform::HidDevice> device;
  size_t report_length = 0;
};

// Vexa_Connect returns the state that it reached.
enum class SlotState {
  closed = 0,
  opened = VEXA_NO_VERSION,
  version_read = VEXA_NOT_READY,
  ready = VEXA_READY
};

struct DeviceSlot {
  SlotCommons& commons;
  const int number;

  std::atomic<SlotState> state = SlotState::closed;
  std::atomic<bool> connecting = false;
  std::atomic<bool> path_a = false;  // found by its instance id; such a board acknowledges nothing
  platform::Event ready_event;
  ReplyMailbox reply;

  // The modes: where the chip's traffic goes, engine first. Only slot 0 ever has one.
  std::atomic<const EngineEntryPoints*> engine_mode = nullptr;
  std::atomic<const TouchEntryPoints*> touch_mode = nullptr;

  // Interrupt mode, in which the board fetches each frame from the chip unasked.
  std::atomic<bool> interrupt_mode_permission = false;
  std::atomic<uint16_t> reader_restart_address = 0;  // the register that stops the scan
  std::atomic<uint16_t> reports_per_transfer = 1;

  // Guards what follows. Never held during a callback, a transfer or a wait for the read thread.
  platform::Lock lock;
  SlotSettings settings;
  Link link;
  bool has_version = false;
  std::array<char, 64> version{};  // never moves: the host holds a pointer to it
  Reader reader;
};

SlotSettings current_settings(DeviceSlot& slot);
Link current_link(DeviceSlot& slot);

// Null, or empty, if the board has not told its version.
const char* version_pointer(DeviceSlot& slot);
std::string version_text(DeviceSlot& slot);
void set_version_text(DeviceSlot& slot, const std::string& text);

void end_processing_modes(DeviceSlot& slot);

void open_slot(DeviceSlot& slot, Link link);
// False if the slot has left `from`, as when another thread has reset it.
bool advance_state(DeviceSlot& slot, SlotState from, SlotState to);
// Stops the reader and closes the board. Settings, callbacks and modes are kept.
void reset_slot(DeviceSlot& slot);

void initialize_slot(DeviceSlot& slot, int bridge_kind, const SlotSettings& settings);
int disconnect_slot(DeviceSlot& slot);

}  // namespace vexa::bridge
