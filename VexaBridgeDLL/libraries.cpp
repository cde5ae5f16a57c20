#include "VexaBridgeDLL/libraries.h"

#include <algorithm>

namespace vexa::bridge {
namespace {

using platform::Module;

// A type that the host names, and the place of its file in Libraries.
struct LibraryFile {
  int type;
  const char* name;
  size_t place;
};

constexpr LibraryFile engine_files[] = {
    {1, "Tessell.dll", 0}, {2, "Tessell2.dll", 1}, {4, "Tessell4.dll", 2}, {5, "Tessell4P.dll", 3}};
constexpr LibraryFile touch_files[] = {
    {6, "ZNR50S.dll", 0}, {7, "ZNR50S.dll", 0}, {8, "ZNR50H.dll", 1}, {9, "ZNR50S.dll", 0}};

constexpr int touch_type_without_library = 0;
constexpr TouchEntryPoints no_touch_library;

constexpr uint16_t bridge_version_message = 0x00D0;
constexpr uint16_t host_value_message = 0x00D3;

// Every export is looked up, even after one has been found missing.
bool look_up(const Module& module, EngineEntryPoints& engine) {
  bool complete = module.bind(engine.init, "Tessell_Init");
  complete &= module.bind(engine.copy_data, "Tessell_CopyData");
  complete &= module.bind(engine.interrupt, "Tessell_Interrupt");
  complete &= module.bind(engine.get_config, "Tessell_GetConfig");
  complete &= module.bind(engine.set_config, "Tessell_SetConfig");
  complete &= module.bind(engine.ctrl, "Tessell_Ctrl");
  complete &= module.bind(engine.load_config, "Tessell_LoadTLConfig");
  complete &= module.bind(engine.check_compatibility, "Tessell_CheckTLCompatibility");
  return complete;
}

bool look_up(const Module& module, TouchEntryPoints& library) {
  bool complete = module.bind(library.init, "TouchInit");
  complete &= module.bind(library.add_frame, "TouchAddFrame");
  complete &= module.bind(library.command, "TouchCommand");
  return complete;
}

// Null if the type has no file, or the file cannot be loaded.
template <typename EntryPoints, size_t Count>
Library<EntryPoints>* load(std::array<Library<EntryPoints>, Count>& places, platform::Lock& lock,
                           std::span<const LibraryFile> files, int type) {
  const auto file = std::find_if(files.begin(), files.end(),
                                 [type](const LibraryFile& entry) { return entry.type == type; });
  if (file == files.end()) return nullptr;

  const platform::Guard guard(lock);
  Library<EntryPoints>& library = places[file->place];
  if (!library.module) {
    library.module = Module(file->name);
    library.complete = look_up(library.module, library.entry_points);
  }
  return library.module ? &library : nullptr;
}

void send_control_message(const EngineEntryPoints& engine, uint16_t id, uint32_t value) {
  constexpr uint16_t word_count = 2;
  std::array<uint8_t, 8> message;
  WireWriter(message).u16(id).u16(word_count).u32(value);
  engine.ctrl(message.data(), static_cast<int>(message.size()));
}

// The code goes into the message's second word.
uint32_t bridge_version_value(const std::string& version) {
  constexpr uint32_t code_of_version_2_0_0 = 0x029E;
  constexpr uint32_t code_of_any_other = 0x02A0;
  return (version == "VexaBridge v2.0.0" ? code_of_version_2_0_0 : code_of_any_other) << 16;
}

int bind_engine(Library<EngineEntryPoints>& library, DeviceSlot& slot,
                const LibraryCallbacks& callbacks, int ctrl_value, const char* init_arg) {
  const EngineEntryPoints& engine = library.entry_points;
  slot.engine_mode = library.complete ? &engine : nullptr;
  if (!library.complete) return VEXA_NO_ENGINE;

  send_control_message(engine, host_value_message, static_cast<uint32_t>(ctrl_value));
  const std::string version = version_text(slot);
  if (version.empty()) return VEXA_OK;
  send_control_message(engine, bridge_version_message, bridge_version_value(version));

  library.has_callbacks = true;
  const int result = engine.init(callbacks.send_to_chip, callbacks.report_to_host,
                                 callbacks.log_to_host, init_arg);
  return result == 0 ? VEXA_OK : VEXA_ENGINE_FAILED;
}

int bind_touch_library(Library<TouchEntryPoints>& library, DeviceSlot& slot,
                       const LibraryCallbacks& callbacks, const char* init_arg) {
  const TouchEntryPoints& touch = library.entry_points;
  // A mode that is already on passes to the new library, whether or not that starts.
  if (slot.touch_mode) slot.touch_mode = library.complete ? &touch : nullptr;
  if (!library.complete) return VEXA_NO_TOUCH_LIBRARY;

  library.has_callbacks = true;
  if (touch.init(0, callbacks.report_to_host, callbacks.log_to_host, init_arg) != 0) {
    return VEXA_TOUCH_LIBRARY_FAILED;
  }
  slot.touch_mode = &touch;
  return VEXA_OK;
}

// Started with no callbacks, an engine forgets them and a touch library ends its thread. Either way
// no callback comes of its own accord after that.
void take_callbacks_back(Libraries& libraries) {
  for (auto& library : libraries.touch_libraries) {
    if (library.has_callbacks) library.entry_points.init(0, nullptr, nullptr, nullptr);
  }
  for (auto& library : libraries.engines) {
    if (library.has_callbacks) library.entry_points.init(nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace

int load_engine(Libraries& libraries, DeviceSlot& slot, const LibraryCallbacks& callbacks,
                int engine_type, int ctrl_value, const char* init_arg) {
  auto* library = load(libraries.engines, libraries.loading, engine_files, engine_type);
  if (!library) return VEXA_NO_ENGINE;
  libraries.bound_engine = &library->entry_points;
  return bind_engine(*library, slot, callbacks, ctrl_value, init_arg);
}

int load_touch_library(Libraries& libraries, DeviceSlot& slot, const LibraryCallbacks& callbacks,
                       int touch_type, const char* init_arg) {
  if (touch_type == touch_type_without_library) {
    slot.touch_mode = &no_touch_library;
    return VEXA_OK;
  }
  auto* library = load(libraries.touch_libraries, libraries.loading, touch_files, touch_type);
  return library ? bind_touch_library(*library, slot, callbacks, init_arg) : VEXA_NO_TOUCH_LIBRARY;
}

void free_libraries(Libraries& libraries) {
  if (!platform::nested_unload_keeps_code_mapped) take_callbacks_back(libraries);
  libraries.bound_engine = nullptr;
  for (auto& library : libraries.touch_libraries) library.module = {};
  for (auto& library : libraries.engines) library.module = {};
}

}  // namespace vexa::bridge
