/*
 * Finds a named function in the import table of a loaded module and overwrites its address there,
 * so that this module's calls through the table go to the replacement while other modules keep
 * theirs.
 */
#include "standins/board/windows/imports.h"

#include <cstddef>
#include <cstring>

namespace vexa::standin {
namespace {

template <typename T>
T* at(HMODULE module, size_t offset) {
  return reinterpret_cast<T*>(reinterpret_cast<char*>(module) + offset);
}

bool overwrite(IMAGE_THUNK_DATA& entry, void* replacement) {
  DWORD protection = 0;
  if (!VirtualProtect(&entry, sizeof entry, PAGE_READWRITE, &protection)) return false;
  entry.u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
  // VirtualProtect needs somewhere to store the previous protection, so the variable serves again.
  return VirtualProtect(&entry, sizeof entry, protection, &protection);
}

}  // namespace

bool redirect_import(HMODULE module, const char* name, void* replacement) {
  const auto* headers = at<IMAGE_NT_HEADERS>(module, at<IMAGE_DOS_HEADER>(module, 0)->e_lfanew);
  const DWORD imports =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (auto* library = at<IMAGE_IMPORT_DESCRIPTOR>(module, imports); library->Name; ++library) {
    // The two arrays run in parallel: the loader has put addresses into the second, while the
    // first still leads to the names.
    const auto* names = at<IMAGE_THUNK_DATA>(module, library->OriginalFirstThunk);
    auto* addresses = at<IMAGE_THUNK_DATA>(module, library->FirstThunk);
    for (size_t i = 0; names[i].u1.AddressOfData; ++i) {
      // An import by ordinal has no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal)) continue;
      const size_t text = names[i].u1.AddressOfData + offsetof(IMAGE_IMPORT_BY_NAME, Name);
      if (std::strcmp(at<char>(module, text), name) == 0) {
        return overwrite(addresses[i], replacement);
      }
    }
  }
  return false;
}

}  // namespace vexa::standin
