// Exits with a library loaded whose thread holds a lock. The unload hook must not run.
#include <cstdlib>

#include "platform/module.h"
#include "tests/platform/probe.h"

int main() {
  const vexa::platform::Module library("ProbeA.dll");
  decltype(&Probe_Start) start;
  if (!library.bind(start, "Probe_Start") || start([] { std::_Exit(2); }, 0) != 1) return 1;
  std::exit(0);
}
