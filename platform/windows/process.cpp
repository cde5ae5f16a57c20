#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace vexa::platform {
namespace {

// The longest path that the system's wide functions accept.
constexpr size_t max_path_length = 32767;

std::wstring executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A path that fills the buffer may have been cut short.
    if (length < path.size()) return path.substr(0, length);
    if (path.size() > max_path_length) return {};
    path.resize(path.size() * 2);
  }
}

// The same folder under its short name, which may avoid characters that the code page lacks.
std::wstring short_form(const std::wstring& path) {
  std::wstring short_path(GetShortPathNameW(path.c_str(), nullptr, 0), L'\0');
  if (short_path.empty()) return {};
  const DWORD length =
      GetShortPathNameW(path.c_str(), short_path.data(), static_cast<DWORD>(short_path.size()));
  return length > 0 && length < short_path.size() ? short_path.substr(0, length) : L"";
}

// In the code page of every other narrow path. Empty where a character has no exact equivalent
// there: a best-fitting one may name some other folder.
std::string narrow_path(const std::wstring& path) {
  if (path.empty()) return {};
  const UINT code_page = GetACP();
  const bool exact = code_page == CP_UTF8;
  BOOL lossy = FALSE;
  const auto convert = [&](char* out, int size) {
    return WideCharToMultiByte(code_page, exact ? 0 : WC_NO_BEST_FIT_CHARS, path.data(),
                               static_cast<int>(path.size()), out, size, nullptr,
                               exact ? nullptr : &lossy);
  };
  std::string narrow(static_cast<size_t>(std::max(convert(nullptr, 0), 0)), '\0');
  if (narrow.empty() || convert(narrow.data(), static_cast<int>(narrow.size())) == 0 || lossy) {
    return {};
  }
  return narrow;
}

}  // namespace

std::string host_directory() {
  std::wstring folder = executable_path();
  folder.resize(folder.find_last_of(L"\\/") + 1);
  const std::string narrow = narrow_path(folder);
  return narrow.empty() ? narrow_path(short_form(folder)) : narrow;
}

void debugger_output(const char* text) {
  std::array<wchar_t, debugger_output_limit + 1> wide;
  const int length = static_cast<int>(strnlen(text, debugger_output_limit));
  wide[MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), debugger_output_limit)] = L'\0';
  OutputDebugStringW(wide.data());
}

}  // namespace vexa::platform
