// What file.cpp needs of the operating system.
#pragma once

#include <cstdio>
#include <string>

namespace vexa::platform {

// True unless something is there that the caller could not open for writing.
bool may_replace(const std::string& path);
bool force_to_disk(std::FILE* file);
bool move_over(const std::string& source, const std::string& target);

}  // namespace vexa::platform
