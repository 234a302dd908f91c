// Fuzz target of the JEDEC reader: an input is a JEDEC file, read by the
// shell's reader of its header, fields and fuse map, then taken by
// KestaProc with option j as the file of a small compiled design (a g16v8
// counter in registered mode when the input names the g16v8, else a p22v10
// counter with a reset and an enable): its checks of damage and of the
// design, and the rewrite with the vectors when they pass. The designs'
// absolute and JEDEC files come from VORN_JED_DESIGNS (tests/fuzz/run.sh
// compiles tests/fuzz/jedec-designs there); with VORN_JED_SEEDS set to a
// directory, each JEDEC file is written there whole and damaged in the ways
// the simulator's tests damage one. A run that ends in an internal error
// aborts like a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_pass.h"
#include "jedecfile.h"

extern "C" int KestaProc(HWND listWnd, HWND statusWnd, int argc, char** argv);

namespace {

struct Design {
    const char* name;   // its Name, the stem of its JEDEC file
    const char* input;  // a simulation input whose vectors pass
    std::string abs, jed;
};
Design designs[] = {
    {"fz16",
     "name fz16; partno FZ-16V8; rev 01; date 1/1/90; designer me; company us; assy board; location u1;\n"
     "order: clk, a, b, !oe, q0, q1, y;\nvectors:\nC 1 1 0 * * *\nC 0 1 0 * * *\n",
     "", ""},
    {"fz22",
     "name fz22; partno FZ-22V10; rev 01; date 1/1/90; designer me; company us; assy board; location u1;\n"
     "order: clk, a, b, r, q0, q1, y;\nvectors:\nC 1 1 0 * * *\nC 0 1 1 * * *\n",
     "", ""},
};

std::string workDir;
std::string library = "vorn.dl";

// A JEDEC file of the designs is a few KiB; longer inputs only repeat it.
constexpr size_t inputLimit = 16384;

void writeText(const std::string& name, const std::string& text) {
    fuzzWriteFile(name.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

int simulate(const char* options) {
    return fuzzCallEntry(KestaProc, {"kesta", workDir + "/", library, "", "&", workDir + "/fuzz.pld", options, "", "0"});
}

// The text with its transmission checksum made again for its bytes (from
// the STX through the ETX after it), as a file edited whole would carry it.
std::string withTransmissionSum(const std::string& jed) {
    const size_t stx = jed.find('\2'), etx = stx == std::string::npos ? stx : jed.find('\3', stx);
    if (etx == std::string::npos) return jed;
    unsigned sum = 0;
    for (size_t i = stx; i <= etx; ++i) sum += static_cast<unsigned char>(jed[i]) & 127;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", sum & 0xFFFF);
    return jed.substr(0, etx + 1) + hex;
}

// The damaged forms of a compiled JEDEC file that the simulator's table of
// damaged files tries, each with a name.
std::vector<std::pair<std::string, std::string>> damaged(const std::string& jed) {
    std::vector<std::pair<std::string, std::string>> out = {{"whole", jed}};
    auto add = [&](const char* what, std::string text, bool sum) { out.push_back({what, sum ? withTransmissionSum(text) : text}); };
    for (size_t cut : {1, 3, 4}) add(("cut" + std::to_string(cut)).c_str(), jed.substr(0, jed.size() - cut), false);
    add("sum-letters", jed.substr(0, jed.size() - 4) + "ZZZZ", false);
    add("sum-0000", jed.substr(0, jed.size() - 4) + "0000", false);
    add("sum-G", jed.substr(0, jed.size() - 1) + "G", false);
    add("ctrl-z", jed + "\r\n\x1a", false);
    add("no-etx", jed.substr(0, jed.rfind("*L")), false);
    {
        std::string t = jed;
        const size_t from = t.rfind("*L"), to = t.find('*', from + 1);
        const std::string row = t.substr(from, to - from);
        t.erase(from, to - from);
        t.replace(t.rfind('*'), 1, row);
        add("last-field-open", t, true);
    }
    {
        std::string t = jed;
        t.erase(t.rfind('*'), 1);
        add("closing-star-dropped", t, true);
    }
    {
        std::string t = jed;
        const size_t from = t.find('*'), etx = t.find('\3');
        t.erase(from, etx - from);
        add("header-open", t, true);
    }
    {
        std::string t = jed;
        t.insert(t.rfind("*L"), "*P 1 2 3\r\n");
        add("p-among-l", t, true);
    }
    add("etx-before-stx", "Checked \3 by hand\r\n" + jed, false);
    {
        std::string t = jed;
        const size_t at = t.find("Designer");
        if (at != std::string::npos) t.replace(t.find("me", at), 2, "M\xC3\xBCller");
        add("header-byte-above-127", t, true);
    }
    {
        std::string t = jed;
        const size_t fuse = t.find(' ', t.find("*L")) + 1;
        t[fuse] = t[fuse] == '1' ? '0' : '1';
        add("fuse-changed", t, true);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    const char* from = std::getenv("VORN_JED_DESIGNS");
    const char* seeds = std::getenv("VORN_JED_SEEDS");
    const std::string designDir = from ? fs::absolute(from).string() : "";
    const std::string seedDir = seeds ? fs::absolute(seeds).string() : "";
    library = fuzzLibraryPath();  // before the work directory becomes current
    for (Design& d : designs) {
        d.abs = fuzzReadFile(designDir + "/" + d.name + ".abs");
        d.jed = fuzzReadFile(designDir + "/" + d.name + ".jed");
    }
    workDir = fuzzWorkDir("vorn-jedfuzz");
    for (Design& d : designs) {
        if (d.abs.empty() || d.jed.empty()) {
            std::fprintf(stderr, "jedec_fuzz: no compiled %s in %s (VORN_JED_DESIGNS)\n", d.name, designDir.c_str());
            std::abort();
        }
        if (!seedDir.empty())
            for (const auto& [what, text] : damaged(d.jed)) writeText(seedDir + "/" + d.name + "-" + what, text);
        // Each design takes its own file whole: else every input would end
        // at the design's first check.
        writeText("fuzz.abs", d.abs);
        writeText("fuzz.si", d.input);
        writeText(std::string(d.name) + ".jed", d.jed);
        if (simulate("lj") != 0) {
            std::fprintf(stderr, "jedec_fuzz: %s does not simulate into its own JEDEC file with %s:\n%s\n", d.name,
                         library.c_str(), fuzzReadFile("fuzz.so").c_str());
            std::abort();
        }
        fs::remove(std::string(d.name) + ".jed");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > inputLimit) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The shell's reader on its own, with the map and without.
    const JedecFacts facts = jfRead(text, true, 1u << 16);
    jfRead(text, false, 0);
    jfLineText(facts, "Name");
    const Design& d = designs[text.find("g16v8") != std::string_view::npos ? 0 : 1];
    writeText("fuzz.abs", d.abs);
    writeText("fuzz.si", d.input);
    const std::string jedName = std::string(d.name) + ".jed";
    fuzzWriteFile(jedName.c_str(), data, size);
    simulate("lj");
    const std::string listing = fuzzReadFile("fuzz.so");
    for (size_t at = 0; (at = listing.find("sa] program error:", at)) != std::string::npos; ++at) {
        if (at < 6 || listing[at - 6] != '\n' || listing[at - 5] != '[') continue;
        std::fprintf(stderr, "jedec_fuzz: internal error %s: %s\n", listing.substr(at - 4, 4).c_str(),
                     listing.substr(at + 4, 60).c_str());
        std::abort();
    }
    std::remove(jedName.c_str());
    return 0;
}
