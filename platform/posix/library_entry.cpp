// The loader runs destructor functions both for dlclose() and at process exit. The order tells the
// two apart: exit() runs the library's atexit() handlers before them, dlclose() after them.
#include <cstdlib>

#include "platform/library.h"

namespace {

bool process_exiting = false;

[[gnu::constructor]] void library_loaded() {
  vexa::on_library_load();
  std::atexit([] { process_exiting = true; });
}

[[gnu::destructor]] void library_unloading() {
  if (!process_exiting) vexa::on_library_unload();
}

}  // namespace
