#include "Tessell2/config/text/enciphered_section.h"

#include <algorithm>
#include <new>

#include "Tessell2/config/failure.h"
#include "Tessell2/config/text/preprocess.h"
#include "Tessell2/config/text/sections.h"
#include "Tessell2/runtime/log.h"

namespace vexa::engine {
namespace {

constexpr size_t padding_unit = 256;
constexpr size_t base64_line_length = 80;
constexpr uint16_t max_key_length = 0x7FFF;  // the library's results above it are negative

// Results of a save.
constexpr int no_room_for_padding = -16;
constexpr int cannot_encode = -64;
constexpr int cannot_encrypt = -65;
constexpr int cannot_write_block = -129;

// Results of write_base64_section().
constexpr int frame_not_written = -1;
constexpr int lines_not_written = -255;

std::nullopt_t give_up(const char* message) {
  log_error("%s", message);
  return std::nullopt;
}

// What lies between the block's first line and its end line.
std::optional<std::string_view> find_body(std::string_view block) {
  if (find_enciphered_section(block) != 0) return give_up("Invalid string to decrypt!");
  const size_t first_line_end = block.find('\n', 1);
  if (first_line_end == block.npos) return give_up("No Lines in the encrypted string!");

  std::string_view body = block.substr(first_line_end + 1);
  const size_t end = std::min(body.find("\n====\n"), body.find("\n====\r\n"));
  if (end == body.npos) return give_up("cannot find the end point of encryption!!");
  body = body.substr(0, end);
  if (body.ends_with('\r')) body.remove_suffix(1);
  return body;
}

std::optional<std::string> decode_body(const Cipher& cipher, std::string_view body) {
  std::string text(body);
  remove_char_outside_quotes(text, '\r');
  remove_char_outside_quotes(text, '\n');
  CipherOutput decoded = cipher.decode(text, body.size());
  if (decoded.error != 0) return std::nullopt;

  decoded.bytes.resize(decoded.bytes.find_last_not_of('\0') + 1);
  return std::move(decoded.bytes);
}

std::string_view up_to_first_nul(const std::string& bytes) { return bytes.c_str(); }

std::optional<std::string> decrypt_body(const Cipher& cipher, const std::string& decoded) {
  if constexpr (variant::accepts_plain_block) {
    if (up_to_first_nul(decoded).find(chip_section) != decoded.npos) return decoded;
  }
  const CipherKey key = cipher.fetch_key();
  if (variant::checks_key_length && key.length > max_key_length) return std::nullopt;

  const CipherOutput plaintext = cipher.decrypt(key, decoded);
  if (plaintext.error != 0) return std::nullopt;
  return std::string(up_to_first_nul(plaintext.bytes));
}

int write_base64_section(platform::StagedFile& file, std::string_view base64) {
  if (base64.empty()) return 0;
  if (!file.write("\r\nbegin-base64 664 -\r\n")) return frame_not_written;

  std::string lines;
  for (size_t start = 0; start < base64.size(); start += base64_line_length) {
    lines.append(start > 0 ? "\r\n" : "").append(base64.substr(start, base64_line_length));
  }
  if (!file.write(lines)) {
    return fail(lines_not_written, "error writing config file");
  }
  return file.write("\r\n====\r\n") ? 0 : frame_not_written;
}

}  // namespace

std::optional<size_t> find_enciphered_section(std::string_view text) {
  const size_t position = text.find("\nbegin-base64");
  return position == text.npos ? std::nullopt : std::optional(position);
}

std::optional<std::string> decipher_config_section(Cipher& cipher, std::string_view block) try {
  const std::optional<std::string_view> body = find_body(block);
  if (!body || !cipher.bind()) return std::nullopt;
  const std::optional<std::string> decoded = decode_body(cipher, *body);
  return decoded ? decrypt_body(cipher, *decoded) : std::nullopt;
} catch (const std::bad_alloc&) {
  return give_up("insufficient memory!");
}

int encipher_config_section(Cipher& cipher, std::string text, platform::StagedFile& file) try {
  text.resize((text.size() + padding_unit - 1) / padding_unit * padding_unit, '\0');
  if (text.size() > max_plaintext_bytes) {
    return fail(no_room_for_padding, "insufficient input buffer!");
  }
  if (!cipher.bind()) return cannot_encrypt;

  const CipherOutput ciphertext = cipher.encrypt(cipher.fetch_key(), text);
  if (ciphertext.error != 0) {
    return fail(cannot_encrypt, "unable to encrypt(1)(%d)!", ciphertext.error);
  }
  const CipherOutput base64 = cipher.encode(ciphertext.bytes);
  if (base64.error != 0) {
    return fail(cannot_encode, "unable to encrypt(2)(%d)!", base64.error);
  }
  if (write_base64_section(file, base64.bytes) != 0) {
    return fail(cannot_write_block, "unable to write encrypted data!");
  }
  return 0;
} catch (const std::bad_alloc&) {
  return fail(out_of_memory, "insufficient memory!");
}

}  // namespace vexa::engine
