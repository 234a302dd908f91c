// Fuzz target of the simulator's input reader: every input is a simulation
// input <base>.si, read and parsed through KestaProc (or PirlaProc, chosen
// by the input's first byte) with the listings on, in a directory of its own.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "window.h"

extern "C" int KestaProc(HWND listWnd, HWND statusWnd, int argc, char** argv);
extern "C" int PirlaProc(HWND listWnd, HWND statusWnd, int argc, char** argv);

namespace {

std::string workDir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    workDir = (fs::temp_directory_path() / ("vorn-sifuzz-" + std::to_string(::getpid()))).string();
    fs::create_directories(workDir);
    fs::current_path(workDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out("fuzz.si", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<std::string> slots = {"kesta", workDir + "/", "vorn.dl", "", "&", workDir + "/fuzz.pld", "l", "", "0"};
    std::vector<char*> argv;
    for (auto& s : slots) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (size > 0 && (data[0] & 1))
        PirlaProc(nullptr, nullptr, 9, argv.data());
    else
        KestaProc(nullptr, nullptr, 9, argv.data());
    return 0;
}
