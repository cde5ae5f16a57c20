// Whole files. After a failure, errno says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/wire.h"

namespace vexa::platform {

enum class FileResult { ok, cannot_open, cannot_transfer };

// In bytes, or SIZE_MAX for a file longer than that.
std::optional<size_t> file_size(const std::string& path);

// Reads a file, or its first `limit` bytes.
FileResult read_file(const std::string& path, std::vector<uint8_t>& contents,
                     size_t limit = SIZE_MAX);

// Writes `contents` beside the file, forces them to the disk and moves them into its place in one
// step, so that the path always names the whole old file or the whole new one. A file that may not
// be written is not replaced.
FileResult replace_file(const std::string& path, Bytes contents);

// Where replace_file() writes first.
inline std::string staging_path(const std::string& path) { return path + ".new"; }

}  // namespace vexa::platform
