#include "platform/process.h"

#include <windows.h>

#include <array>
#include <cstring>

namespace vexa::platform {

std::string host_directory() {
  std::array<char, 1024> buffer;
  const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), buffer.size());
  if (length == 0 || length == buffer.size()) return {};
  const std::string path(buffer.data(), length);
  return path.substr(0, path.find_last_of("\\/") + 1);
}

void debugger_output(const char* text) {
  std::array<wchar_t, debugger_output_limit + 1> wide;
  const int length = static_cast<int>(strnlen(text, debugger_output_limit));
  wide[MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), debugger_output_limit)] = L'\0';
  OutputDebugStringW(wide.data());
}

}  // namespace vexa::platform
