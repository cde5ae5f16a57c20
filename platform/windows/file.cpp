#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/file.h"
#include "platform/file_system.h"

namespace vexa::platform {

std::optional<size_t> file_size(const std::string& path) {
  struct _stat64 status;
  if (_stat64(path.c_str(), &status) != 0) return std::nullopt;
  return static_cast<size_t>(std::min<uint64_t>(status.st_size, SIZE_MAX));
}

bool may_replace(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0) return true;
  errno = EACCES;
  return false;
}

bool force_to_disk(std::FILE* file) { return _commit(_fileno(file)) == 0; }

bool move_over(const std::string& source, const std::string& target) {
  constexpr DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExA(source.c_str(), target.c_str(), flags)) return true;
  errno = EACCES;
  return false;
}

}  // namespace vexa::platform
