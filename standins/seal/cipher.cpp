// The ciphertext is the plaintext under a keyed stream of bytes, and then a check word.
#include "standins/seal/seal.h"

namespace vexa::standin {
namespace {

constexpr uint32_t check_word_bytes = 4;

// FNV-1a.
uint32_t hash(Bytes bytes) {
  uint32_t value = 2166136261u;
  for (const uint8_t byte : bytes) value = (value ^ byte) * 16777619u;
  return value;
}

// The engines drop zero bytes from the end of a ciphertext, so its last byte has a bit set.
uint32_t check_word(Bytes plaintext) { return hash(plaintext) | 0x80000000u; }

void apply_key_stream(Bytes key, Bytes input, WireWriter& output) {
  uint32_t state = hash(key);
  for (const uint8_t byte : input) {
    state = state * 1664525u + 1013904223u;
    output.u8(static_cast<uint8_t>(byte ^ state >> 24));
  }
}

}  // namespace
}  // namespace vexa::standin

using namespace vexa;
using namespace vexa::standin;

int32_t VEXA_CALL kfetch(uint8_t* key, uint32_t text_length, const char* text) {
  constexpr int32_t key_bytes = 4;
  WireWriter({key, key_bytes}).u32(hash(wire_bytes(std::span(text, text_length))));
  return key_bytes;
}

int32_t VEXA_CALL encrypt_buffer(const uint8_t* key, uint32_t key_length, const uint8_t* input,
                                 uint32_t input_length, uint8_t* output, uint32_t capacity,
                                 uint32_t* length) {
  const Bytes plaintext(input, input_length);
  WireWriter ciphertext({output, capacity});
  apply_key_stream({key, key_length}, plaintext, ciphertext);
  return finish_output(ciphertext.u32(check_word(plaintext)), length);
}

int32_t VEXA_CALL decrypt_buffer(const uint8_t* key, uint32_t key_length, const uint8_t* input,
                                 uint32_t input_length, uint8_t* output, uint32_t capacity,
                                 uint32_t* length) {
  if (input_length < check_word_bytes) return seal_bad_input;
  WireReader ciphertext({input, input_length});
  WireWriter plaintext({output, capacity});
  apply_key_stream({key, key_length}, ciphertext.bytes(input_length - check_word_bytes), plaintext);
  if (plaintext.ok() && ciphertext.u32() != check_word(plaintext.written())) return seal_bad_input;
  return finish_output(plaintext, length);
}
