// Frame records and commands into a running touch library.
#include "common/format.h"
#include "fuzz/target.h"
#include "fuzz/targets/touch_host.h"

namespace vexa::fuzz {
namespace {

// An object somewhere on the seeds' panels, or damage to the part of a frame before its image.
std::string invent_event(Random& random) {
  constexpr size_t head_words = 80;
  if (random.one_in(3)) return "scan " + std::to_string(random.below(8));
  if (random.one_in(3)) {
    return "words " + std::to_string(random.below(head_words)) + " " + invent_number(random);
  }
  const auto tenths = [&](size_t limit) { return static_cast<double>(random.below(limit)) / 10; };
  return format_text("touch %g %g %g %g 0 %g %g", tenths(140), tenths(120), 100 * tenths(200),
                     tenths(20), tenths(20) - 1, tenths(20) - 1);
}

}  // namespace

const Target target{play_touch_script, invent_event};

}  // namespace vexa::fuzz
