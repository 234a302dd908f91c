// Fuzz target of the simulator's input reader: an input is a simulation
// input <base>.si, read, parsed and simulated through KestaProc with the
// listings on, in a directory of its own, over a small compiled design (a
// counter with clear, enable, an asynchronous reset and output enables, a
// field, combinational and I/O pins on the p22v10). A text input is the .si
// as it stands; an input whose first byte is 0 to 3 selects instead: bit 0
// the PirlaProc build over the same design compiled for the virtual device,
// bit 1 the rest of the input as the absolute file under a fixed simulation
// input. A run over the sound design that ends in an internal error aborts
// like a crash. With VORN_SI_SEEDS set to a directory the absolute-file
// seeds are written there first.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_pass.h"
#include "abswriter.h"
#include "window.h"

extern "C" int KestaProc(HWND listWnd, HWND statusWnd, int argc, char** argv);
extern "C" int PirlaProc(HWND listWnd, HWND statusWnd, int argc, char** argv);

namespace {

std::string workDir;
std::string library = "vorn.dl";
std::vector<uint8_t> design[2];  // for kesta, for pirla

// Longer inputs only repeat what shorter ones reach, slowly.
constexpr size_t inputLimit = 4096;

// The header of an absolute file of the design on the part: the texts the
// fixed input's header names, then the pseudo marker.
std::string absHeader(const std::string& part) {
    return "\nheader part=" + part + " design=fuzz\n"
           "text fuzz\ntext F1\ntext 01\ntext 1/1/90\ntext me\ntext us\ntext board\ntext u1\n"
           "pseudo";
}

// Columns: 2 a, 3 b, 4 clk, 5 clr, 6 count, 7 en, 8 io, 9 io.oe, 10 oe,
// 11-14 q0 (.d .ar .oe), 15-17 q1, 18-20 q2, 21-23 q3, 24-26 t1-t3, 27 y,
// 28 z, 29 y.oe, 30 z.oe. The frames as pass C wrote them for
//   q0.d = !clr & (q0 $ en); ... q3.d = !clr & (q3 $ t3); count.oe = oe;
//   q0.ar = a & b & clr; y = a & !b # io & q3; io = a $ b;
//   io.oe = en & !clr; z = a # b # !q1  (oe and z active low).
const char* const designSymbols = R"(
symbol a pin=2 type=2 flags=0x81 lin=2
symbol b pin=3 type=2 flags=0x81 lin=3
symbol clk pin=1 type=2 flags=0x01 lin=1
symbol clr pin=5 type=2 flags=0x81 lin=5
symbol count type=1
symbol en pin=4 type=2 flags=0x81 lin=4
symbol io pin=19 type=2 flags=0xc1 lin=24 lcell=38 lptcell=41
symbol io.oe pin=19 type=5 flags=0x41 lcell=42 lptcell=43 extcode=2
symbol oe pin=6 type=2 flags=0x91 lin=6
symbol q0 pin=14 type=2 flags=0x81 lin=15 lcell=85 lptcell=86
symbol q0.d pin=14 type=5 flags=0x41 lcell=85 lptcell=86 extcode=1
symbol q0.ar pin=14 type=5 flags=0x41 lcell=89 lptcell=91 extcode=7
symbol q0.oe pin=14 type=5 flags=0x41 lcell=87 lptcell=88 extcode=2
symbol q1 pin=15 type=2 flags=0x81 lin=17 lcell=76 lptcell=77
symbol q1.d pin=15 type=5 flags=0x41 lcell=76 lptcell=77 extcode=1
symbol q1.oe pin=15 type=5 flags=0x41 lcell=78 lptcell=79 extcode=2
symbol q2 pin=16 type=2 flags=0x81 lin=19 lcell=67 lptcell=68
symbol q2.d pin=16 type=5 flags=0x41 lcell=67 lptcell=68 extcode=1
symbol q2.oe pin=16 type=5 flags=0x41 lcell=69 lptcell=70 extcode=2
symbol q3 pin=17 type=2 flags=0x81 lin=21 lcell=58 lptcell=59
symbol q3.d pin=17 type=5 flags=0x41 lcell=58 lptcell=59 extcode=1
symbol q3.oe pin=17 type=5 flags=0x41 lcell=60 lptcell=61 extcode=2
symbol t1 type=3 flags=0xc1
symbol t2 type=3 flags=0xc1
symbol t3 type=3 flags=0xc1
symbol y pin=18 type=2 flags=0x41 lin=22 lcell=47 lptcell=50
symbol z pin=20 type=2 flags=0x51 lin=26 lcell=28 lptcell=32
symbol y.oe pin=18 type=8 flags=0x40 lcell=51 lptcell=52 extcode=2
symbol z.oe pin=20 type=8 flags=0x40 lcell=33 lptcell=34 extcode=2
frame cell=7 fflags=0x0001 ptmax=14
row z : a
row z : b
row z : q1
frame cell=8 ptmax=1
row z.oe : #1
frame cell=9 fflags=0x1001 ptmax=16
row io : a !b
row io : !a b
frame cell=10 fflags=0x0001 ptmax=1
row io.oe : !clr en
frame cell=11 fflags=0x1001 ptmax=16
row y : a !b
row y : io !q3
frame cell=12 ptmax=1
row y.oe : #1
frame cell=13 fflags=0x1001 ptmax=14
row q3.d : !clr en !q0 !q1 !q2 q3
row q3.d : !clr q2 !q3
row q3.d : !clr q1 !q3
row q3.d : !clr q0 !q3
row q3.d : !clr !en !q3
frame cell=14 fflags=0x0001 ptmax=1
row q3.oe : !oe
frame cell=15 fflags=0x1001 ptmax=12
row q2.d : !clr en !q0 !q1 q2
row q2.d : !clr q1 !q2
row q2.d : !clr q0 !q2
row q2.d : !clr !en !q2
frame cell=16 fflags=0x0001 ptmax=1
row q2.oe : !oe
frame cell=17 fflags=0x1001 ptmax=10
row q1.d : !clr en !q0 q1
row q1.d : !clr q0 !q1
row q1.d : !clr !en !q1
frame cell=18 fflags=0x0001 ptmax=1
row q1.oe : !oe
frame cell=19 fflags=0x1001 ptmax=8
row q0.d : !clr en q0
row q0.d : !clr !en !q0
frame cell=20 fflags=0x0001 ptmax=1
row q0.oe : !oe
frame cell=21 fflags=0x0001 ptmax=1
row q0.ar : a b clr
frame cell=0 fflags=0x80 ptmax=16
row count : q3 kind=0
row count : q2 kind=0
row count : q1 kind=0
row count : q0 kind=0
end
)";

