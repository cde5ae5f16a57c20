// Sends a loaded library's calls of system functions elsewhere.
#pragma once

#include <windows.h>

namespace vexa::standin {

// False if the module does not import a function of that name.
bool redirect_import(HMODULE module, const char* name, void* replacement);

}  // namespace vexa::standin
