// The life of a library: its two hooks, and the home of its state.
#pragma once

#include <cstddef>
#include <new>

namespace vexa {

// Each library defines both. They run under the loader's lock, where a thread may be joined but not
// started. If on_library_load() throws, the load fails.
//
// on_library_unload() is not called when the process exits: by then Windows has killed the
// library's threads wherever they stood, perhaps with a lock held, and on Linux they still run.
void on_library_load();
void on_library_unload();

namespace platform {

// Static storage for a library's one state object, which the hooks create and destroy. A plain
// static would also be destroyed at process exit, when nothing may be touched.
template <typename State>
class LibraryState {
 public:
  void create() { new (storage_) State(); }
  void destroy() { (**this).~State(); }

  State& operator*() { return *std::launder(reinterpret_cast<State*>(storage_)); }
  State* operator->() { return &**this; }

 private:
  alignas(State) std::byte storage_[sizeof(State)];
};

}  // namespace platform
}  // namespace vexa
