// Fuzz target of the simulator's input reader: every input is a simulation
// input <base>.si, read and parsed through KestaProc (or PirlaProc, chosen
// by the input's first byte) with the listings on, in a directory of its own,
// over a small compiled design. An input whose first byte has bit 1 set is
// the absolute file instead, read under a fixed simulation input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "abswriter.h"
#include "window.h"

extern "C" int KestaProc(HWND listWnd, HWND statusWnd, int argc, char** argv);
extern "C" int PirlaProc(HWND listWnd, HWND statusWnd, int argc, char** argv);

namespace {

std::string workDir;
std::string library = "vorn.dl";
std::vector<uint8_t> design;

const char* const designText = R"(
header part=p16l8 design=fuzz
text fuzz
pseudo
symbol a pin=2 type=2 flags=0x80 lin=2
symbol b pin=3 type=2 flags=0x80 lin=3
symbol q0 pin=19 type=2 flags=0x40 lcell=1
symbol f type=1
frame cell=1
row q0 : a !b
row q0 : b
frame fflags=0x80
row f : a !b q0
end
)";

void writeBytes(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    workDir = (fs::temp_directory_path() / ("vorn-sifuzz-" + std::to_string(::getpid()))).string();
    fs::create_directories(workDir);
    fs::current_path(workDir);
    if (const char* lib = std::getenv("VORN_FUZZ_LIBRARY")) library = lib;
    design = absBuildBytes(designText);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0 && (data[0] & 2)) {
        writeBytes("fuzz.abs", data + 1, size - 1);
        const char si[] = "order: a, b, q0, f;\nvectors:\n0 1 H 01L\n";
        writeBytes("fuzz.si", reinterpret_cast<const uint8_t*>(si), sizeof si - 1);
    } else {
        writeBytes("fuzz.abs", design.data(), design.size());
        writeBytes("fuzz.si", data, size);
    }
    std::vector<std::string> slots = {"kesta", workDir + "/", library, "", "&", workDir + "/fuzz.pld", "l", "", "0"};
    std::vector<char*> argv;
    for (auto& s : slots) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (size > 0 && (data[0] & 1))
        PirlaProc(nullptr, nullptr, 9, argv.data());
    else
        KestaProc(nullptr, nullptr, 9, argv.data());
    return 0;
}
