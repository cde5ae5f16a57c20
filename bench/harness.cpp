/*
 * Runs one benchmark case by name, or lists them all when no name is given, and brackets the
 * measured frames with two marker calls.
 */
#include "bench/harness.h"

#include <cstdio>

// Callgrind starts and stops counting when it sees these entered.
extern "C" [[gnu::noipa]] void begin_measurement() {}
// Without noipa the compiler could drop calls to these empty functions, leaving nothing to see.
extern "C" [[gnu::noipa]] void end_measurement() {}

namespace vexa::bench {

void measure(const std::function<void(int frame)>& play) {
  begin_measurement();
  for (int frame = 0; frame < measured_frames; ++frame) play(frame);
  end_measurement();
}

int run_cases(int argc, char** argv, const std::vector<Case>& cases) {
  if (argc == 1) {
    for (const Case& one : cases) {
      std::printf("%s|%d|%d|%d|%s\n", one.name.c_str(), measured_frames, one.nodes,
                  one.instruction_limit, one.scales_from.c_str());
    }
    return 0;
  }
  for (const Case& one : cases) {
    // If a name occurs twice, the first case decides.
    if (one.name != argv[1]) continue;
    if (one.run()) return 0;
    std::fprintf(stderr, "%s: the library did not report what it should have\n", argv[1]);
    return 1;
  }
  std::fprintf(stderr, "There is no case \"%s\"\n", argv[1]);
  return 2;
}

}  // namespace vexa::bench
