// A stand-in for SealLib, the cipher library that the engines with a text configuration load.
// It keeps nothing secret, and it cannot read files that were made with another SealLib.
#pragma once

#include <cstdint>

#include "common/wire.h"
#include "vexa/api.h"

// Derives a key from the text, into a buffer of 128 bytes. Returns the key's length.
VEXA_API int32_t VEXA_CALL kfetch(uint8_t* key, uint32_t text_length, const char* text);

// Each of these returns a SealResult, and stores the length of its output if that is 0.
VEXA_API int32_t VEXA_CALL encrypt_buffer(const uint8_t* key, uint32_t key_length,
                                          const uint8_t* input, uint32_t input_length,
                                          uint8_t* output, uint32_t capacity, uint32_t* length);
VEXA_API int32_t VEXA_CALL decrypt_buffer(const uint8_t* key, uint32_t key_length,
                                          const uint8_t* input, uint32_t input_length,
                                          uint8_t* output, uint32_t capacity, uint32_t* length);
VEXA_API int32_t VEXA_CALL encode_buffer(const uint8_t* input, uint32_t input_length,
                                         uint8_t* output, uint32_t capacity, uint32_t* length);
VEXA_API int32_t VEXA_CALL decode_buffer(const uint8_t* input, uint32_t input_length,
                                         uint8_t* output, uint32_t capacity, uint32_t* length);

namespace vexa::standin {

enum SealResult : int32_t { seal_ok, seal_bad_input, seal_no_room };

inline SealResult finish_output(const WireWriter& output, uint32_t* length) {
  if (!output.ok()) return seal_no_room;
  *length = static_cast<uint32_t>(output.position());
  return seal_ok;
}

}  // namespace vexa::standin
