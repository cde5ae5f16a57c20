// The library's state, its exports, and the callbacks that it hands to the libraries it loads.
#include "VexaBridgeDLL/commands.h"
#include "VexaBridgeDLL/data_map.h"
#include "VexaBridgeDLL/discovery.h"
#include "VexaBridgeDLL/flash.h"
#include "VexaBridgeDLL/libraries.h"
#include "VexaBridgeDLL/outbound.h"
#include "common/guarded.h"
#include "platform/callback_gate.h"
#include "platform/library.h"
#include "vexa/bridge.h"

namespace vexa::bridge {
namespace {

struct Bridge {
  SlotCommons commons;
  std::array<DeviceSlot, VEXA_SLOT_COUNT> slots{
      {{commons, 0}, {commons, 1}, {commons, 2}, {commons, 3}}};
  Libraries libraries;
  Drawing drawing;
};

platform::LibraryState<Bridge> state;

// The libraries' threads outlive the state by a moment, so these two are not part of it.
constinit platform::CallbackGate library_gate;
constinit std::atomic<bool> serving_libraries = false;

constexpr uint32_t callback_end_timeout_ms = 5000;

// The slot that engines and touch libraries serve.
DeviceSlot& first_slot() { return state->slots[0]; }

template <typename Action, typename Result = int>
Result with_slot(int number, Action action, Result failure = VEXA_REFUSED) {
  if (number < 0 || number >= VEXA_SLOT_COUNT) return failure;
  return guarded(failure, [&] { return action(state->slots[static_cast<size_t>(number)]); });
}

template <typename EntryPoint, typename... Arguments>
int pass_to_engine(EntryPoint EngineEntryPoints::*entry_point, Arguments... arguments) {
  const EngineEntryPoints* engine = state->libraries.bound_engine;
  return engine && engine->*entry_point ? (engine->*entry_point)(arguments...) : VEXA_NO_ENGINE;
}

// Refuses a library's call once the bridge is being unloaded.
template <typename Action>
int serve_library(Action action) {
  const platform::CallbackGate::Pass pass(library_gate);
  return serving_libraries ? with_slot(0, action) : VEXA_REFUSED;
}

int VEXA_CALL SendToChip(const uint8_t* packet, int length) {
  return serve_library([&](DeviceSlot& slot) { return send_engine_packet(slot, packet, length); });
}

template <typename Callback, typename... Arguments>
int pass_to_host(Callback SlotSettings::*which, Arguments... arguments) {
  return serve_library([&](DeviceSlot& slot) {
    const Callback callback = current_settings(slot).*which;
    if (!callback || !reader_runs(slot)) return VEXA_REFUSED;
    callback(arguments...);
    return VEXA_OK;
  });
}

int VEXA_CALL ReportToHost(int, const uint8_t* report, int length) {
  return pass_to_host(&SlotSettings::on_data, report, length);
}

void VEXA_CALL LogToHost(const char* line) { pass_to_host(&SlotSettings::on_log, line); }

constexpr LibraryCallbacks library_callbacks{SendToChip, ReportToHost, LogToHost};

// The read threads call into the libraries, and the libraries write to the boards.
void reset_all() {
  for (DeviceSlot& slot : state->slots) end_read_threads(slot);
  end_processing_modes(first_slot());
  serving_libraries = false;
  library_gate.await_others(callback_end_timeout_ms);
  free_libraries(state->libraries);
  for (DeviceSlot& slot : state->slots) reset_slot(slot);
}

}  // namespace
}  // namespace vexa::bridge

using namespace vexa;
using namespace vexa::bridge;

void vexa::on_library_load() {
  state.create();
  serving_libraries = true;
}

void vexa::on_library_unload() {
  reset_all();
  state.destroy();
}

int VEXA_CALL Vexa_Initialize(int product_id, int vendor_id, int slot, int bus_mode,
                              int table_param, int bus_value, int bridge_kind, LogCallback on_log,
                              TouchReportCallback on_touches, DataCallback on_data) {
  return with_slot(slot, [&](DeviceSlot& board) {
    initialize_slot(
        board, bridge_kind,
        {product_id, vendor_id, bus_mode, table_param, bus_value, on_log, on_touches, on_data});
    return VEXA_OK;
  });
}

int VEXA_CALL Vexa_Connect(int slot, const char* instance_filter, int serial_check) {
  return with_slot(slot, [&](DeviceSlot& board) {
    return connect_slot(board, instance_filter, serial_check != 0);
  });
}

int VEXA_CALL Vexa_Disconnect(int slot) { return with_slot(slot, disconnect_slot); }

