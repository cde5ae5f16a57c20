// Standard base64, padded, without line breaks.
#include <string_view>

#include "standins/seal/seal.h"

using namespace vexa;
using namespace vexa::standin;

namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char padding = '=';
constexpr uint32_t group_bytes = 3;
constexpr uint32_t group_digits = 4;

}  // namespace

int32_t VEXA_CALL encode_buffer(const uint8_t* input, uint32_t input_length, uint8_t* output,
                                uint32_t capacity, uint32_t* length) {
  WireReader data({input, input_length});
  WireWriter text({output, capacity});
  while (const size_t count = std::min<size_t>(data.remaining(), group_bytes)) {
    uint32_t group = 0;
    // Bytes missing from the last group count as zero bits, so the digits keep their positions.
    for (size_t i = 0; i < group_bytes; ++i) group = group << 8 | (i < count ? data.u8() : 0);
    for (size_t i = 0; i < group_digits; ++i) {
      // A group of n bytes needs n + 1 digits, and padding fills the rest. The single byte 0x4D
      // makes the group 0x4D0000, with the digits 19 and 16: TQ==.
      text.u8(i <= count ? alphabet[group >> (18 - 6 * i) & 0x3F] : padding);
    }
  }
  return finish_output(text, length);
}

int32_t VEXA_CALL decode_buffer(const uint8_t* input, uint32_t input_length, uint8_t* output,
                                uint32_t capacity, uint32_t* length) {
  if (input_length % group_digits != 0) return seal_bad_input;
  std::string_view text(reinterpret_cast<const char*>(input), input_length);
  // Removes two at most; a third stays and fails the alphabet lookup.
  for (int i = 0; i < 2 && text.ends_with(padding); ++i) text.remove_suffix(1);

  WireWriter data({output, capacity});
  uint32_t bits = 0;
  int pending_bits = 0;
  for (const char digit : text) {
    const size_t value = alphabet.find(digit);
    if (value == alphabet.npos) return seal_bad_input;
    // Old bits may fall out at the top, since only the lowest pending_bits still count.
    bits = bits << 6 | static_cast<uint32_t>(value);
    pending_bits += 6;
    if (pending_bits < 8) continue;
    pending_bits -= 8;
    // TQ gives 19 * 64 + 16 = 1232, and 1232 >> 4 is 0x4D. The 4 bits left at the end are dropped.
    data.u8(static_cast<uint8_t>(bits >> pending_bits));
  }
  return finish_output(data, length);
}
