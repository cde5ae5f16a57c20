// The configuration record: the exported one with damage, imported, saved, reloaded and run.
#include "fuzz/simulation/simulation.h"
#include "fuzz/target.h"
#include "fuzz/targets/engine_host.h"
#include "platform/library.h"
#include "vexa/engine.h"

namespace vexa::fuzz {
namespace {

constexpr size_t head_words = 240;  // at most, before the frequency configurations

std::vector<uint32_t> sample_record() {
  on_library_load();
  install_sample_file();
  Tessell_LoadTLConfig(sample_configuration().path().c_str());
  std::vector<uint32_t> record = exported_record();
  unload_library();
  remove_files();
  return record;
}

// The engine keeps no more than the low half of a record's word, and the count goes before them.
std::string invent_damage(Random& random) {
  static const std::vector<size_t> words = places_of_interest(sample_record());
  const size_t word = random.one_in(2) ? random.below(head_words) : random.pick(words);
  return "words " + std::to_string(2 * (word + 1)) + " " + invent_number(random);
}

}  // namespace

const Target target{play_engine_script, invent_damage};

}  // namespace vexa::fuzz
