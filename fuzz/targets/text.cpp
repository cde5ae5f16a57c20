// The configuration text. The input is the file itself, and no script.
#include "fuzz/target.h"
#include "fuzz/targets/engine_host.h"
#include "vexa/engine.h"

namespace vexa::fuzz {
namespace {

// Touches, noise, a change of frequency, idle, and the start of a test.
constexpr std::string_view exercise = R"(start
scan 3
touch 4 4 1000 1 0 0.6 0.4
touch 0 8 600 1 0 0 -0.5
touch 8 1 1500 1 2
scan 4
conditions 0 0 0 200
scan 2
conditions
lift
scan 3
command 65 2400
scan 4
wait 6000
scan 3
command 229 1
scan 2)";

// A load changes only what its file holds, so after the sample a few lines make a configuration.
void load_and_run(std::string_view text) {
  install_sample_file();
  Tessell_LoadTLConfig(sample_configuration().path().c_str());
  install_file(wire_bytes(std::span(text)));
  play_engine_script(exercise);
}

}  // namespace

const Target target{.run = load_and_run, .is_free_text = true};

}  // namespace vexa::fuzz
