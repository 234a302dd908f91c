// Fuzz target of pass A: every input is a preprocessed source VA<id>, read
// and parsed through VornaProc with the listing on, in a directory of its
// own that also holds declare.def.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "window.h"

extern "C" int VornaProc(HWND listWnd, HWND statusWnd, int argc, char** argv);

namespace {

std::string workDir, libraryPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    const char* lib = std::getenv("VORN_FUZZ_LIBRARY");
    libraryPath = lib ? lib : "vorn.dl";
    if (fs::exists(libraryPath)) libraryPath = fs::absolute(libraryPath).string();
    workDir = (fs::temp_directory_path() / ("vorn-fuzz-" + std::to_string(::getpid()))).string();
    fs::create_directories(workDir);
    fs::copy_file(VORN_DECLARE_DEF, fs::path(workDir) / "declare.def", fs::copy_options::overwrite_existing);
    fs::current_path(workDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out("VA012345", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<std::string> slots = {"VORNA", workDir + "/", libraryPath, "012345", "p22v10",
                                      workDir + "/fuzz.pld", "l", "", "0"};
    std::vector<char*> argv;
    for (auto& s : slots) argv.push_back(s.data());
    argv.push_back(nullptr);
    VornaProc(nullptr, nullptr, 9, argv.data());
    std::remove("VA012345");
    std::remove("VB012345");
    return 0;
}
