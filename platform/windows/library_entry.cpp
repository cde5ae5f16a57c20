#include <windows.h>

#include "platform/library.h"

// Each library has its own copy of the C++ runtime, which sets some 70 KB aside for exceptions when
// it is loaded, and gives them back only when it is told to.
namespace __gnu_cxx {
void __freeres();
}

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
    __gnu_cxx::__freeres();
  }
  return TRUE;
}
