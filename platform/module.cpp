// Module table over dlopen: each loaded file once, with a load count.
#include "module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// One entry per resolved file. loads counts the LoadLibrary calls that FreeLibrary has not yet
// undone.
struct Module {
    void* handle = nullptr;
    std::string path;  // resolved path
    std::string file;  // file name part
    int loads = 0;
};

std::map<std::uintptr_t, Module>& modules() {
    static auto* m = new std::map<std::uintptr_t, Module>;
    return *m;
}

// Ids only grow, so a handle freed by FreeLibrary stays unknown afterwards instead of naming a
// later library.
std::uintptr_t nextId = 0x1000;

size_t fileStart(const std::string& s) {
    size_t p = s.find_last_of("/\\");
    return p == std::string::npos ? 0 : p + 1;
}

}  // namespace

// Example: "Lib\\Foo.DLL" gives "Lib\\foo.so", "Foo" gives "foo.so", and "foo.bin" stays
// "foo.bin". The directory part keeps its case.
std::string ModuleFileName(const std::string& name) {
    size_t start = fileStart(name);
    std::string dir = name.substr(0, start);
    std::string file = name.substr(start);
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::tolower(c); });
    if (file.size() >= 4 && file.compare(file.size() - 4, 4, ".dll") == 0)
        file.replace(file.size() - 4, 4, ".so");
    else if (file.find('.') == std::string::npos)
        file += ".so";
    return dir + file;
}

HMODULE LoadLibrary(const char* name) {
    if (!name || !*name) return nullptr;
    std::string path = ModuleFileName(name);
    if (path.find('/') == std::string::npos) path = "./" + path;
    char resolved[PATH_MAX];
    // realpath fails for a missing file, giving null. Comparing resolved paths lets two spellings
    // of one file share a single entry.
    if (!realpath(path.c_str(), resolved)) return nullptr;
    for (auto& [id, m] : modules()) {
        if (m.path == resolved) {
            ++m.loads;
            return reinterpret_cast<HMODULE>(id);
        }
    }
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at its first
    // call. RTLD_LOCAL keeps this library's symbols from binding libraries loaded later.
    void* h = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (!h) return nullptr;
    std::uintptr_t id = nextId++;
    std::string res(resolved);
    modules()[id] = Module{h, res, res.substr(fileStart(res)), 1};
    return reinterpret_cast<HMODULE>(id);
}

void* GetProcAddress(HMODULE module, const char* entry) {
    auto it = modules().find(reinterpret_cast<std::uintptr_t>(module));
    if (it == modules().end() || !entry) return nullptr;
    return dlsym(it->second.handle, entry);
}

bool FreeLibrary(HMODULE module) {
    auto it = modules().find(reinterpret_cast<std::uintptr_t>(module));
    if (it == modules().end()) return false;
    // dlclose runs only when the last load is undone. The id is then erased, so later calls with
    // it fail.
    if (--it->second.loads == 0) {
        dlclose(it->second.handle);
        modules().erase(it);
    }
    return true;
}

unsigned GetModuleFileName(HMODULE module, char* buffer, unsigned size) {
    auto it = modules().find(reinterpret_cast<std::uintptr_t>(module));
    if (it == modules().end() || !buffer || size == 0) return 0;
    size_t n = std::min<size_t>(it->second.path.size(), size - 1);
    it->second.path.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<unsigned>(n);
}

// Compares only the file part after LoadLibrary's mapping, so any directory in name is ignored.
// The first match in id order is returned, and the load count is not raised.
HMODULE GetModuleHandle(const char* name) {
    if (!name) return nullptr;
    std::string mapped = ModuleFileName(name);
    std::string file = mapped.substr(fileStart(mapped));
    for (auto& [id, m] : modules())
        if (m.file == file) return reinterpret_cast<HMODULE>(id);
    return nullptr;
}
