#include "platform/module.h"

#include <windows.h>

namespace vexa::platform {

const bool nested_unload_keeps_code_mapped = true;

Module::Module(const std::string& file_name) : handle_(LoadLibraryA(file_name.c_str())) {}

Module::~Module() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

Module::AnyFunction Module::find(const char* name) const {
  return reinterpret_cast<AnyFunction>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace vexa::platform
