/*
 * Reads files in blocks, and replaces them by way of a staging file. A StagedFile opens its
 * staging path, takes pieces through write(), and commit() then syncs, closes and moves the result
 * over the target. A null file_ means that nothing is open, and makes every write and commit fail.
 */
#include "platform/file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/file_system.h"

namespace vexa::platform {
namespace {

// Cleans up after a failure, whose cause stays in errno.
void remove_quietly(const std::string& path, std::FILE* open_file = nullptr) {
  const int cause = errno;
  if (open_file) std::fclose(open_file);
  std::remove(path.c_str());
  errno = cause;
}

}  // namespace

FileResult read_file(const std::string& path, std::vector<uint8_t>& contents, size_t limit) {
  contents.clear();
  const FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) return FileResult::cannot_open;

  std::array<uint8_t, 4096> block;
  // The request shrinks to what the limit leaves: with a limit of 5000 the loop asks for 4096
  // bytes, then 904, then 0, which ends it.
  while (const size_t count = std::fread(
             block.data(), 1, std::min(block.size(), limit - contents.size()), file.get())) {
    contents.insert(contents.end(), block.begin(), block.begin() + count);
  }
  return std::ferror(file.get()) ? FileResult::cannot_transfer : FileResult::ok;
}

StagedFile::StagedFile(const std::string& path) : path_(path), staging_path_(staging_path(path)) {
  if (path.empty()) {
    // No system call has failed here, so the cause is set by hand.
    errno = ENOENT;
  } else if (may_replace(path)) {
    file_ = std::fopen(staging_path_.c_str(), "wb");
  }
}

bool StagedFile::write(Bytes piece) {
  if (!file_) return false;
  if (piece.empty()) return true;
  // The flush makes a failure show at the piece that met it.
  if (std::fwrite(piece.data(), piece.size(), 1, file_) == 1 && std::fflush(file_) == 0)
    return true;
  discard();
  return false;
}

bool StagedFile::commit() {
  // If the sync fails, file_ stays open, and the destructor closes and removes the staging file.
  if (!file_ || !force_to_disk(file_)) return false;
  // fclose() ends the stream even when it fails, so file_ is cleared first to keep discard() from
  // closing it again.
  if (std::fclose(std::exchange(file_, nullptr)) == 0 && move_over(staging_path_, path_))
    return true;
  remove_quietly(staging_path_);
  return false;
}

void StagedFile::discard() {
  if (file_) remove_quietly(staging_path_, std::exchange(file_, nullptr));
}

FileResult replace_file(const std::string& path, Bytes contents) {
  StagedFile file(path);
  if (!file) return FileResult::cannot_open;
  return file.write(contents) && file.commit() ? FileResult::ok : FileResult::cannot_transfer;
}

}  // namespace vexa::platform
