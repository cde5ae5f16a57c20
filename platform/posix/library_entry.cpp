// The loader runs destructor functions both for dlclose() and at process exit. The order tells the
// two apart: exit() runs the library's static destructors before them, dlclose() after them.
#include "platform/library.h"

namespace {

bool process_exiting = false;

struct ExitWatch {
  ~ExitWatch() { process_exiting = true; }
};

[[gnu::constructor]] void library_loaded() {
  vexa::on_library_load();
  static const ExitWatch watch;
}

[[gnu::destructor]] void library_unloading() {
  if (!process_exiting) vexa::on_library_unload();
}

}  // namespace
