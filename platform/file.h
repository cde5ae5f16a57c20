// Whole files. After a failure, errno says why.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/wire.h"

namespace vexa::platform {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

enum class FileResult { ok, cannot_open, cannot_transfer };

// In bytes, or SIZE_MAX for a file longer than that.
std::optional<size_t> file_size(const std::string& path);

// Reads a file, or its first `limit` bytes.
FileResult read_file(const std::string& path, std::vector<uint8_t>& contents,
                     size_t limit = SIZE_MAX);

// A file's next contents, written beside it. The path always names the whole old file or the whole
// new one: contents that are not committed are thrown away.
class StagedFile {
 public:
  explicit StagedFile(const std::string& path);
  ~StagedFile() { discard(); }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // False from the start if it cannot be created, or if the file itself may not be written.
  explicit operator bool() const { return file_ != nullptr; }

  // After a failed write, every further one and the commit fail too.
  bool write(Bytes piece);
  bool write(std::string_view piece) { return write(wire_bytes(std::span(piece))); }

  // Forces the contents to the disk, and moves them into the file's place in one step.
  bool commit();

 private:
  void discard();

  std::string path_;
  std::string staging_path_;
  std::FILE* file_ = nullptr;
};

// Where a StagedFile lies until it is committed.
inline std::string staging_path(const std::string& path) { return path + ".new"; }

// Stages and commits `contents` in one piece.
FileResult replace_file(const std::string& path, Bytes contents);

}  // namespace vexa::platform
