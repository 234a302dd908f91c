// The lookups over a section's symbol entries, the dense words of a frame,
// and the mode flag of the call.
#include "section.h"

#include <cstring>

#include "pass.h"

// The match is exact and case-sensitive: "D" or "dl" gives false.
bool isRegisterInput(const char* ext) {
    for (const char* r : {"d", "r", "k", "t", "l"})
        if (std::strcmp(ext, r) == 0) return true;
    return false;
}

std::vector<uint16_t> FrameRecord::words() const {
    // Sized by `count()` rather than `terms.size()`, so terms beyond the in-use count after
    // merging are left out; e.g. 2 terms with `ptbase` 4 give 2 × 12 = 24 words, each term writing
    // its 12 at offset t × 12.
    std::vector<uint16_t> out(size_t(count()) * termWords);
    for (size_t t = 0; t < size_t(count()); ++t) terms[t].toWords(out.data() + t * termWords, ptbase);
    return out;
}

int SectionContext::findSymbol(const char* name, const char* ext) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (std::strcmp(entries[i].name, name) == 0 && std::strcmp(entries[i].ext, ext) == 0) return int(i);
    return -1;
}

int SectionContext::enablePin(const DeviceRecord& device) const {
    int found = -1;
    // Only the first `nsym` entries are scanned, and a later match overwrites `found`, so the last
    // qualifying entry wins.
    for (int s = 0; s < nsym; ++s) {
        const SymbolEntry& e = entries[size_t(s)];
        if (e.lin < 0 || size_t(e.lin) >= device.inputs.size() || std::strcmp(e.ext, "oe") == 0) continue;
        const int itype = device.inputs[size_t(e.lin)].itype;
        if (itype == 9 || itype == 13) found = s;
    }
    return found;
}

bool vcModeOne() {
    const char* flag = passArg(argModeFlag);
    // A missing slot counts as not mode one.
    return flag && std::strcmp(flag, "1") == 0;
}
