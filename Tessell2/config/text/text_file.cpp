// Loads and saves the configuration text: a readable head, then an enciphered block.
#include <cerrno>
#include <cstring>
#include <new>

#include "Tessell2/config/failure.h"
#include "Tessell2/config/storage.h"
#include "Tessell2/config/text/enciphered_section.h"
#include "Tessell2/config/text/sections.h"
#include "Tessell2/config/text/writer.h"
#include "Tessell2/runtime/log.h"
#include "platform/file.h"

namespace vexa::engine {
namespace {

using platform::FileResult;

// Results of a load, besides the parser's.
constexpr int load_failed = -1;
constexpr int cannot_measure = -2;
constexpr int no_memory_for_text = -4;
constexpr int cannot_read = -5;

// Results of a save, besides the enciphered section's.
constexpr int cannot_write_head_line = -125;
constexpr int cannot_create = -127;
constexpr int cannot_write = -128;

int read_text(const std::string& path, std::string& text) {
  if (path.empty()) return fail(load_failed, "config file not specified!");
  const std::optional<size_t> size = platform::file_size(path);
  std::vector<uint8_t> contents;
  const FileResult result = platform::read_file(path, contents, size.value_or(0));
  if (result == FileResult::cannot_open) {
    return fail(load_failed, "couldn't open config file!! (%d)", errno);
  }
  if (!size) return fail(cannot_measure, "couldn't scan file! (%d)", errno);
  if (result != FileResult::ok) return fail(cannot_read, "read config failed!! (%d)", errno);
  text.assign(contents.begin(), contents.end());
  return 0;
}

int parse_into(Settings& settings, std::string text) {
  return parse_config_text(std::move(text), [&](const auto&... delivery) {
    return dispatch_config_section(settings, delivery...);
  });
}

int load_config_file(Cipher& cipher, const std::string& path, Settings& settings) {
  std::string text;
  if (const int result = read_text(path, text)) return result;
  settings.classifier_startup_mode = 0;

  const std::optional<size_t> block = find_enciphered_section(text);
  if (!block) return parse_into(settings, std::move(text));

  std::optional<std::string> deciphered =
      decipher_config_section(cipher, std::string_view(text).substr(*block));
  if (!deciphered) return fail(load_failed, "Decryption failed!!");

  // The readable head comes second, so that what a person edits there holds. Each part is read,
  // whether or not the other fails.
  text.resize(*block);
  const int block_result = parse_into(settings, std::move(*deciphered));
  const int head_result = parse_into(settings, std::move(text));
  if (block_result != 0 || head_result != 0) return fail(load_failed, "Parse error!");
  return 0;
}

int fail_to_write(int result) { return fail(result, "configuration write error!"); }

int write_config_file(Cipher& cipher, const std::string& path, const Settings& settings) {
  platform::StagedFile file(path);
  if (!file) {
    return fail(cannot_create, "cannot create config file: %s(%s)", path.c_str(),
                std::strerror(errno));
  }
  if (!file.write(config_head_line)) return fail_to_write(cannot_write_head_line);

  std::optional<ConfigText> text = write_config_text(settings, variant::chip_type);
  if (!text || !file.write(text->readable)) return fail_to_write(cannot_write);
  if (const int result = encipher_config_section(cipher, std::move(text->complete), file)) {
    return result;
  }
  if (!file.write("\r\n\r\n; End of File\r\n") || !file.commit())
    return fail_to_write(cannot_write);

  log_debug("config file written.");
  return 0;
}

}  // namespace

bool prepare_config_file(ConfigFile& file) { return file.cipher.bind(); }

int load_config(ConfigFile& file, const std::string& path, Settings& settings) try {
  return load_config_file(file.cipher, path, settings);
} catch (const std::bad_alloc&) {
  errno = ENOMEM;
  return fail(no_memory_for_text, "insufficient memory!! (%d)", errno);
}

int save_config(ConfigFile& file, const std::string& path, const Settings& settings, bool) try {
  return write_config_file(file.cipher, path, settings);
} catch (const std::bad_alloc&) {
  return fail(out_of_memory, "insufficient memory");
}

// A text states every setting for itself.
void complete_settings(Settings&) {}

}  // namespace vexa::engine
