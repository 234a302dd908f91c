// Fuzz target of pass C: every input is a term-frame file VC<id>, read and
// bound through VorncProc with the listing, the fitter command file, the
// schematic symbol, the netlist and the merging on. The directory entry of
// each section header is replaced by the entry of p22v10 in the library,
// so that the inputs reach the device's tables instead of stopping at the
// device load (the seeds were written against an earlier build of the
// library).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "window.h"

extern "C" int VorncProc(HWND listWnd, HWND statusWnd, int argc, char** argv);

namespace {

std::string workDir, libraryPath;
uint8_t deviceEntry[26];
bool haveEntry = false;

void findEntry(const char* device) {
    std::ifstream in(libraryPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string lib = s.str();
    for (size_t off = 199; off + 26 <= lib.size() && off < 199 + 26 * 1000; off += 26) {
        if (std::strncmp(lib.data() + off, device, 17) == 0) {
            std::memcpy(deviceEntry, lib.data() + off, 26);
            haveEntry = true;
            return;
        }
    }
}

// Every directory entry of p22v10 in the input (its name padded with
// zeros to 17 bytes) gets the entry of the library in use.
void patchEntries(std::vector<uint8_t>& bytes) {
    if (!haveEntry) return;
    static const uint8_t part[17] = {'p', '2', '2', 'v', '1', '0'};
    for (size_t i = 0; i + 26 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, part, sizeof part) == 0) std::memcpy(bytes.data() + i, deviceEntry, 26);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    const char* lib = std::getenv("VORN_FUZZ_LIBRARY");
    libraryPath = lib ? lib : "vorn.dl";
    if (fs::exists(libraryPath)) libraryPath = fs::absolute(libraryPath).string();
    findEntry("p22v10");
    workDir = (fs::temp_directory_path() / ("vorn-vcfuzz-" + std::to_string(::getpid()))).string();
    fs::create_directories(workDir);
    fs::current_path(workDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    patchEntries(bytes);
    {
        std::ofstream out("VC012345", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::string> slots = {"VORNC", workDir + "/", libraryPath, "012345", "&",
                                      workDir + "/fuzz.pld", "ljxptc", "", "0"};
    std::vector<char*> argv;
    for (auto& s : slots) argv.push_back(s.data());
    argv.push_back(nullptr);
    VorncProc(nullptr, nullptr, 9, argv.data());
    std::remove("VC012345");
    std::remove("runfit.$$$");
    std::remove("fuzz.lst");
    std::remove("fuzz.pds");
    return 0;
}
