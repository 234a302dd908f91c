// The PALASM 2 writer. Equations come from the bound frames as they stand:
// a frame's owner columns are the left side, each live row one product, the
// row kinds choosing '+' or ':+:'. The clock, set, reset and three-state
// equations are found through the device's connection records.
#include "palasm.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "docfile.h"
#include "output.h"
#include "paths.h"
#include "road/jedec.h"
#include "road/outfile.h"
#include "routing/routing.h"

namespace {

// An exact-match key and its replacement; lookup returns the first pair whose from equals the key
// (case-sensitive), so several device names can share one PALASM name, as the g16v8 forms do.
struct NamePair {
    const char* from;
    const char* to;
};

// Device name -> PALASM name.
const NamePair chipNames[] = {
    {"xilinx", "LCA"},          {"virtual", "USER"},        {"p10h8", "PAL10H8"},       {"p10l8", "PAL10L8"},
    {"p12h6", "PAL12H6"},       {"p12l6", "PAL12L6"},       {"p14h4", "PAL14H4"},       {"p14l4", "PAL14L4"},
    {"p16h2", "PAL16H2"},       {"p16l2", "PAL16L2"},       {"p16l8", "PAL16L8"},       {"p16p8", "PAL16P8"},
    {"p16c1", "PAL16C1"},       {"p16r4", "PAL16R4"},       {"p16r6", "PAL16R6"},       {"p16r8", "PAL16R8"},
    {"p16ra8", "PAL16RA8"},     {"p16rp4", "PAL16RP4"},     {"p16rp6", "PAL16RP6"},     {"p16rp8", "PAL16RP8"},
    {"p6l16", "PAL6L16"},       {"p1020p8", "PAL10H20P8"},  {"p1020g8", "PAL10H20G8"},  {"p1020eg8", "PAL10H20EG8"},
    {"p1020ev8", "PAL10H20EV8"}, {"p12l10", "PAL12L10"},    {"p14l8", "PAL14L8"},       {"p16l6", "PAL16L6"},
    {"p18l4", "PAL18L4"},       {"p20l2", "PAL20L2"},       {"p20c1", "PAL20C1"},       {"p20l8", "PAL20L8"},
    {"p20l10", "PAL20L10"},     {"p20x4", "PAL20X4"},       {"p20x8", "PAL20X8"},       {"p20x10", "PAL20X10"},
    {"p20r4", "PAL20R4"},       {"p20r6", "PAL20R6"},       {"p20r8", "PAL20R8"},       {"p20ra10", "PAL20RA10"},
    {"p20s10", "PAL20s10"},     {"p20rs4", "PAL20RS4"},     {"p20rs10", "PAL20RS10"},   {"p22ip6", "PAL22IP6"},
    {"p22rx8", "PAL22RX8"},     {"p22v10", "PAL22V10"},     {"p23s8", "PAL23S8"},       {"p29m16", "PAL29M16"},
    {"p29ma16", "PAL29MA16"},   {"p32vx10", "PAL32VX10"},   {"g16v8", "PALCE16V8"},     {"g16v8s", "PALCE16V8"},
    {"g16v8ma", "PALCE16V8"},   {"g16v8ms", "PALCE16V8"},   {"g20v8", "PALCE20V8"},     {"g20v8s", "PALCE20V8"},
    {"g20v8ma", "PALCE20V8"},   {"g20v8ms", "PALCE20V8"},   {"p26v12", "PALCE26V12"},   {"ep600", "PALCE610"},
    {"f105", "PLS105"},         {"f167", "PLS167"},         {"f168", "PLS168"},         {"f30k12", "PLS30K12"},
    {"f30s16", "PLS30S16"},     {"p32r16", "PAL32R16"},     {"p64r32", "PAL64R32"},     {"p14r21", "PMS14R21"},
};

// Extension -> what follows the signal name: a form beginning with ':'
// makes the left side of a registered equation.
const NamePair extensionForms[] = {
    {"oe", ".TRST"}, {"ar", ".RSTF"}, {"ap", ".SETF"},    {"sp", ".SETF"},    {"sr", ".RSTF"},
    {"r", ":"},      {"s", ":"},      {"k", ":"},         {"byp", ".CMBF"},   {"ck", ".CLKF"},
    {"ckmux", ".CLKF"}, {"oemux", ".TRST"}, {"t", ":"},   {"d", ":"},         {"j", ":"},
};

// The set and reset equations a register takes from the connection of its
// pin with the given type.
struct ControlRow {
    const char* ext;
    const char* text;
    int type;
};
// Tried in order by writeRegisterControls, each row is skipped when the register already has a
// symbol with that extension, so a written equation wins over one taken from a connection. Both ap
// and sp yield .SETF, and both ar and sr .RSTF.
const ControlRow controlRows[] = {
    {"ap", ".SETF", 5}, {"sp", ".SETF", 3}, {"ar", ".RSTF", 7}, {"sr", ".RSTF", 6}};

// Connection types given to libFindSymbolConnection: 15 when looking for an output's clock pin, 17
// for its enable pin.
constexpr int connClock = 15;
constexpr int connEnable = 17;
constexpr int maxClockPins = 5;
constexpr int pinLineWidth = 60;

// Shared by every helper below. palWrite sets sec, dev and allPins, sets out inside the file
// callback, and resets all of it before and after, so the helpers only work during one palWrite.
struct PalState {
    FILE* out = nullptr;
    const SectionContext* sec = nullptr;
    const DeviceRecord* dev = nullptr;
    bool allPins = false;  // arch 9: no fixed pins, no control equations
    // palLiteral sets it to the width of the literal it wrote; palTerms reads it after the left
    // side, and the register writers preset it before a right side.
    int indent = 0;        // continuation rows start this many blanks in
    std::vector<int> clocks;  // clock pin candidates
    int enable = -1;          // the output-enable pin
};
PalState pal;

const char* lookup(const NamePair* table, size_t n, const char* key) {
    for (size_t i = 0; i < n; ++i)
        if (std::strcmp(table[i].from, key) == 0) return table[i].to;
    return nullptr;
}

const char* extensionForm(const char* ext) {
    return lookup(extensionForms, std::size(extensionForms), ext);
}

bool isExt(const SymbolEntry& e, const char* ext) { return std::strcmp(e.ext, ext) == 0; }
bool symbolExists(const char* name, const char* ext) { return pal.sec->hasSymbol(name, ext); }

void blanks(int n) { std::fprintf(pal.out, "%*s", n, ""); }

// One signal of an equation; sets the indentation of the rows that follow.
void palLiteral(int column, bool sense) {
    const SymbolEntry& e = pal.sec->entries[size_t(column)];
    FILE* f = pal.out;
    const int nameLen = int(std::strlen(e.name));
    // The kind picks the form: 1, 2, 3 and 9 are plain names, with '/' when sense is false; 5, 8
    // and 10 add their extension's form; 6 and 7 are constants; any other kind writes nothing and
    // leaves indent unchanged.
    switch (symKind(e)) {
    case 1: case 2: case 3: case 9:
        std::fprintf(f, "%s%s ", sense ? "" : "/", e.name);
        pal.indent = nameLen;
        break;
    case 5: case 8: case 10: {
        if (!sense) std::fputs("/", f);
        const char* form = extensionForm(e.ext);
        if (!form) {
            std::fputs(e.name, f);
            if (!pal.allPins) {
                wpMsgPrintf("WARNING: RAR2OZI does not support this macro configuration\n");
                wpMsgPrintf("         extension %s is ignored in output file \n", e.ext);
            }
            pal.indent = nameLen;
        } else {
            // A ':' form is set off by a space and left open so the '= ' from palTerms completes
            // it: name Q, extension d prints 'Q :', giving 'Q := ', indent 2; extension ck prints
            // 'Q.CLKF ', indent 6.
            std::fprintf(f, form[0] == ':' ? "%s %s" : "%s%s ", e.name, form);
            pal.indent = nameLen + int(std::strlen(form));
        }
        break;
    }
    // Kind 6 is GND when true and VCC when negated, kind 7 the reverse; neither changes indent.
    case 6: std::fputs(sense ? "GND " : "VCC ", f); break;
    case 7: std::fputs(sense ? "VCC " : "GND ", f); break;
    default: break;
    }
}

bool liveRow(const FrameRecord& fr, int r) { return (fr.kind(size_t(r)) & ptTermDeleted) == 0; }

// The columns a row's vectors can hold.
int columnLimit(const FrameRecord& fr) {
    // Example: ptbase 3 allows 32 columns, so a section of 20 symbols scans 20 and one of 40 scans
    // 32.
    const int bits = int(16 * (fr.ptbase - 1));
    return std::min(pal.sec->nsym, bits);
}

// The sum of products of one frame; with the left side first its owner
// columns and "= ". A frame without a live row is the constant 0.
void palTerms(const FrameRecord& fr, bool leftSide) {
    FILE* f = pal.out;
    const int cols = columnLimit(fr);
    // With no rows at all a left-side equation vanishes entirely; as a right side the sum is GND.
    if (fr.count() == 0) {
        if (!leftSide) std::fputs("GND ", f);
        return;
    }
    bool listMode = false;
    char sep = '*';
    // The owners are the var columns of row 0. Any owner of kind 1 turns on list mode, and the
    // last owner visited decides whether products are joined by ',' or '*'.
    fr.term(0).forEach(TermVector::var, cols, [&](int c) {
        const bool field = symKind(pal.sec->entries[size_t(c)]) == 1;
        listMode = listMode || field;
        sep = field ? ',' : '*';
        if (leftSide) palLiteral(c, docTargetSense(pal.sec->entries[size_t(c)], *pal.dev));
    });
    if (leftSide) std::fputs("= ", f);
    // Kept now because palLiteral changes pal.indent with every literal; all continuation rows
    // align to this value.
    const int indent = pal.indent;
    int last = -1;
    for (int r = 0; r < fr.count(); ++r)
        if (liveRow(fr, r)) last = r;
    // Every row deleted: the sum is GND and the loop below writes nothing.
    if (last < 0) std::fputs("GND ", f);
    bool firstRow = true;
    for (int r = 0; r <= last; ++r) {
        if (!liveRow(fr, r)) continue;
        const FrameTerm& term = fr.term(size_t(r));
        bool first = true;
        term.forEach(TermVector::dat, cols, [&](int c) {
            // A separator precedes each literal but a row's first; in list mode every row after
            // the first also opens with one, continuing the list.
            if (!first || (listMode && !firstRow)) std::fprintf(f, " %c ", sep);
            first = false;
            palLiteral(c, term.test(TermVector::pol, unsigned(c)));
            return c != tfColFalse;
        });
        firstRow = false;
        // The last live row ends the sum even when deleted rows follow it.
        if (!leftSide && r == last) return;
        std::fputs("\n", f);
        blanks(indent);
        // With a left side the last row still gets its newline and indent before the loop stops.
        if (r == last) break;
        // The operator comes from the kind of the row just written: ptTermPresent gives '+',
        // otherwise ptTermGroupEnd gives ':+:', and neither gives none.
        if (term.kind() & ptTermPresent)
            std::fputs("+ ", f);
        else if (term.kind() & ptTermGroupEnd)
            std::fputs(":+: ", f);
    }
    if (leftSide) std::fputs(listMode ? "\n\n" : "\n", f);
}

// The terms of the symbol of that name and extension; GND when the section
// has none, the missing input being 0.
void termsOf(const char* name, const char* ext) {
    // findSymbol's result goes straight to frameOf; a null frame, as for a name and extension the
    // section lacks, makes the sum GND.
    const int s = pal.sec->findSymbol(name, ext);
    const FrameRecord* fr = pal.sec->frameOf(s);
    if (fr)
        palTerms(*fr, false);
    else
        std::fputs("GND ", pal.out);
}

void writeHeader(const SectionContext& sec) {
    static const char* const labels[6] = {"TITLE", "PATTERN", "REVISION", "DATE", "AUTHOR", "COMPANY"};
    for (int k = 0; k < 6; ++k) std::fprintf(pal.out, "%-16s%s\n", labels[k], jedHeaderText(sec.texts, k).c_str());
}

void writeChip(const SectionContext& sec, const GeneralRecord& g, const std::string& source) {
    FILE* f = pal.out;
    const char* chip = palChipName(sec.part.c_str());
    // An unknown device is written as USER with a warning, which also keeps g.nbregs out of the
    // pin total below.
    if (!chip) {
        chip = "USER";
        wpMsgPrintf("WARNING:  %s is not recognized as a PALASM2 device\n", sec.part.c_str());
        wpMsgPrintf("          Device name will be replaced by USER\n");
    }
    std::fprintf(f, "\nCHIP %s %s\n", pathMakeName("", source, "").c_str(), chip);
    // Arch 9 lists only the names of kind 2 symbols, with no VCC, GND, NC or line breaks.
    if (pal.allPins) {
        for (const SymbolEntry& e : sec.entries)
            if (symKind(e) == 2) std::fprintf(f, "%s ", e.name);
        return;
    }
    int pins = g.npins;
    if (std::strcmp(chip, "USER") != 0) pins += g.nbregs;
    int line = 0;
    for (int p = 1; p <= pins; ++p) {
        if (p == g.vccpin) {
            line += std::fprintf(f, "VCC ");
            continue;
        }
        if (p == g.gndpin) {
            line += std::fprintf(f, "GND ");
            continue;
        }
        // The first kind 2 symbol on pin p names it, with '/' when tfDpol is set; a pin without
        // one is NC.
        const SymbolEntry* pin = nullptr;
        for (const SymbolEntry& e : sec.entries)
            if (symKind(e) == 2 && e.pin == p) {
                pin = &e;
                break;
            }
        if (pin)
            line += std::fprintf(f, "%s%s ", (pin->flags & tfDpol) ? "/" : "", pin->name);
        else
            line += std::fprintf(f, "NC ");
        // line sums fprintf's returned counts: twenty-one 'NC ' entries make 63 characters, over
        // 60, so a newline follows the 21st.
        if (line > pinLineWidth) {
            std::fputs("\n", f);
            line = 0;
        }
    }
}

// The clock candidates and the output-enable pin: inputs of those kinds.
void findControlPins(const SectionContext& sec, const DeviceRecord& d) {
    for (int s = 0; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        if (e.lin < 0 || size_t(e.lin) >= d.inputs.size()) continue;
        const int itype = d.inputs[size_t(e.lin)].itype;
        // Input types 5 and 12 are clock candidates unless the symbol is itself a ck extension;
        // only symbols whose lin indexes an input record are looked at.
        if ((itype == 5 || itype == 12) && !isExt(e, "ck") && int(pal.clocks.size()) < maxClockPins)
            pal.clocks.push_back(s);
    }
    pal.enable = sec.enablePin(d);
}

// The clock, set and reset equations of a register, from its connections.
void writeRegisterControls(const SymbolEntry& out) {
    const DeviceRecord& d = *pal.dev;
    // A register with its own ck equation gets no derived clock; otherwise the first candidate
    // whose pin has a type 15 connection with the output gives 'name.CLKF = pin'.
    if (!symbolExists(out.name, "ck")) {
        for (int c : pal.clocks) {
            const SymbolEntry& pin = pal.sec->entries[size_t(c)];
            if (libFindSymbolConnection(d, &out, pin.pin, connClock) < 0) continue;
            std::fprintf(pal.out, "%s.CLKF = %s\n\n", out.name, pin.name);
            break;
        }
    }
    for (const ControlRow& row : controlRows) {
        if (symbolExists(out.name, row.ext)) continue;
        // The record for the output's own pin and the row's type names an owner cell; the first
        // symbol whose cell has that cid supplies the equation.
        const int rec = libFindSymbolConnection(d, &out, out.pin, row.type);
        if (rec < 0) continue;
        const int owner = d.connections[size_t(rec)].owner;
        for (int s = 0; s < pal.sec->nsym; ++s) {
            const SymbolEntry& e = pal.sec->entries[size_t(s)];
            if (e.lcell < 0 || size_t(e.lcell) >= d.cells.size() || d.cells[size_t(e.lcell)].cid != owner) continue;
            if (const FrameRecord* fr = pal.sec->frameOf(s)) {
                std::fprintf(pal.out, "%s%s = ", out.name, row.text);
                palTerms(*fr, false);
                std::fputs("\n\n", pal.out);
            }
            // The search stops at the first matching symbol even when it has no frame, and that
            // row then writes nothing.
            break;
        }
    }
}

void writeThreeState(const SymbolEntry& out) {
    // TRST needs an output with a cell, a found enable pin, a pin within npins, no written oe
    // equation, and a type 17 connection between the output and the enable pin.
    if (out.lcell < 0 || pal.enable < 0 || out.pin > pal.dev->general.npins || symbolExists(out.name, "oe")) return;
    const SymbolEntry& pin = pal.sec->entries[size_t(pal.enable)];
    if (libFindSymbolConnection(*pal.dev, &out, pin.pin, connEnable) < 0) return;
    // The device's enable pin enables its outputs while it is low: the
    // signal of a pin declared active high is true then when it is not.
    std::fprintf(pal.out, "%s.TRST = %s%s\n\n", out.name, (pin.flags & tfDpol) ? "" : "/", pin.name);
}

// "name := name * /(first) + \n" and the second line of a JK or SR register.
void writeTwoInput(const SymbolEntry& e, const FrameRecord& fr, const char* otherExt, bool negated) {
    FILE* f = pal.out;
    // Register Q with extension k writes 'Q := Q * /(K terms) + ' then, indented, '/Q * (J
    // terms)', the JK next state; extension r writes 'Q := Q * /(R terms) + ' and '(S terms)'. A
    // missing partner reads as GND.
    const int indent = int(std::strlen(e.name)) + 2;
    std::fprintf(f, "%s := %s * /(", e.name, e.name);
    // Set before each right side, because palLiteral changes it and palTerms without a left side
    // indents its continuation rows by it.
    pal.indent = indent;
    palTerms(fr, false);
    std::fputs(") + \n", f);
    blanks(indent);
    std::fprintf(f, negated ? "/%s * (" : "(", e.name);
    pal.indent = indent;
    termsOf(e.name, otherExt);
    std::fputs(")\n\n", f);
}

void writeEquations(const SectionContext& sec) {
    FILE* f = pal.out;
    std::fputs("\n\nEQUATIONS\n\n", f);
    for (int s = 0; s < sec.nsym; ++s) {
        const SymbolEntry& e = sec.entries[size_t(s)];
        const FrameRecord* fr = sec.frameOf(s);
        if (!fr || e.name[0] == '.' || symKind(e) == 1 || symKind(e) == 3) continue;
        // J and S inputs appear only inside their K and R partners' equations.
        if (isExt(e, "j") || isExt(e, "s")) continue;
        if (isExt(e, "t")) {
            const int indent = int(std::strlen(e.name)) + 2;
            // A T register toggles: 'Q := Q :+:' and the parenthesised terms on the next line,
            // indented by the name length plus 2.
            std::fprintf(f, "%s := %s :+:\n", e.name, e.name);
            blanks(indent);
            std::fputs("(", f);
            pal.indent = indent;
            palTerms(*fr, false);
            std::fputs(")\n", f);
        } else if (isExt(e, "k")) {
            writeTwoInput(e, *fr, "j", true);
        } else if (isExt(e, "r")) {
            writeTwoInput(e, *fr, "s", false);
        } else {
            palTerms(*fr, true);
        }
        // Arch 9 gets no control equations; otherwise registers accepted by isRegisterInput get
        // clock, set and reset, and every written symbol is checked for TRST.
        if (pal.allPins) continue;
        if (isRegisterInput(e.ext)) writeRegisterControls(e);
        writeThreeState(e);
    }
}

}  // namespace

void palReset() { pal = PalState{}; }

const char* palChipName(const char* device) { return lookup(chipNames, std::size(chipNames), device); }

void palWrite(const WriterView& v) {
    // Reset first so nothing of an earlier section remains, and again at the end so no pointer
    // into v outlives the call.
    palReset();
    const SectionContext& sec = v.sec;
    const DeviceRecord& d = v.device();
    pal.sec = &sec;
    pal.dev = &d;
    pal.allPins = d.general.arch == 9;
    outWriteFile(v.besideSource(".pds"), [&](FILE* f) {
        pal.out = f;
        writeHeader(sec);
        writeChip(sec, d.general, v.source);
        // Clock and enable pins serve only the control equations, which arch 9 does not write.
        if (!pal.allPins) findControlPins(sec, d);
        writeEquations(sec);
    });
    palReset();
}
