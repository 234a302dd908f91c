// Fuzz target of passes A and B: every input is a preprocessed source
// VA<id>, read and parsed through VornaProc with the listing on, in a
// directory of its own that also holds declare.def; the design file pass A
// writes is then expanded and mapped by VornbProc, which chooses the mode
// of a g16v8 or g20v8. Pass B comes from its own shared object (VORN_PASSB,
// built with the same instrumentation), as the passes share the names of
// the shell's state. A source that names no device gets the p22v10, the
// g16v8 or the g20v8 by its length.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_pass.h"

extern "C" int VornaProc(HWND listWnd, HWND statusWnd, int argc, char** argv);

namespace {

using Entry = int (*)(HWND, HWND, int, char**);

std::string workDir, libraryPath;
Entry passB = nullptr;
const char* const devices[] = {"p22v10", "g16v8", "g20v8"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    libraryPath = fuzzLibraryPath();
    workDir = fuzzWorkDir("vorn-fuzz");
    fs::copy_file(VORN_DECLARE_DEF, fs::path(workDir) / "declare.def", fs::copy_options::overwrite_existing);
    void* lib = dlopen(VORN_PASSB, RTLD_NOW | RTLD_LOCAL);
    if (lib) passB = reinterpret_cast<Entry>(dlsym(lib, "VornbProc"));
    if (!passB) {
        std::fprintf(stderr, "parse_fuzz: pass B not loaded from %s: %s\n", VORN_PASSB, lib ? "no VornbProc" : dlerror());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzWriteFile("VA012345", data, size);
    const std::string device = devices[size % 3];
    const int a = fuzzCallEntry(VornaProc, {"VORNA", workDir + "/", libraryPath, "012345", device, workDir + "/fuzz.pld",
                                            "l", "", "0"});
    if (a == 0 && std::filesystem::exists("VB012345"))
        fuzzCallEntry(passB, {"VORNB", workDir + "/", libraryPath, "012345", device, workDir + "/fuzz.pld", "l", "", "0"});
    for (const char* name : {"VA012345", "VB012345", "VM012345", "fuzz.lst"}) std::remove(name);
    return 0;
}
