/*
 * Loads libraries with dlopen(), first from the host's folder and then through the system's
 * search.
 */
#include "platform/module.h"

#include <dlfcn.h>

#include "platform/process.h"

namespace vexa::platform {

const bool nested_unload_keeps_code_mapped = false;

Module::Module(const std::string& file_name) {
  std::string name = file_name;
  // Only the last three characters change, so the dot stays: "X.dll" becomes "X.so".
  if (name.ends_with(".dll")) name.replace(name.size() - 3, 3, "so");

  constexpr int flags = RTLD_NOW | RTLD_LOCAL;
  if (!name.starts_with('/')) handle_ = dlopen((host_directory() + name).c_str(), flags);
  // An absolute path skips the first attempt and is tried only here.
  if (!handle_) handle_ = dlopen(name.c_str(), flags);
}

Module::~Module() {
  if (handle_) dlclose(handle_);
}

Module::AnyFunction Module::find(const char* name) const {
  return reinterpret_cast<AnyFunction>(dlsym(handle_, name));
}

}  // namespace vexa::platform
