// The host, the board and the chip around an engine. engine_host.cpp lists their verbs.
#pragma once

#include <algorithm>
#include <string_view>

#include "common/wire.h"
#include "standins/config/configuration.h"

namespace vexa::fuzz {

// That of the engine which the fuzzer is linked with.
const standin::Configuration& sample_configuration();

void install_file(Bytes contents);
void install_sample_file();

// Empty before the first load.
std::vector<uint32_t> exported_record();

// Plays a script, and unloads the engine. Its file is the sample, unless the caller has put another
// there.
void play_engine_script(std::string_view script);

// The places of a sample that lie near a value other than 0. The others are mostly unused tables.
template <typename Value>
std::vector<size_t> places_of_interest(const std::vector<Value>& sample) {
  constexpr size_t reach = 24;
  std::vector<size_t> places;
  for (size_t place = 0; place < sample.size(); ++place) {
    if (sample[place] == 0) continue;
    size_t near = std::max(place - std::min(place, reach), places.empty() ? 0 : places.back() + 1);
    while (near < std::min(place + reach, sample.size())) places.push_back(near++);
  }
  return places;
}

}  // namespace vexa::fuzz
