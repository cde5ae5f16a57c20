// Loads and saves the binary configuration file, and checks its header.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "Tessell2/config/failure.h"
#include "Tessell2/config/storage.h"
#include "Tessell2/runtime/log.h"
#include "Tessell4/binary_sections.h"
#include "platform/file.h"

namespace vexa::engine {
namespace {

using platform::FileResult;

// Results of a load.
constexpr int cannot_open = -1;
constexpr int out_of_memory = -4;
constexpr int cannot_read = -5;
constexpr int wrong_magic = -6;
constexpr int wrong_check_word = -7;
constexpr int wrong_section_sizes = -8;
constexpr int wrong_protocol = -9;

// Results of a save.
constexpr int cannot_create = -127;
constexpr int cannot_write_header = -128;
// The same number as wrong_check_word, so the code can only be read by one who knows whether a
// load or a save failed.
constexpr int cannot_write_sections = -7;

// What the error lines show as the cause.
constexpr int sections_not_parsed = -1;
constexpr int first_section_not_written = -1;
constexpr int rest_not_written = -2;

// 160 + 252 + 960 + 11918 = 13290 bytes.
constexpr size_t file_bytes = std::tuple_size_v<BinaryConfigurationFile>;

// As it lies in the file. The defaults are those of a file that this engine writes.
struct Header {
  std::array<char, 128> Product{"ZW D7"};
  uint16_t HeaderMagic = 0x55AA;
  uint16_t Panel = 0;
  uint16_t Vendor = 0;
  uint16_t Display = 0;
  uint16_t Word136 = 0;
  uint16_t Word138 = 0;
  uint16_t Version = 0;
  uint16_t Protocol = 254;
  std::array<uint32_t, 3> section_sizes{touch_settings_bytes, classifier_bytes,
                                        chip_configuration_bytes};
  uint16_t reserved = 0;
  // Compared as it stands with the word in the file. No sum over the contents is involved, despite
  // the error text.
  uint16_t CheckWord = 0x5A5A;
};
// The struct is laid over the file whole, so it must have no padding: 128 bytes of text, eight
// words, three sizes of 4 bytes and two words make 160. The sizes start at 144, a multiple of 4.
static_assert(sizeof(Header) == config_header_bytes);

// Needs at least 160 bytes. The load checks that first, and the image of a save has a fixed,
// larger size.
Header read_header(Bytes file) {
  Header header;
  WireReader(file).array(std::span(&header, 1));
  return header;
}

// The file goes on naming the panel that it was made for.
Header fill_binary_config_header(const Header& loaded) {
  // Fields not named here, such as Product, Word138 and the section sizes, take their defaults,
  // whatever the loaded file held.
  return {.Panel = loaded.Panel,
          .Vendor = loaded.Vendor,
          .Display = loaded.Display,
          .Word136 = loaded.Word136,
          .Version = loaded.Version};
}

int fail_to_read(const std::string& path) {
  return fail(cannot_read, "can't read file '%s'", path.c_str());
}

int check_header(const Header& header, const std::string& path) {
  constexpr Header expected;
  if (header.HeaderMagic != expected.HeaderMagic) {
    return fail(wrong_magic, "invalid configuration file '%s'", path.c_str());
  }
  if (header.CheckWord != expected.CheckWord) return fail(wrong_check_word, "invalid checksum!");
  if (header.section_sizes != expected.section_sizes) {
    return fail(wrong_section_sizes, "invalid config!");
  }
  // Logged before the protocol is checked, so a file with an unsupported protocol is still
  // identified. The precision limits the text to 128 characters, as the file need not end it with
  // a zero.
  log_debug("Product: %.*s; Panel: %d; Vendor: %d; Display: %d; Version: %d; Protocol: %d",
            static_cast<int>(header.Product.size()), header.Product.data(), header.Panel,
            header.Vendor, header.Display, header.Version, header.Protocol);
  if (header.Protocol != expected.Protocol) {
    log_error("config protocol %d not supported", header.Protocol);
    return fail(wrong_protocol, "config parse error(%d, %d)!", sections_not_parsed, errno);
  }
  return 0;
}

// Changes nothing unless the whole file is sound.
int load_binary_config_file(const std::string& path, BinaryConfigurationFile& image,
                            Settings& settings) {
  if (path.empty()) return fail(cannot_open, "config file not specified!");
  log_debug("config file [%s]", path.c_str());
  if (!platform::file_size(path)) {
    return fail(cannot_open, "cannot get info. about %s (%d)!!", path.c_str(), errno);
  }

  std::vector<uint8_t> contents;
  const FileResult read = platform::read_file(path, contents, file_bytes);
  if (read == FileResult::cannot_open) {
    return fail(cannot_open, "couldn't open config file!! (%d)", errno);
  }
  if (read != FileResult::ok || contents.size() < sizeof(Header)) return fail_to_read(path);
  if (const int result = check_header(read_header(contents), path)) return result;
  // Comes after the header check so that a short file of another kind gets the more telling
  // result: 500 bytes with a wrong magic give -6, not -5.
  if (contents.size() < file_bytes) return fail_to_read(path);

  // The image has exactly file_bytes, so contents must not be longer, which is why read_file is
  // given that limit. The copy is kept as the base of the next save.
  std::copy(contents.begin(), contents.end(), image.begin());
  parse_binary_config_sections(image, settings);
  return 0;
}

int fail_to_write(int cause) {
  return fail(cannot_write_sections, "config write error(%d, %d)!", cause, errno);
}

// The pieces are taken in file order, 160, 252 and the remaining 12878 bytes, so that an error can
// tell which part failed. Each early return comes before the commit.
int save_binary_config_file(const std::string& path, const BinaryConfigurationFile& image) {
  platform::StagedFile file(path);
  if (!file) {
    return fail(cannot_create, "cannot create config file: %s(%s)", path.c_str(),
                std::strerror(errno));
  }
  WireReader pieces(image);
  if (!file.write(pieces.bytes(config_header_bytes))) {
    return fail(cannot_write_header, "config write error %d", errno);
  }
  if (!file.write(pieces.bytes(touch_settings_bytes)))
    return fail_to_write(first_section_not_written);
  if (!file.write(pieces.bytes(pieces.remaining())) || !file.commit())
    return fail_to_write(rest_not_written);
  return 0;
}

}  // namespace

bool prepare_config_file(ConfigFile&) { return true; }

// The try block covers the whole function, so running out of memory during a load becomes a result
// and no exception reaches the caller.
int load_config(ConfigFile& file, const std::string& path, Settings& settings) try {
  return load_binary_config_file(path, file.image, settings);
} catch (const std::bad_alloc&) {
  return fail(out_of_memory, "insufficient memory!");
}

// The header must be read out of the image before it is written back, since the panel's fields
// come from there. The image takes on the new settings before the disk is touched, and keeps them
// if the write then fails. Before any load it is all zeros, so the panel's fields are saved as 0.
int save_config(ConfigFile& file, const std::string& path, const Settings& settings,
                bool frames_processed) {
  const Header header = fill_binary_config_header(read_header(file.image));
  WireWriter(file.image).array(std::span(&header, 1));
  write_binary_config_sections(settings, frames_processed, file.image);
  return save_binary_config_file(path, file.image);
}

// Zero counts as not set: with a Stylus_peak_min of 200, a DSPThread_Stylus of 0 becomes 200,
// while 150 stays.
void complete_settings(Settings& settings) {
  TouchConfig& touch = settings.touch_config;
  if (touch.DSPThread_Stylus == 0) touch.DSPThread_Stylus = touch.Stylus_peak_min;
}

}  // namespace vexa::engine
