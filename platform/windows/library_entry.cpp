#include <windows.h>

#include "platform/library.h"

namespace {
bool loaded = false;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void* process_exiting) {
  if (reason == DLL_PROCESS_ATTACH) {
    try {
      vexa::on_library_load();
      loaded = true;
    } catch (...) {
      return FALSE;
    }
  } else if (reason == DLL_PROCESS_DETACH && loaded && !process_exiting) {
    vexa::on_library_unload();
  }
  return TRUE;
}
