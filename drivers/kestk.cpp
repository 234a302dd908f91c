// Stand-in simulate driver KESTK: runs the simulator build its first entry
// names ("kesta" or "pirla") from the tool directory, the directory this
// library was loaded from (the launcher loads it from there).
#include <dlfcn.h>

#include <cctype>
#include <string>

#include "passcall.h"

// vector: "kesta" or "pirla", P6, P4, [P5,] P3, serial text, mode flag.
extern "C" __attribute__((visibility("default"))) int KestkProc(HWND listWnd, HWND statusWnd, int count,
                                                                 char** vector) {
    DriverTexts job;
    if (!drvReadTexts(count, vector, 0, &job)) {
        drvPrint(listWnd, "The simulate driver was called without its arguments");
        return 1;
    }
    const std::string build = vector[0];
    if (build != "kesta" && build != "pirla") {
        drvPrint(listWnd, "No simulator build " + build);
        return 1;
    }
    // A P5 that only chose the virtual build names no device: the
    // simulator then takes the absolute file's own.
    std::string upper = job.device;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string device = build == "pirla" && upper == "VIRTUAL" ? std::string("&") : job.device;
    Dl_info self = {};
    if (!dladdr(reinterpret_cast<void*>(&KestkProc), &self) || !self.dli_fname) {
        drvPrint(listWnd, "The simulate driver cannot find its tool directory");
        return 1;
    }
    std::string toolDir = self.dli_fname;
    toolDir.erase(toolDir.rfind('/') + 1);
    std::vector<std::string> args = {build,          toolDir,     job.libPath,    "",          device,
                                     job.sourcePath, job.options, job.serialText, job.modeFlag};
    return build == "kesta" ? drvRunPass(listWnd, statusWnd, toolDir + "KESTA3.DLL", "KestaProc", args)
                            : drvRunPass(listWnd, statusWnd, toolDir + "PIRLA3.DLL", "PirlaProc", args);
}
