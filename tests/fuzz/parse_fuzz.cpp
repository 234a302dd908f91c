// Fuzz target of pass A: every input is a preprocessed source VA<id>, read
// and parsed through VornaProc with the listing on, in a directory of its
// own that also holds declare.def.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz_pass.h"

extern "C" int VornaProc(HWND listWnd, HWND statusWnd, int argc, char** argv);

namespace {

std::string workDir, libraryPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    libraryPath = fuzzLibraryPath();
    workDir = fuzzWorkDir("vorn-fuzz");
    fs::copy_file(VORN_DECLARE_DEF, fs::path(workDir) / "declare.def", fs::copy_options::overwrite_existing);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzWriteFile("VA012345", data, size);
    fuzzCallEntry(VornaProc, {"VORNA", workDir + "/", libraryPath, "012345", "p22v10", workDir + "/fuzz.pld", "l", "", "0"});
    std::remove("VA012345");
    std::remove("VB012345");
    return 0;
}
