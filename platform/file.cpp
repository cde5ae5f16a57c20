#include "platform/file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/file_system.h"

namespace vexa::platform {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool write_and_close(std::FILE* file, Bytes contents) {
  const bool written = (contents.empty() || std::fwrite(contents.data(), 1, contents.size(),
                                                        file) == contents.size()) &&
                       std::fflush(file) == 0 && force_to_disk(file);
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace

FileResult read_file(const std::string& path, std::vector<uint8_t>& contents, size_t limit) {
  contents.clear();
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return FileResult::cannot_open;

  std::array<uint8_t, 4096> block;
  while (const size_t count = std::fread(
             block.data(), 1, std::min(block.size(), limit - contents.size()), file.get())) {
    contents.insert(contents.end(), block.begin(), block.begin() + count);
  }
  return std::ferror(file.get()) ? FileResult::cannot_transfer : FileResult::ok;
}

FileResult replace_file(const std::string& path, Bytes contents) {
  if (path.empty()) {
    errno = ENOENT;
    return FileResult::cannot_open;
  }
  const std::string staged = staging_path(path);
  std::FILE* file = may_replace(path) ? std::fopen(staged.c_str(), "wb") : nullptr;
  if (!file) return FileResult::cannot_open;
  if (write_and_close(file, contents) && move_over(staged, path)) return FileResult::ok;

  const int cause = errno;
  std::remove(staged.c_str());
  errno = cause;
  return FileResult::cannot_transfer;
}

}  // namespace vexa::platform