int VEXA_CALL Vexa_IsBoardConnected(int slot) {
  return with_slot(
      slot, [](DeviceSlot& board) { return board.state == SlotState::ready; }, false);
}

const char* VEXA_CALL Vexa_GetBridgeVersion(int slot) {
  return with_slot(slot, version_pointer, static_cast<const char*>(nullptr));
}

int VEXA_CALL Vexa_PowerChip(int slot, int on) {
  return with_slot(slot, [&](DeviceSlot& board) { return send_chip_power(board, (on & 1) != 0); });
}

int VEXA_CALL Vexa_ResetBridge(int slot) {
  return with_slot(slot, [](DeviceSlot& board) {
    send_disconnect(board);
    send_settings(board);
    return VEXA_OK;
  });
}

int VEXA_CALL Vexa_SendCmd(int slot, const uint8_t* buffer, int length) {
  return with_slot(slot, [&](DeviceSlot& board) {
    return send_host_command(board, first_slot(), buffer, length);
  });
}

int VEXA_CALL Vexa_EnterBootLoader(int slot, int mode) {
  return with_slot(slot, [&](DeviceSlot& board) { return enter_boot_loader(board, mode); });
}

int VEXA_CALL Vexa_ExitBootLoader(int slot) { return with_slot(slot, exit_boot_loader); }

int VEXA_CALL Vexa_Flash(int slot, int address, const uint8_t* image, int length) {
  return with_slot(slot,
                   [&](DeviceSlot& board) { return write_flash(board, address, image, length); });
}

int VEXA_CALL Vexa_ReadFlashCRC(int slot, int address, int length) {
  const auto read = [&](DeviceSlot& board) { return read_flash_checksum(board, address, length); };
  return with_slot(slot, read, 0);
}

int VEXA_CALL Vexa_LoadTessell(int engine_type, int ctrl_value, const char* init_arg) {
  return guarded<int>(VEXA_NO_ENGINE, [&] {
    return load_engine(state->libraries, first_slot(), library_callbacks, engine_type, ctrl_value,
                       init_arg);
  });
}

int VEXA_CALL Vexa_LoadTouchDLL(int touch_type, const char* init_arg) {
  return guarded<int>(VEXA_NO_TOUCH_LIBRARY, [&] {
    return load_touch_library(state->libraries, first_slot(), library_callbacks, touch_type,
                              init_arg);
  });
}

int VEXA_CALL Vexa_GetTLConfig(uint32_t** record, int* word_count) {
  return pass_to_engine(&EngineEntryPoints::get_config, record, word_count);
}

int VEXA_CALL Vexa_SetTLConfig(const uint32_t* record, int word_count) {
  return pass_to_engine(&EngineEntryPoints::set_config, record, word_count);
}

int VEXA_CALL Vexa_CheckTLCompatibility(int generation, int engine_type) {
  return pass_to_engine(&EngineEntryPoints::check_compatibility, generation, engine_type);
}

int VEXA_CALL Vexa_LoadTLConfig(const char* path) {
  return pass_to_engine(&EngineEntryPoints::load_config, path);
}

int VEXA_CALL DrawImage(int recreate, int label_swap, int width, int height, int rows, int columns,
                        const uint8_t* row_numbers, const uint8_t* row_labels,
                        const int32_t* column_footers, const uint8_t* column_numbers,
                        const uint8_t* column_labels, const int32_t* row_footers,
                        const int32_t* values, const double* levels, uint8_t* out, int top_rows,
                        int top_columns, const int32_t* top_values, int left_columns, int left_rows,
                        const int32_t* left_values, int button_rows, int button_columns,
                        const int32_t* button_values, int self_tx_rows, int self_tx_columns,
                        const int32_t* self_tx_values, int self_rx_rows, int self_rx_columns,
                        const int32_t* self_rx_values, int noise_rows, int noise_columns,
                        const int32_t* noise_values) {
  const DataMap map{.recreate = recreate != 0,
                    .label_swap = label_swap != 0,
                    .width = width,
                    .height = height,
                    .grid = {rows, columns, values},
                    .levels = levels,
                    .rows = {row_numbers, row_labels, row_footers},
                    .columns = {column_numbers, column_labels, column_footers},
                    .top = {top_rows, top_columns, top_values},
                    .left = {left_rows, left_columns, left_values},
                    .button = {button_rows, button_columns, button_values},
                    .self_tx = {self_tx_rows, self_tx_columns, self_tx_values},
                    .self_rx = {self_rx_rows, self_rx_columns, self_rx_values},
                    .noise = {noise_rows, noise_columns, noise_values}};
  return guarded(0, [&] { return draw_data_map(state->drawing, map, out); });
}