// The same design compiled for the virtual device, for the virtual build.
const char* const virtualSymbols = R"(
symbol a type=2 flags=0x81 lin=1 lptcell=0
symbol b type=2 flags=0x81 lin=2 lptcell=0
symbol clk type=2 flags=0x81 lin=3 lptcell=0
symbol clr type=2 flags=0x81 lin=4 lptcell=0
symbol count type=1 lcell=1
symbol en type=2 flags=0x81 lin=5 lptcell=0
symbol io type=2 flags=0xc1 lin=6 lcell=2 lptcell=0
symbol io.oe type=5 flags=0x41 lcell=3 lptcell=0 extcode=2
symbol oe type=2 flags=0x81 lin=7 lptcell=0
symbol q0 type=2 flags=0x81 lin=8 lcell=4 lptcell=0
symbol q0.d type=5 flags=0x41 lcell=4 lptcell=0 extcode=1
symbol q0.ar type=5 flags=0x41 lcell=5 lptcell=0 extcode=7
symbol q0.ck type=5 flags=0x41 lcell=6 lptcell=0 extcode=15
symbol q1 type=2 flags=0x81 lin=9 lcell=7 lptcell=0
symbol q1.d type=5 flags=0x41 lcell=7 lptcell=0 extcode=1
symbol q1.ap type=5 flags=0x41 lcell=8 lptcell=0 extcode=5
symbol q1.ck type=5 flags=0x41 lcell=9 lptcell=0 extcode=15
symbol q2 type=2 flags=0x81 lin=10 lcell=10 lptcell=0
symbol q2.d type=5 flags=0x41 lcell=10 lptcell=0 extcode=1
symbol q2.ce type=5 flags=0x41 lcell=11 lptcell=0 extcode=31
symbol q2.ck type=5 flags=0x41 lcell=12 lptcell=0 extcode=15
symbol q3 type=2 flags=0x81 lin=11 lcell=13 lptcell=0
symbol q3.d type=5 flags=0x41 lcell=13 lptcell=0 extcode=1
symbol q3.ck type=5 flags=0x41 lcell=14 lptcell=0 extcode=15
symbol t1 type=3 flags=0xc1 lin=12 lcell=15
symbol t2 type=3 flags=0xc1 lin=13 lcell=16
symbol t3 type=3 flags=0xc1 lin=14 lcell=17
symbol y type=2 flags=0x41 lcell=18 lptcell=0
symbol z type=2 flags=0x41 lcell=19 lptcell=0
frame cell=2 fflags=0x1001
row io : a !b kind=1
row io : !a b kind=0
frame cell=3 fflags=0x0001
row io.oe : !clr en kind=0
frame cell=4 fflags=0x1001
row q0.d : !clr en !q0 kind=1
row q0.d : !clr !en q0 kind=0
frame cell=5 fflags=0x0001
row q0.ar : a b clr kind=0
frame cell=6 fflags=0x0001
row q0.ck : clk kind=0
frame cell=7 fflags=0x1001
row q1.d : !clr en q0 !q1 kind=1
row q1.d : !clr !q0 q1 kind=1
row q1.d : !clr !en q1 kind=0
frame cell=8 fflags=0x0001
row q1.ap : a b !clr kind=0
frame cell=9 fflags=0x0001
row q1.ck : clk kind=0
frame cell=10 fflags=0x1001
row q2.d : !clr en q0 q1 !q2 kind=1
row q2.d : !clr !q1 q2 kind=1
row q2.d : !clr !q0 q2 kind=1
row q2.d : !clr !en q2 kind=0
frame cell=11 fflags=0x0001
row q2.ce : !oe kind=0
frame cell=12 fflags=0x0001
row q2.ck : clk kind=0
frame cell=13 fflags=0x1001
row q3.d : !clr en q0 q1 q2 !q3 kind=1
row q3.d : !clr !q2 q3 kind=1
row q3.d : !clr !q1 q3 kind=1
row q3.d : !clr !q0 q3 kind=1
row q3.d : !clr !en q3 kind=0
frame cell=14 fflags=0x0001
row q3.ck : clk kind=0
frame cell=15 ptmax=64
row t1 : en q0 kind=0
frame cell=16 ptmax=64
row t2 : en q0 q1 kind=0
frame cell=17 ptmax=64
row t3 : en q0 q1 q2 kind=0
frame cell=18 fflags=0x1001
row y : a !b kind=1
row y : io q3 kind=0
frame cell=19 fflags=0x1001
row z : !a !b q1 kind=0
frame cell=1 fflags=0x0080 ptmax=64
row count : q3 kind=0
row count : q2 kind=0
row count : q1 kind=0
row count : q0 kind=0
end
)";

