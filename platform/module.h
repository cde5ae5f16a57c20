#pragma once

#include <string>
#include <utility>

namespace vexa::platform {

// A library that is freed from another's unload hook may be shut down only after that hook has
// returned. Windows keeps the other's code mapped until then; Linux does not.
extern const bool nested_unload_keeps_code_mapped;

// A reference to a loaded library.
class Module {
 public:
  Module() = default;
  // Loads "X.dll" through the system's library search, which starts beside the host executable.
  // On Linux the file is X.so. The module is empty if the library cannot be loaded.
  explicit Module(const std::string& file_name);
  ~Module();

  Module(Module&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Module& operator=(Module other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }

  explicit operator bool() const { return handle_ != nullptr; }
  bool operator==(const Module&) const = default;

  // Gives up the reference, and leaves the library loaded for the life of the process.
  void keep_loaded() { handle_ = nullptr; }

  // Points `function` at the export of that name. False, and null, if there is none.
  template <typename Function>
  bool bind(Function*& function, const char* name) const {
    function = handle_ ? reinterpret_cast<Function*>(find(name)) : nullptr;
    return function != nullptr;
  }

 private:
  using AnyFunction = void (*)();
  AnyFunction find(const char* name) const;

  void* handle_ = nullptr;
};

}  // namespace vexa::platform
