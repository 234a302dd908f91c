// A fake driver library, built once per mode (FAKE_MODE 1 compile, 2
// simulate, 3 build) under the real file and entry name: notes in driver.log
// beside itself (the tool directory) what it was handed and the current
// directory it was called in, prints "driver ran" into the list box, loads
// vorna3.so of its directory FAKE_DRIVER_LOADS times without unloading it,
// and returns FAKE_DRIVER_RESULT (0 when unset).
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "module.h"
#include "window.h"

namespace {

std::string handle(const char* role, HWND h) {
    return std::string(role) + "=#" + std::to_string(reinterpret_cast<std::uintptr_t>(h)) + "#";
}

std::string besideMe(const char* name) {
    Dl_info self = {};
    if (!dladdr(reinterpret_cast<void*>(&besideMe), &self) || !self.dli_fname) return name;
    const std::string path = self.dli_fname;
    return path.substr(0, path.rfind('/') + 1) + name;
}

int record(const std::string& call, int count, char** vector) {
    {
        std::ofstream log(besideMe("driver.log"), std::ios::app);
        log << call << " count=" << count << "\n";
        for (int i = 0; i < 11 && vector[i]; ++i) log << "  [" << i << "] \"" << vector[i] << "\"\n";
        char cwd[4096];
        log << "cwd \"" << (getcwd(cwd, sizeof cwd) ? cwd : "?") << "\"\n";
        log << "vorna3 loaded " << (GetModuleHandle("VORNA3.DLL") ? "yes" : "no") << "\n";
    }
    if (const char* loads = std::getenv("FAKE_DRIVER_LOADS"))
        for (int i = std::atoi(loads); i > 0; --i) LoadLibrary(besideMe("VORNA3.DLL").c_str());
    const char* result = std::getenv("FAKE_DRIVER_RESULT");
    return result ? std::atoi(result) : 0;
}

void say(HWND list) { SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("driver ran")); }

}  // namespace

#if FAKE_MODE == 1
extern "C" __attribute__((visibility("default"))) int VornkProc(HWND dialog, HWND list, HWND status, int count,
                                                                 char** vector) {
    say(list);
    return record("VornkProc " + handle("dialog", dialog) + " " + handle("list", list) + " " + handle("status", status),
                  count, vector);
}
#elif FAKE_MODE == 2
extern "C" __attribute__((visibility("default"))) int KestkProc(HWND list, HWND status, int count, char** vector) {
    say(list);
    return record("KestkProc " + handle("list", list) + " " + handle("status", status), count, vector);
}
#else
extern "C" __attribute__((visibility("default"))) int DASKProc(HWND list, int count, char** vector) {
    say(list);
    return record("DASKProc " + handle("list", list), count, vector);
}
#endif