// The simulation input of an absolute-file input, and the check at start
// that the design simulates cleanly on the library given.
const char* const fixedInput =
    "name fuzz; partno F1; rev 01; date 1/1/90; designer me; company us; assy board; location u1;\n"
    "order: clk, a, b, en, clr, !oe, count, y, io, z;\n"
    "vectors:\n"
    "C 0 0 1 1 0 \"**\" * 0 *\n"
    "C 0 0 1 0 0 \"**\" * * *\n";

void writeBytes(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void writeText(const char* name, const char* text) {
    writeBytes(name, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

std::string readText(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int simulate(bool virtualBuild) {
    std::vector<std::string> slots = {"kesta", workDir + "/", library, "", "&", workDir + "/fuzz.pld", "l", "", "0"};
    std::vector<char*> argv;
    for (auto& s : slots) argv.push_back(s.data());
    argv.push_back(nullptr);
    return virtualBuild ? PirlaProc(nullptr, nullptr, 9, argv.data()) : KestaProc(nullptr, nullptr, 9, argv.data());
}

// A design that does not load would leave every input at its first fatal
// error: each build must simulate the fixed input without a message.
void checkDesign(bool virtualBuild) {
    writeBytes("fuzz.abs", design[virtualBuild].data(), design[virtualBuild].size());
    writeText("fuzz.si", fixedInput);
    if (simulate(virtualBuild) == 0) return;
    std::fprintf(stderr, "si_fuzz: the %s design does not simulate cleanly with %s:\n%s\n",
                 virtualBuild ? "virtual" : "p22v10", library.c_str(), readText("fuzz.so").c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    const char* seeds = std::getenv("VORN_SI_SEEDS");
    const std::string seedDir = seeds ? fs::absolute(seeds).string() : "";
    library = fuzzLibraryPath();  // before the work directory becomes current
    workDir = (fs::temp_directory_path() / ("vorn-sifuzz-" + std::to_string(::getpid()))).string();
    fs::create_directories(workDir);
    fs::current_path(workDir);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(workDir, ec);
    });
    design[0] = absBuildBytes(absHeader("p22v10") + designSymbols);
    design[1] = absBuildBytes(absHeader("virtual") + virtualSymbols);
    if (!seedDir.empty()) {
        for (uint8_t selector : {2, 3}) {
            std::vector<uint8_t> seed{selector};
            seed.insert(seed.end(), design[selector & 1].begin(), design[selector & 1].end());
            writeBytes((seedDir + "/abs-" + std::to_string(selector)).c_str(), seed.data(), seed.size());
        }
    }
    if (!fs::exists(library)) {
        std::fprintf(stderr, "si_fuzz: no device library %s: every input ends at the design's load\n", library.c_str());
        return 0;
    }
    checkDesign(false);
    checkDesign(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > inputLimit) return 0;
    const bool selected = size > 0 && data[0] <= 3;
    const bool virtualBuild = selected && (data[0] & 1);
    if (selected && (data[0] & 2)) {
        writeBytes("fuzz.abs", data + 1, size - 1);
        writeText("fuzz.si", fixedInput);
    } else {
        writeBytes("fuzz.abs", design[virtualBuild].data(), design[virtualBuild].size());
        writeBytes("fuzz.si", data + selected, size - selected);
    }
    simulate(virtualBuild);
    // Over the sound design an internal check that fails is a defect as much
    // as a crash is. A damaged absolute file meets some of them by design,
    // and so do a MEND outside any macro call (1016) and a quoted number of
    // more than 32 bits (1025).
    if (selected && (data[0] & 2)) return 0;
    const std::string listing = readText("fuzz.so");
    for (size_t at = 0; (at = listing.find("sa] program error:", at)) != std::string::npos; ++at) {
        if (at < 6 || listing[at - 6] != '\n' || listing[at - 5] != '[') continue;
        const std::string code = listing.substr(at - 4, 4);
        if (code == "1016" || code == "1025") continue;
        std::fprintf(stderr, "si_fuzz: internal error %s: %s\n", code.c_str(), listing.substr(at + 4, 60).c_str());
        std::abort();
    }
    return 0;
}
