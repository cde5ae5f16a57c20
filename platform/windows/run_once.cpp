// The 32-bit C++ runtime calls pthread_once whenever a library is loaded. Its own version takes two
// handles and a thread-local slot, which no unload gives back, so the linker is told to call this.
#include <windows.h>

extern "C" int __wrap_pthread_once(volatile LONG* state, void (*routine)()) {
  constexpr LONG fresh = 0;
  constexpr LONG done = 1;
  constexpr LONG running = 2;
  if (InterlockedCompareExchange(state, running, fresh) == fresh) {
    routine();
    InterlockedExchange(state, done);
  }
  while (InterlockedCompareExchange(state, done, done) != done) Sleep(1);
  return 0;
}
