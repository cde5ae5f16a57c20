// SealLib, the outside library that enciphers the configuration text and converts base64.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/module.h"
#include "vexa/api.h"

namespace vexa::engine {

// Set by the build. Only an engine with the same text can read a file. Never log it.
inline constexpr uint32_t config_key_text_length = 64;
extern const char config_key_text[config_key_text_length + 1];

struct CipherKey {
  std::array<uint8_t, 128> bytes;
  uint16_t length;
};

struct CipherOutput {
  int32_t error;  // the library's own number, or 0
  std::string bytes;
};

class Cipher {
 public:
  // Loads the library unless that has been done, and logs a failure. Comes before every other call.
  bool bind();

  CipherKey fetch_key() const;
  CipherOutput encrypt(const CipherKey& key, const std::string& plaintext) const;
  CipherOutput decrypt(const CipherKey& key, const std::string& ciphertext) const;
  CipherOutput encode(const std::string& bytes) const;
  // `framed_length`: of the text with its line breaks, which sets the size of the output.
  CipherOutput decode(const std::string& text, size_t framed_length) const;

 private:
  using KeyFunction = int32_t VEXA_CALL(uint8_t* key, uint32_t text_length, const char* text);
  using CipherFunction = int32_t VEXA_CALL(const uint8_t* key, uint32_t key_length,
                                           const uint8_t* input, uint32_t input_length,
                                           uint8_t* output, uint32_t capacity, uint32_t* length);
  using CodeFunction = int32_t VEXA_CALL(const uint8_t* input, uint32_t input_length,
                                         uint8_t* output, uint32_t capacity, uint32_t* length);

  platform::Module module_;
  bool bound_ = false;
  KeyFunction* kfetch_ = nullptr;
  CipherFunction* encrypt_buffer_ = nullptr;
  CipherFunction* decrypt_buffer_ = nullptr;
  CodeFunction* encode_buffer_ = nullptr;
  CodeFunction* decode_buffer_ = nullptr;
};

}  // namespace vexa::engine
