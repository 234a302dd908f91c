// The EDIF netlist. A pin's macrocell code adds up its configuration: the
// kind of its cell in the hundreds, an enable, feedback or bypass extension
// in the tens, the cell's inversion in the ones, and 5 when another output
// reads the cell back; the code names the library symbol of the pin. Gate
// identifiers come from one running number per call, which every product
// term and every pin's first net also take.
#include "edif.h"

#include <cstring>
#include <new>

#include "errors.h"
#include "paths.h"
#include "road/jedec.h"
#include "road/outfile.h"
#include "routing/routing.h"

namespace {

constexpr int codeNone = -1;
constexpr int fromCellAdd = 5;

// Product-term identifiers that stand for a lone constant.
constexpr int gateVcc = 9999;
constexpr int gateGnd = -9999;

struct MacrocellName {
    int code;
    const char* cell;
};
// First match wins: the zero entries after M0 never match.
constexpr MacrocellName macrocells[] = {
    {0, "M0"},     {101, "M1"},   {100, "M2"},   {131, "M3"},   {121, "M4"},   {130, "M5"},   {120, "M6"},
    {226, "M7"},   {221, "M8"},   {225, "M9"},   {220, "M10"},  {326, "M11"},  {321, "M12"},  {325, "M13"},
    {320, "M14"},  {505, "M15"},  {111, "M16"},  {110, "M17"},  {305, "M18"},  {300, "M19"},  {600, "M20"},
    {700, "M21"},  {801, "M22"},  {236, "M23"},  {235, "M24"},  {405, "M25"},  {0, "M26"},    {0, "M27"},
    {0, "M28"},    {0, "M29"},    {0, "M30"},    {0, "M31"},    {0, "M32"},    {0, "M33"},    {1, "M34"},
    {286, "M35"},  {285, "M36"},  {276, "M35"},  {275, "M36"},  {271, "M35"},  {270, "M36"},  {266, "M37"},
    {265, "M38"},  {256, "M39"},  {255, "M40"},  {0, "M41"},    {0, "M42"},    {0, "M43"},
};

// The codes whose pins are read in the inverted sense.
constexpr int invertedCodes[] = {221, 226, 225, 220};

struct ExtensionAdd {
    const char* ext;
    int add;
};
constexpr ExtensionAdd extensionAdds[] = {{"oe", 20}, {"io", 10}, {"dfb", 40}, {"int", 30}, {"byp", 50}};

struct EdifPin {
    std::string name;
    int code = codeNone;
    bool fromCell = false;  // a symbol with a cell on this pin is read as a literal
    int netId = 0;          // the running number of its first net, 0 none
};

struct EdifTerm {
    int literals = 0;
    int gateId = 0;
    bool constant = false;  // a lone VCC or GND: gateId is the marker
};

struct EdifSymbol {
    int terms = 0;  // live rows of its frame
    int gateId = 0;
    std::vector<EdifTerm> products;
};

struct EdifState {
    std::vector<EdifPin> pins;        // 1 to npins + nbregs, 0 unused
    std::vector<EdifSymbol> symbols;  // one per symbol entry
    int running = 1;                  // gate identifiers of the call
    int net = 1;                      // net numbers of the call
};
EdifState edif;

const char* cellName(int code) {
    for (const MacrocellName& m : macrocells)
        if (m.code == code) return m.cell;
    return nullptr;
}

bool invertedSense(int code) {
    for (int c : invertedCodes)
        if (c == code) return true;
    return false;
}

EdifPin* pinRecord(int pin) {
    return pin >= 1 && size_t(pin) < edif.pins.size() ? &edif.pins[size_t(pin)] : nullptr;
}

const CellRecord* cellOf(const DeviceRecord& d, const SymbolEntry& e) {
    return e.lcell >= 0 && size_t(e.lcell) < d.cells.size() ? &d.cells[size_t(e.lcell)] : nullptr;
}

const InputRecord* inputOf(const DeviceRecord& d, const SymbolEntry& e) {
    return e.lin >= 0 && size_t(e.lin) < d.inputs.size() ? &d.inputs[size_t(e.lin)] : nullptr;
}

void macrocellCodes(const SectionContext& sec, const DeviceRecord& d) {
    const int oe = sec.enablePin(d);
    for (int s = 2; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        EdifPin* p = pinRecord(e.pin);
        if (e.name[0] == '.' || !p) continue;
        bool extension = false;
        for (const ExtensionAdd& x : extensionAdds)
            if (std::strcmp(e.ext, x.ext) == 0) {
                p->code += x.add;
                extension = true;
            }
        if (extension || !anyOf(symKind(e), {2, 9})) continue;
        p->name = e.name;
        if (e.lcell == -1) {
            p->code = (e.flags & tfDpol) ? 1 : 0;
            continue;
        }
        const CellRecord* cell = cellOf(d, e);
        const int type = cell ? cell->type : -1;
        if (symKind(e) == 9) {
            if (type == 0) p->code = 600;
            if (type == 1) p->code = 400;
        } else {
            if (type == 0) p->code = 100;
            if (type == 1) p->code = 200;
            if (type == 11 || type == 8) p->code = 300;
        }
        if (cell && (cell->pol == 1 || cell->pol == 6)) p->code += 1;
        if (oe >= 0 && e.pin <= d.general.npins && !sec.hasSymbol(e.name, "oe") &&
            libFindSymbolConnection(d, &e, sec.entries[size_t(oe)].pin, 17) >= 0)
            p->code += 20;
    }
}

// One live row: its literals, in column order up to the constant 0.
void productTerm(const SectionContext& sec, const FrameRecord& f, int row, EdifSymbol& sym) {
    const FrameTerm& bits = f.term(size_t(row));
    const int limit = std::min<int>(sec.nsym, int(16 * (f.ptbase - 1)));
    EdifTerm term;
    int marker = 0;  // the constant of the last literal, 0 for a signal
    bits.forEach(TermVector::dat, limit, [&](int c) {
        const SymbolEntry& col = sec.entries[size_t(c)];
        const bool positive = bits.test(TermVector::pol, unsigned(c));
        const int kind = symKind(col);
        if (anyOf(kind, {2, 5, 9, 10})) {
            EdifPin* p = pinRecord(col.pin);
            // A literal in the sense the pin's symbol reads gets a net.
            if (p && positive == invertedSense(p->code) && p->netId == 0) p->netId = edif.running++;
            if (p && col.lcell != -1) p->fromCell = true;
            ++term.literals;
            marker = 0;
        } else if (kind == 6 || kind == 7) {
            ++term.literals;
            marker = (kind == 6) != positive ? gateVcc : gateGnd;
        }
        return c != tfColFalse;
    });
    if (term.literals == 0) return;
    if (term.literals == 1 && marker != 0) {
        term.gateId = marker;
        term.constant = true;
    } else {
        term.gateId = edif.running++;
    }
    sym.products.push_back(term);
}

void productTerms(const SectionContext& sec) {
    for (int s = 0; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        const FrameRecord* f = sec.frameOf(s);
        if (!f || e.name[0] == '.' || symKind(e) == 3) continue;
        EdifSymbol& sym = edif.symbols[size_t(s)];
        sym.gateId = edif.running++;
        for (int r = 0; r < f->count(); ++r) {
            if (f->kind(size_t(r)) & ptTermDeleted) continue;
            ++sym.terms;
            productTerm(sec, *f, r, sym);
        }
    }
}

void putLines(FILE* out, std::initializer_list<const char*> lines) {
    for (const char* line : lines) std::fputs(line, out);
}

void writeHeader(FILE* out, const std::string& base, std::time_t started) {
    std::string created = jedCreatedText(started);
    if (!created.empty() && created.back() == '\n') created.pop_back();
    std::fprintf(out, "(EDIF %s\n", base.c_str());
    putLines(out, {"  (EDIFVersion 2 0 0)\n", "  (EDIFLevel  0)\n", "  (keywordMap(keywordLevel 0))\n", "  (status\n",
                   "   (Written\n"});
    std::fprintf(out, "    (TimeStamp %s)\n", created.c_str());
    putLines(out, {"    (dataOrigin \"Vorn\")\n", "   )\n", "  )\n", " (library SHEETS\n", "   (edifLevel 0)\n",
                   "   (technology (numberDefinition))\n"});
    std::fprintf(out, "  (cell %s\n", base.c_str());
    putLines(out, {"   (cellType generic)\n", "   (view netListView\n"});
}

void writeInterface(FILE* out, const SectionContext& sec) {
    putLines(out, {"    (viewType netlist)\n", "    (interface\n", "     (port &VCC  (direction INPUT))\n",
                   "     (port &GND  (direction INPUT))\n"});
    for (int s = 2; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        if (symKind(e) != 2) continue;
        std::fprintf(out, "     (port &%s  (direction %s))\n", e.name, e.lcell == -1 ? "INPUT" : "OUTPUT");
    }
    std::fputs("    )\n", out);
}

void writeInstance(FILE* out, const char* prefix, const std::string& id, const std::string& cell,
                   const std::string& value) {
    std::fprintf(out, "     (Instance &%s%s\n", prefix, id.c_str());
    std::fputs("       (ViewRef NetlistView\n", out);
    std::fprintf(out, "         (CellRef &%s (LibraryRef COMPONENTS))\n", cell.c_str());
    std::fputs("       )\n", out);
    std::fprintf(out, "       (Property PartValue (String \"%s\"))\n", value.c_str());
    std::fputs("     )\n", out);
}

void writePins(FILE* out) {
    for (size_t n = 1; n < edif.pins.size(); ++n) {
        const EdifPin& p = edif.pins[n];
        const int code = p.code + (p.fromCell ? fromCellAdd : 0);
        if (code == codeNone) continue;
        // The pin's name line keeps a blank before its end.
        if (const char* cell = cellName(code))
            writeInstance(out, "PIN_", p.name + " ", cell, cell);
        else
            writeInstance(out, "PIN_", p.name + " ", p.netId ? "PORTLIN" : "PORTIN", "Input only pin");
    }
}

void writeGates(FILE* out) {
    for (size_t s = 2; s < edif.symbols.size(); ++s) {
        const EdifSymbol& sym = edif.symbols[s];
        if (sym.terms <= 1) continue;
        writeInstance(out, "OR_GATE", std::to_string(sym.gateId), "OR" + std::to_string(sym.terms), "Or Gate");
        for (const EdifTerm& t : sym.products)
            if (!t.constant)
                writeInstance(out, "AND_GATE", std::to_string(t.gateId), "AND" + std::to_string(t.literals),
                              "And Gate");
    }
    for (size_t s = 2; s < edif.symbols.size(); ++s) {
        const EdifSymbol& sym = edif.symbols[s];
        if (sym.terms <= 1) continue;
        for (int k = 1; k <= sym.terms; ++k) {
            std::fprintf(out, "     (Net &N%d\n", edif.net++);
            std::fputs("       (Joined\n", out);
            std::fprintf(out, "         (PortRef &P%d (InstanceRef &OR_GATE%d))\n", k, sym.gateId);
            std::fputs("       )\n", out);
            std::fputs("     )\n", out);
        }
    }
}

// The registers clocked by a clock pin and the outputs enabled by an
// enable pin, as the device's connections join them.
void writeQualifiers(FILE* out, const SectionContext& sec, const DeviceRecord& d) {
    auto controlPins = [&](std::initializer_list<int> itypes, auto each) {
        for (int s = 0; s < sec.nsym; ++s) {
            const SymbolEntry& e = sec.entries[size_t(s)];
            const InputRecord* in = inputOf(d, e);
            if (symKind(e) == 2 && e.lcell == -1 && in && anyOf(in->itype, itypes)) each(e.pin);
        }
    };
    controlPins({5, 12}, [&](int clock) {
        for (int s = 2; s < sec.nsym; ++s) {
            const SymbolEntry& e = sec.entries[size_t(s)];
            if (isRegisterInput(e.ext) && !sec.hasSymbol(e.name, "ck") &&
                libFindSymbolConnection(d, &e, clock, 15) >= 0)
                std::fprintf(out, "\n      (qualify PIN%d CK)", e.pin);
        }
    });
    controlPins({9, 13}, [&](int enable) {
        for (int s = 2; s < sec.nsym; ++s) {
            const SymbolEntry& e = sec.entries[size_t(s)];
            if (e.lin == -1 && e.lcell != -1 && !sec.hasSymbol(e.name, "oe") &&
                libFindSymbolConnection(d, &e, enable, 17) >= 0)
                std::fprintf(out, "\n      (qualify PIN%d OE)", e.pin);
        }
    });
}

void writeFile(FILE* out, const WriterView& v, const std::string& base) {
    const SectionContext& sec = v.sec;
    const DeviceRecord& d = v.device();
    writeHeader(out, base, v.started);
    writeInterface(out, sec);
    std::fputs("    (contents\n", out);
    writePins(out);
    writeGates(out);
    writeQualifiers(out, sec, d);
    // contents, view, cell, library, file
    putLines(out, {"    )\n", "   )\n", "  )\n", " )\n", ")\n"});
}

}  // namespace

void edifReset() { edif = EdifState{}; }

void edifWrite(const WriterView& v) {
    const SectionContext& sec = v.sec;
    const DeviceRecord& d = v.device();
    try {
        edif.pins.assign(size_t(d.general.npins) + d.general.nbregs + 1, EdifPin{});
        edif.symbols.assign(size_t(sec.nsym), EdifSymbol{});
        macrocellCodes(sec, d);
        productTerms(sec);
    } catch (const std::bad_alloc&) {
        errOutOfMemory("creating edif netlist");
    }
    outWriteFile(v.besideSource(".edf"), [&](FILE* out) { writeFile(out, v, pathMakeName("", v.source, "")); });
    edif.pins.clear();
    edif.symbols.clear();
}
