// Pin and node binding of a section: the polarity variant of each output's
// cell, the pin map with the check of pins used as inputs, the merging of
// the two versions of a signal, and the ep1800 quadrants.
#include "pinbind.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "errors.h"
#include "messages.h"

namespace {

// The ep1800 quadrant table: 80 pins, each with its quadrant letter; the
// flag byte marks pins that no step reads it for.
struct QuadrantPin {
    uint32_t pin;
    char letter;
    uint8_t flag;
};

constexpr QuadrantPin quadrants[] = {
    {14, 'i', 0}, {15, 'i', 0}, {16, 'i', 0}, {17, 'i', 0}, {19, 'i', 0}, {20, 'i', 0}, {21, 'i', 0}, {22, 'i', 0},
    {48, 'i', 0}, {49, 'i', 0}, {50, 'i', 0}, {51, 'i', 0}, {53, 'i', 0}, {54, 'i', 0}, {55, 'i', 0}, {56, 'i', 0},
    {2, 'a', 0},  {3, 'a', 0},  {4, 'a', 0},  {5, 'a', 0},  {6, 'a', 0},  {7, 'a', 0},  {8, 'a', 0},  {9, 'a', 0},
    {10, 'a', 1}, {11, 'a', 1}, {12, 'a', 1}, {13, 'a', 1}, {69, 'a', 0}, {70, 'a', 0}, {71, 'a', 0}, {72, 'a', 0},
    {23, 'b', 1}, {24, 'b', 1}, {25, 'b', 1}, {26, 'b', 1}, {27, 'b', 0}, {28, 'b', 0}, {29, 'b', 0}, {30, 'b', 0},
    {31, 'b', 0}, {32, 'b', 0}, {33, 'b', 0}, {34, 'b', 0}, {73, 'b', 0}, {74, 'b', 0}, {75, 'b', 0}, {76, 'b', 0},
    {36, 'c', 0}, {37, 'c', 0}, {38, 'c', 0}, {39, 'c', 0}, {40, 'c', 0}, {41, 'c', 0}, {42, 'c', 0}, {43, 'c', 0},
    {44, 'c', 1}, {45, 'c', 1}, {46, 'c', 1}, {47, 'c', 1}, {77, 'c', 0}, {78, 'c', 0}, {79, 'c', 0}, {80, 'c', 0},
    {57, 'd', 1}, {58, 'd', 1}, {59, 'd', 1}, {60, 'd', 1}, {61, 'd', 0}, {62, 'd', 0}, {63, 'd', 0}, {64, 'd', 0},
    {65, 'd', 0}, {66, 'd', 0}, {67, 'd', 0}, {68, 'd', 0}, {81, 'd', 0}, {82, 'd', 0}, {83, 'd', 0}, {84, 'd', 0},
};
static_assert(sizeof quadrants / sizeof quadrants[0] == 80);

constexpr int itypeIo = 7;
constexpr int itypeNotInput = 11;

bool bound(const SectionContext& sec, int i) { return sec.frameOf(i) != nullptr; }

// The symbol loses: an intermediate owning no product terms.
void makeIntermediate(SymbolEntry& s) {
    s.type = uint8_t((s.type & 0xF0) | 3);
    s.lptcell = -1;
}

void unbind(SectionContext& sec, int i) { sec.bound[size_t(i)] = nullptr; }

}  // namespace

int pinFindCellPol(int pol, const SymbolEntry& symbol, const LibraryContext& lib) {
    const auto& cells = lib.device.cells;
    const CellRecord& cur = cells[size_t(symbol.lcell)];
    for (size_t i = 0; i < cells.size(); ++i) {
        const CellRecord& c = cells[i];
        if (c.cid == cur.cid && c.pin == cur.pin && c.type == cur.type && c.pol == pol) return int(i);
    }
    return -1;
}

namespace {

// The pin map: each pin to the last bound output on a cell of product
// terms at that pin.
void mapOwners(SectionContext& sec, const DeviceRecord& dev) {
    const int n = SectionContext::pinLimit(dev.general);
    sec.pinMap.clear();
    try {
        sec.pinMap.assign(size_t(n) + 1, -1);
    } catch (const std::bad_alloc&) {
        errOutOfMemory("creating bit map");
    }
    for (int i = 0; i < sec.nsym; ++i) {
        const SymbolEntry& s = sec.entries[size_t(i)];
        if (s.lcell >= 0 && bound(sec, i) && dev.cells[size_t(s.lcell)].prim != 0 && s.pin <= n) sec.pinMap[s.pin] = i;
    }
}

// Whether an input on the pin reads its output's feedback.
bool readsFeedback(int itype) { return itype == itypeIo || itype == 16 || itype == 11 || itype == 23; }

}  // namespace

