// The block at the end of a configuration file: enciphered text, framed as base64.
#pragma once

#include <optional>
#include <string_view>

#include "Tessell2/config/text/cipher.h"
#include "platform/file.h"

namespace vexa::engine {

// The most that a block holds, padding included.
inline constexpr size_t max_plaintext_bytes = 0x100100;

// A result of a save.
inline constexpr int out_of_memory = -255;

// The position of the newline in front of the block's first line.
std::optional<size_t> find_enciphered_section(std::string_view text);

// `block` runs from that newline to the end of the file.
std::optional<std::string> decipher_config_section(Cipher& cipher, std::string_view block);

// Appends the text to `file` as a block. Returns 0, or a negative code after an error line.
int encipher_config_section(Cipher& cipher, std::string text, platform::StagedFile& file);

}  // namespace vexa::engine
