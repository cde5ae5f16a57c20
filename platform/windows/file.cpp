#include <io.h>
#include <windows.h>

#include <cerrno>

#include "platform/file_system.h"

namespace vexa::platform {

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