void pinBuildMap(SectionContext& sec, LibraryContext& lib) {
    const DeviceRecord& dev = lib.device;
    for (int i = 0; i < sec.nsym; ++i) {
        SymbolEntry& s = sec.entries[size_t(i)];
        FrameRecord* f = sec.frameOf(i);
        if (s.lcell < 0 || !f) continue;
        const bool choice = (f->header.fflags & tfPolChoice) != 0;
        const int p = dev.cells[size_t(s.lcell)].pol;
        if (p == 3) {
            errReport(1015, "");
        } else if (p == 6 || p == 7) {
            int want = -1;
            if (s.demorg == 0) {
                if (p == 6 && choice) want = 7;
                if (p == 7 && !choice) want = 6;
            } else {
                want = p == 6 ? (choice ? 6 : 7) : (choice ? 7 : 6);
            }
            if (want >= 0) s.lcell = int16_t(pinFindCellPol(want, s, lib));
        }
    }
    mapOwners(sec, dev);
    pinCheckInputs(sec, lib);
}

void pinCheckInputs(SectionContext& sec, LibraryContext& lib) {
    const DeviceRecord& dev = lib.device;
    for (int i = 0; i < sec.nsym; ++i) {
        SymbolEntry& s = sec.entries[size_t(i)];
        if (s.lin < 0) continue;
        const int itype = dev.inputs[size_t(s.lin)].itype;
        const int owner = s.pin < sec.pinMap.size() ? sec.pinMap[s.pin] : -1;
        if (!bound(sec, i) && owner >= 0 && readsFeedback(itype))
            s.lcell = sec.entries[size_t(owner)].lcell;  // the input is that output's feedback
        const bool noCell = s.lcell < 0 || dev.cells[size_t(s.lcell)].ckind == 2;
        if (noCell && (s.flags & tfRhsv) && itype == itypeNotInput) errReport(vcmsg::notInput, s.name);
    }
}

int pinFindSymbol(const char* name, const char* ext, const SectionContext& sec) {
    for (int i = 2; i < sec.nsym; ++i) {
        const SymbolEntry& s = sec.entries[size_t(i)];
        if (s.demorg == 0 && std::strcmp(s.name, name) == 0 && std::strcmp(s.ext, ext) == 0) return i;
    }
    return -1;
}

void pinSwapSymbols(SymbolEntry& first, SymbolEntry& second) {
    char name[sizeof first.name];
    std::memcpy(name, first.name, sizeof name);
    std::memcpy(first.name, second.name, sizeof name);
    std::memcpy(second.name, name, sizeof name);
    std::swap(first.demorg, second.demorg);
    std::swap(first.ff, second.ff);
}

