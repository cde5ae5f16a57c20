/*
 * Holds back script steps that spoil a buffer, and plays them on a valid one later. collect()
 * keeps the steps whose verb is in the table. applied_to() plays copies of them in the order they
 * came, because reading a step uses up its numbers and the same damage may be applied again.
 */
#include "fuzz/script/damage.h"

#include <algorithm>

#include "common/wire.h"

namespace vexa::fuzz {
namespace {

constexpr int longest_bytes = 1 << 17;

void overwrite(ByteString& target, size_t offset, Bytes pattern, size_t count) {
  if (target.empty() || pattern.empty()) return;
  // Only the start wraps: in 10 bytes, offset 13 becomes 3, and at most 7 bytes are written.
  offset %= target.size();
  count = std::min(count, target.size() - offset);
  for (size_t i = 0; i < count; ++i) target[offset + i] = pattern[i % pattern.size()];
}

void put_bytes(ByteString& target, Step& step) {
  const size_t offset = step.bits();
  const ByteString values = step.rest<uint8_t>();
  overwrite(target, offset, values, values.size());
}

void put_words(ByteString& target, Step& step) {
  const size_t index = step.bits();
  const size_t count = step.is("fill") ? step.bits() : 0;
  const std::vector<uint16_t> values = step.rest<uint16_t>();
  // "fill 0 5 1 2" writes 1 2 1 2 1. A count below the number of values still writes them all.
  overwrite(target, 2 * index, wire_bytes(std::span(values)), 2 * std::max(count, values.size()));
}

void resize(ByteString& target, Step& step) { target.resize(step.integer(0, longest_bytes)); }

constexpr Verb<ByteString> verbs[] = {
    {"bytes", put_bytes}, {"words", put_words}, {"fill", put_words}, {"resize", resize}};

}  // namespace

bool Damage::collect(const Step& step) {
  const bool known = std::any_of(std::begin(verbs), std::end(verbs),
                                 [&](const auto& verb) { return step.is(verb.name); });
  if (known) steps_.push_back(step);
  return known;
}

ByteString Damage::applied_to(ByteString sound) const {
  for (Step step : steps_) play_step(verbs, sound, step);
  return {sound.begin(), sound.end()};
}

}  // namespace vexa::fuzz
