// Loading libraries by name. A Windows module name maps to our file name by
// one rule: the file part in lower case, ".dll" replaced by ".so"; the
// directory stays as given. A bare name is looked for in the current
// directory only, never on the system's library path.
#pragma once

#include <string>

struct HMODULE__;
using HMODULE = HMODULE__*;

std::string ModuleFileName(const std::string& name);
HMODULE LoadLibrary(const char* name);
void* GetProcAddress(HMODULE module, const char* entry);
// One unload per call; the library goes when its loads are all undone.
bool FreeLibrary(HMODULE module);
// Copies the module's full file name into buffer (cut to size - 1 and
// terminated); returns the characters copied, 0 for an unknown module.
unsigned GetModuleFileName(HMODULE module, char* buffer, unsigned size);
// The module loaded through LoadLibrary whose file name matches, or null.
HMODULE GetModuleHandle(const char* name);
