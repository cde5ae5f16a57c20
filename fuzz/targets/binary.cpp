// The binary configuration: the sample file with damage, and then frames.
#include "fuzz/target.h"
#include "fuzz/targets/engine_host.h"

namespace vexa::fuzz {
namespace {

std::string invent_damage(Random& random) {
  static const std::vector<size_t> offsets = places_of_interest(sample_configuration().file());
  const size_t offset = random.pick(offsets);
  const std::string place =
      random.one_in(2) ? "bytes " + std::to_string(offset) : "words " + std::to_string(offset / 2);
  return place + " " + invent_number(random);
}

}  // namespace

const Target target{play_engine_script, invent_damage};

}  // namespace vexa::fuzz
