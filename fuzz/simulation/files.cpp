/*
 * Keeps the platform's files in one map from path to contents, in place of the disk. StagedFile
 * gathers its pieces under the staging path, and commit() moves them to the real one; until then
 * that path still gives its earlier contents.
 */
#include <cerrno>
#include <map>

#include "fuzz/simulation/simulation.h"
#include "platform/file.h"

namespace vexa {
namespace {

auto& files() {
  static std::map<std::string, std::vector<uint8_t>> by_path;
  return by_path;
}

}  // namespace

void fuzz::remove_files() { files().clear(); }

namespace platform {

std::optional<size_t> file_size(const std::string& path) {
  // Asked first, as the index operator would create a missing file.
  if (files().contains(path)) return files()[path].size();
  errno = ENOENT;
  return std::nullopt;
}

FileResult read_file(const std::string& path, std::vector<uint8_t>& contents, size_t limit) {
  contents.clear();
  const std::optional<size_t> size = file_size(path);
  if (!size) return FileResult::cannot_open;
  // A longer file is cut without an error: 10 bytes under a limit of 4 give the first 4 and ok.
  const Bytes part = Bytes(files()[path]).first(std::min(*size, limit));
  contents.assign(part.begin(), part.end());
  return FileResult::ok;
}

// The stream is never used: it only marks the file as open.
StagedFile::StagedFile(const std::string& path)
    : path_(path), staging_path_(staging_path(path)), file_(stderr) {}

bool StagedFile::write(Bytes piece) {
  std::vector<uint8_t>& staged = files()[staging_path_];
  staged.insert(staged.end(), piece.begin(), piece.end());
  return true;
}

bool StagedFile::commit() {
  files()[path_] = std::move(files()[staging_path_]);
  return true;
}

void StagedFile::discard() { files().erase(staging_path_); }

FileResult replace_file(const std::string& path, Bytes contents) {
  files()[path].assign(contents.begin(), contents.end());
  return FileResult::ok;
}

}  // namespace platform
}  // namespace vexa
