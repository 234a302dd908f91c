// Fuzz target of pass C: every input is a term-frame file VC<id>, read and
// bound through VorncProc with the listing, the fitter command file, the
// schematic symbol, the netlist and the merging on. The directory entry of
// each section header is replaced by the entry of p22v10 in the library,
// so that the inputs reach the device's tables instead of stopping at the
// device load (the seeds were written against an earlier build of the
// library).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_pass.h"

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
    libraryPath = fuzzLibraryPath();
    findEntry("p22v10");
    workDir = fuzzWorkDir("vorn-vcfuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    patchEntries(bytes);
    fuzzWriteFile("VC012345", bytes.data(), bytes.size());
    fuzzCallEntry(VorncProc, {"VORNC", workDir + "/", libraryPath, "012345", "&", workDir + "/fuzz.pld", "ljxptc", "", "0"});
    std::remove("VC012345");
    std::remove("runfit.$$$");
    std::remove("fuzz.lst");
    std::remove("fuzz.pds");
    return 0;
}
