// Fuzz target of the XNF converter's readers: every input is split at the
// lines "%%" into the user blocks (<device>.mac), the convert maps
// (<device>.map), the rules (vorn2xil.map) and the declarations file
// (.oed) of the tool directory, and converted for a small section of its
// own: inputs a and b, and q.d = a & b # !a & q with its feedback.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "driver.h"
#include "errors.h"
#include "files.h"
#include "pass.h"
#include "road/section.h"
#include "writers/xnf.h"

namespace {

std::string workDir;
std::vector<std::string> slots;
std::vector<char*> argv;

SymbolEntry symbol(const char* name, const char* ext, int pin, int type) {
    SymbolEntry e;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    std::snprintf(e.ext, sizeof e.ext, "%s", ext);
    e.pin = uint16_t(pin);
    e.type = uint8_t(type);
    return e;
}

// Row t of the frame: the owner column, literals (column, true?).
void row(FrameRecord& f, int t, int owner, std::initializer_list<std::pair<int, bool>> literals) {
    FrameTerm& term = f.term(size_t(t));
    term.set(TermVector::var, unsigned(owner), true);
    for (auto [c, positive] : literals) {
        term.set(TermVector::dat, unsigned(c), true);
        if (positive) term.set(TermVector::pol, unsigned(c), true);
    }
    term.kind() = t + 1 < f.count() ? tfRowNext : tfRowLast;
}

void buildSection(SectionContext& sec) {
    sec = SectionContext{};
    sec.part = "ga22v10";
    sec.entries = {symbol("", "", 0, 6), symbol("", "", 0, 7), symbol("a", "", 2, 2), symbol("b", "", 3, 2),
                   symbol("q", "", 14, 2), symbol("q", "d", 14, 5)};
    sec.nsym = int(sec.entries.size());
    auto f = std::make_unique<FrameRecord>();
    f->header.nvar = uint16_t(sec.nsym);
    f->header.cnt = 2;
    f->ptbase = tfPtbase(f->header.nvar);
    f->termWords = 3 * f->ptbase;
    f->terms.assign(2, FrameTerm{});
    row(*f, 0, 5, {{2, true}, {3, true}});
    row(*f, 1, 5, {{2, false}, {4, true}});
    sec.bound.assign(size_t(sec.nsym), nullptr);
    sec.bound[5] = f.get();
    sec.frames.push_back(std::move(f));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    workDir = (fs::temp_directory_path() / ("vorn-xnffuzz-" + std::to_string(::getpid()))).string();
    fs::create_directories(workDir);
    fs::current_path(workDir);
    slots = {"VORNC", workDir + "/", "", "012345", "&", workDir + "/fuzz.pld", "", "", "0"};
    for (auto& s : slots) argv.push_back(s.data());
    argv.push_back(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* names[] = {"ga22v10.mac", "ga22v10.map", "vorn2xil.map", "fuzz.oed"};
    size_t from = 0;
    for (const char* name : names) {
        size_t to = text.find("\n%%\n", from);
        if (to == std::string::npos) to = text.size();
        std::ofstream(name, std::ios::binary) << text.substr(std::min(from, text.size()), to - std::min(from, to));
        from = to + 4;
    }
    errReset();
    passReset();
    passCopyArgs(argv.data());
    buildSection(vcSection);
    try {
        xnfConvert(drvView());
    } catch (const PassFatal&) {
    }
    fileCloseAll();
    for (const char* name : {"fuzz.xnf", "fuzz.nox"}) std::remove(name);
    return 0;
}
