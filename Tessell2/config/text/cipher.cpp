#include "Tessell2/config/text/cipher.h"

#include <algorithm>
#include <new>

#include "Tessell2/runtime/log.h"
#include "common/fixed_point.h"
#include "variant.h"

namespace vexa::engine {
namespace {

// The library is given this much room for each byte of input.
constexpr uint32_t output_growth = 4;

// Calls function(key..., input, input length, output, capacity, output length).
template <typename Function, typename... Key>
CipherOutput transform(Function* function, const std::string& input, size_t sized_for, Key... key) {
  if (sized_for > INT32_MAX / (2 * output_growth)) throw std::bad_alloc();
  const uint32_t capacity = static_cast<uint32_t>(sized_for) * output_growth;

  std::string output(capacity, '\0');
  uint32_t length = 0;
  const int32_t error = function(key..., reinterpret_cast<const uint8_t*>(input.data()),
                                 static_cast<uint32_t>(input.size()),
                                 reinterpret_cast<uint8_t*>(output.data()), capacity, &length);
  output.resize(std::min(length, capacity));
  return {error, std::move(output)};
}

}  // namespace

bool Cipher::bind() {
  if (bound_) return true;
  platform::Module library("SealLib.dll");
  bound_ = library.bind(kfetch_, "kfetch") && library.bind(encode_buffer_, "encode_buffer") &&
           library.bind(encrypt_buffer_, "encrypt_buffer") &&
           library.bind(decrypt_buffer_, "decrypt_buffer") &&
           library.bind(decode_buffer_, "decode_buffer");
  if (!bound_) {
    log_error("Failed to load Crypt libaray");
    return false;
  }
  module_ = std::move(library);
  if constexpr (!variant::unloads_cipher) module_.keep_loaded();
  return true;
}

CipherKey Cipher::fetch_key() const {
  CipherKey key{};
  key.length = low16(kfetch_(key.bytes.data(), config_key_text_length, config_key_text));
  return key;
}

CipherOutput Cipher::encrypt(const CipherKey& key, const std::string& plaintext) const {
  return transform(encrypt_buffer_, plaintext, plaintext.size(), key.bytes.data(), key.length);
}

CipherOutput Cipher::decrypt(const CipherKey& key, const std::string& ciphertext) const {
  return transform(decrypt_buffer_, ciphertext, ciphertext.size(), key.bytes.data(), key.length);
}

CipherOutput Cipher::encode(const std::string& bytes) const {
  return transform(encode_buffer_, bytes, bytes.size());
}

CipherOutput Cipher::decode(const std::string& text, size_t framed_length) const {
  return transform(decode_buffer_, text, framed_length);
}

}  // namespace vexa::engine
