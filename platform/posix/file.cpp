/*
 * Asks the system about a file's size and whether it may be replaced, and syncs and renames staged
 * files.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"
#include "platform/file_system.h"

namespace vexa::platform {

std::optional<size_t> file_size(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  // Where size_t has 32 bits, this keeps a longer file from wrapping round to a small size.
  return static_cast<size_t>(std::min<uint64_t>(status.st_size, SIZE_MAX));
}

bool may_replace(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return true;
  if (S_ISREG(status.st_mode)) return access(path.c_str(), W_OK) == 0;
  errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
  return false;
}

// fsync() does not see what stdio still buffers, so the stream must have been flushed before, as
// StagedFile::write() does.
bool force_to_disk(std::FILE* file) { return fsync(fileno(file)) == 0; }

bool move_over(const std::string& source, const std::string& target) {
  // The new file keeps the old one's permissions.
  struct stat status;
  if (stat(target.c_str(), &status) == 0) chmod(source.c_str(), status.st_mode & 07777);
  return std::rename(source.c_str(), target.c_str()) == 0;
}

}  // namespace vexa::platform