void pinMergeDemorg(SectionContext& sec, LibraryContext& lib) {
    static const char twin[] = "$demorg";
    // The inputs that read an output's feedback took the cell of the pin's
    // last output, which may lose here.
    std::vector<char> reader(size_t(sec.nsym), 0);
    for (int i = 0; i < sec.nsym; ++i) {
        const SymbolEntry& s = sec.entries[size_t(i)];
        reader[size_t(i)] = !bound(sec, i) && s.lin >= 0 && readsFeedback(lib.device.inputs[size_t(s.lin)].itype);
    }
    bool lost = false;
    // The "$demorg" copy against its plain twin: the fewer terms stay under
    // the plain name.
    for (int x = 2; x < sec.nsym; ++x) {
        SymbolEntry& X = sec.entries[size_t(x)];
        if (X.demorg != 2) continue;
        std::string name = X.name;
        size_t cut = name.rfind('$');
        if (cut != std::string::npos && name.compare(cut, std::string::npos, twin) == 0) name.resize(cut);
        int y = pinFindSymbol(name.c_str(), X.ext, sec);
        if (y < 0 || !bound(sec, x) || !bound(sec, y)) continue;
        int loser = x;
        if (sec.frameOf(x)->count() < sec.frameOf(y)->count()) {
            pinSwapSymbols(sec.entries[size_t(y)], X);
            loser = y;
        }
        SymbolEntry& L = sec.entries[size_t(loser)];
        makeIntermediate(L);
        if (L.ff != 0) unbind(sec, loser);
        lost = true;
    }
    // The two register variants of a converted register (d and t): the
    // fewer terms win, the partner a tie.
    for (int s = 2; s < sec.nsym; ++s) {
        SymbolEntry& S = sec.entries[size_t(s)];
        if (S.ff != 5 || S.demorg == 2) continue;
        int p = pinFindSymbol(S.name, S.ext[0] == 'd' ? "t" : "d", sec);
        if (p < 0 || !bound(sec, s) || !bound(sec, p)) continue;
        int loser = p, winner = s;
        if (sec.frameOf(s)->count() >= sec.frameOf(p)->count()) {
            pinSwapSymbols(sec.entries[size_t(p)], S);
            loser = s;
            winner = p;
        }
        SymbolEntry& L = sec.entries[size_t(loser)];
        makeIntermediate(L);
        unbind(sec, loser);
        lost = true;
        L.demorg = 2;
        L.ff = 5;
        sec.entries[size_t(winner)].demorg = 0;
        sec.entries[size_t(winner)].ff = 0;
    }
    // Whatever still carries a '$' in its name is an intermediate.
    for (int i = 2; i < sec.nsym; ++i) {
        SymbolEntry& S = sec.entries[size_t(i)];
        if (!std::strchr(S.name, '$')) continue;
        makeIntermediate(S);
        unbind(sec, i);
    }
    if (!lost) return;
    // They read the winner's cell: a DeMorgan level or a register type
    // changes how a register is built, not what its readers get.
    mapOwners(sec, lib.device);
    for (int i = 0; i < sec.nsym; ++i) {
        SymbolEntry& s = sec.entries[size_t(i)];
        const int owner = s.pin < sec.pinMap.size() ? sec.pinMap[s.pin] : -1;
        if (reader[size_t(i)] && owner >= 0) s.lcell = sec.entries[size_t(owner)].lcell;
    }
}

int pinQuadrant(int pin) {
    for (size_t i = 0; i < sizeof quadrants / sizeof quadrants[0]; ++i)
        if (quadrants[i].pin == uint32_t(pin)) return int(i);
    return -1;
}

char pinQuadrantLetter(int index) {
    return index >= 0 && index < int(sizeof quadrants / sizeof quadrants[0]) ? quadrants[index].letter : 'i';
}

int pinCheckLocalFeedback(const LibraryContext& lib, const SectionContext& sec, const OrTermEntry& entry) {
    const DeviceRecord& dev = lib.device;
    if (entry.symbol < 0) return 0;
    const SymbolEntry& first = sec.entries[size_t(entry.symbol)];
    if (first.lptcell < 0 || dev.cells[size_t(first.lptcell)].ckind == 3) return 0;
    int errors = 0;
    for (const FrameRecord* f = entry.first; f; f = f->next) {
        if (f->count() < 1 || f->owner < 0) continue;
        const SymbolEntry& owner = sec.entries[size_t(f->owner)];
        const char q = pinQuadrantLetter(pinQuadrant(owner.pin));
        const int vars = std::min<int>(sec.nsym, f->header.nvar);
        for (int t = 0; t < f->count(); ++t) {
            const FrameTerm& term = f->term(size_t(t));
            if (term.test(TermVector::dat, tfColFalse) || term.test(TermVector::dat, tfColTrue)) continue;
            term.forEach(TermVector::dat, vars, [&](int i) {
                const SymbolEntry& in = sec.entries[size_t(i)];
                if (in.lin < 0) {
                    vcReportSymbol(1008, in);
                    return;
                }
                const char q2 = pinQuadrantLetter(pinQuadrant(in.pin));
                if (q != q2 && q2 != 'i' && dev.inputs[size_t(in.lin)].ccol <= 23) {
                    vcReportRange(vcmsg::localFeedback, in, owner);
                    ++errors;
                }
            });
        }
    }
    return errors;
}

void pinCheckAllLocalFeedback(const LibraryContext& lib, const SectionContext& sec) {
    int errors = 0;
    for (const OrTermEntry& e : sec.orTable)
        if (e.symbol >= 0 && e.first && e.count >= 1) errors += pinCheckLocalFeedback(lib, sec, e);
    if (errors != 0) errFatal(-1, nullptr);
}
