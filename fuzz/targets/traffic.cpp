// Chip packets and host commands into a running engine.
#include "fuzz/target.h"
#include "fuzz/targets/engine_host.h"

namespace vexa::fuzz {
namespace {

std::string invent_traffic(Random& random) {
  std::string line = random.one_in(4) ? "scan" : "command " + std::to_string(random.below(256));
  while (!random.one_in(3)) line += " " + invent_number(random);
  return line;
}

}  // namespace

const Target target{play_engine_script, invent_traffic};

}  // namespace vexa::fuzz
