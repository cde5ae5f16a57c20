#include "tests/engine/config/fixture.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "Tessell2/runtime/log.h"
#include "platform/file.h"

namespace vexa::engine {
namespace {

Lines errors;
Lines debug_lines;

}  // namespace

void log_error(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  errors.push_back(vformat_text(format, arguments));
  va_end(arguments);
}

// The configuration code writes no such line; the rest of the core needs it to link.
void log_message(LogLevel, const char*, ...) {}

void log_debug(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  debug_lines.push_back(vformat_text(format, arguments));
  va_end(arguments);
}

Lines take_errors() { return std::exchange(errors, {}); }
Lines take_debug_lines() { return std::exchange(debug_lines, {}); }

ConfigTest::ConfigTest() {
  std::remove(path.c_str());
  restart();
}

void ConfigTest::write_file(std::string_view contents) const {
  ASSERT_EQ(platform::replace_file(path, wire_bytes(std::span(contents))),
            platform::FileResult::ok);
}

std::string ConfigTest::file_contents() const {
  std::vector<uint8_t> bytes;
  platform::read_file(path, bytes);
  return {bytes.begin(), bytes.end()};
}

int ConfigTest::load(std::string_view contents) {
  write_file(contents);
  return load();
}

int ConfigTest::save(bool frames_processed) {
  return save_config(file, path, settings, frames_processed);
}

void ConfigTest::restart() {
  file = {};
  settings = {};
  errors.clear();
  debug_lines.clear();
}

std::vector<uint32_t> ConfigTest::make_record(uint32_t config_count, uint32_t (*word)(uint32_t)) {
  std::vector<uint32_t> record{config_count};
  const uint32_t words = variant::record_head_words + config_count * variant::record_block_words;
  for (uint32_t i = 0; i < words; ++i) record.push_back(word(i));
  return record;
}

std::vector<uint32_t> ConfigTest::exported() const {
  const auto record = std::make_unique<ConfigurationRecord>();
  record->fill(0xDEADBEEF);
  export_config_record(settings, *record);
  return {record->begin(), record->end()};
}

ConfigTest::WordRanges ConfigTest::signed_words() {
  import_config_record(make_record(1, [](uint32_t) { return 0xFFFFu; }), settings);
  const std::vector<uint32_t> record = exported();
  WordRanges ranges;
  for (int word = 0; word < variant::config_record_words; ++word) {
    if (record[word] != UINT32_MAX) continue;
    if (ranges.empty() || ranges.back().second != word - 1) ranges.emplace_back(word, word);
    ranges.back().second = word;
  }
  return ranges;
}

}  // namespace vexa::engine
