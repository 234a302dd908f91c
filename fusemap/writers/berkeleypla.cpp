// The Berkeley PLA writer. Every live row of every written frame becomes one
// line: nothing is merged or translated. Its columns are the symbols that
// the rows use as literals (inputs) and as owners (outputs), in ordinal
// order; a pin is an input column as soon as any row is written.
#include "berkeleypla.h"

#include <cstdio>
#include <new>

#include "errors.h"
#include "road/jedec.h"
#include "road/messages.h"
#include "road/outfile.h"

namespace {

// Per symbol ordinal, bits mark an input column, an output column or both; the three counts feed
// the .i, .o and .p lines.
struct BerkeleyState {
    std::vector<uint8_t> usage;  // per symbol: plaUseInput, plaUseOutput
    int inputs = 0, outputs = 0, rows = 0;
};
BerkeleyState pla;

// Visits symbols in ordinal order, then each non-deleted row of a taking-part symbol's frame.
// buildUsage counts with it and writeRows writes with it, so .p matches the rows written.
template <class Fn>
void forEachLiveRow(const SectionContext& sec, Fn fn) {
    for (int s = 0; s < sec.nsym; ++s) {
        const FrameRecord* f = sec.frameOf(s);
        if (!f || !plaTakesPart(sec.entries[size_t(s)])) continue;
        for (int r = 0; r < f->count(); ++r)
            if (plaLiveRow(*f, r)) fn(*f, r);
    }
}

void buildUsage(const SectionContext& sec) {
    try {
        pla.usage.assign(size_t(sec.nsym), 0);
    } catch (const std::bad_alloc&) {
        errFatal(vcmsg::outOfMemory, "");
    }
    for (int s = 0; s < sec.nsym; ++s)
        if (const FrameRecord* f = sec.frameOf(s); f && plaTakesPart(sec.entries[size_t(s)]))
            plaMarkColumns(sec, *f, pla.usage);
    forEachLiveRow(sec, [&](const FrameRecord&, int) { ++pla.rows; });
    // A symbol marked both ways is counted once as an input and once as an output.
    for (uint8_t u : pla.usage) {
        if (u & plaUseInput) ++pla.inputs;
        if (u & plaUseOutput) ++pla.outputs;
    }
}

// "# Inputs  " or "# Outputs " and the names, four to a comment line.
void writeNames(FILE* f, const SectionContext& sec, const DeviceRecord& d, uint8_t bit) {
    // Six input names give "# Inputs  " with four names, then a line "#         " with the other
    // two. With no names, only the newline is written.
    int n = 0;
    for (int s = 0; s < sec.nsym; ++s) {
        if (!(pla.usage[size_t(s)] & bit)) continue;
        if (n == 0)
            std::fputs(bit == plaUseInput ? "# Inputs  " : "# Outputs ", f);
        else if (n % 4 == 0)
            std::fputs("\n#         ", f);
        ++n;
        std::fputs(plaColumnName(sec, d, s, bit).c_str(), f);
    }
    std::fputs("\n", f);
}

void writeRows(FILE* out, const SectionContext& sec) {
    forEachLiveRow(sec, [&](const FrameRecord& f, int r) {
        std::fputs((plaRowText(sec, f, r, pla.usage) + "\n").c_str(), out);
    });
}

void writeFile(FILE* f, const WriterView& v) {
    const SectionContext& sec = v.sec;
    const LibraryContext& lib = v.lib;
    const DeviceRecord& d = lib.device;
    std::fputs("# Berkeley PLA format generated using\n#\n", f);
    std::fprintf(f, "# %-16s%s  Library %s-%d-%d\n", "Device", sec.part.c_str(), lib.header.rev.c_str(),
                 int(lib.header.revnum), int(d.general.devrev));
    std::fprintf(f, "# %-16s%s", "Created", jedCreatedText(v.started).c_str());
    for (int k = 0; k < jedLabels; ++k)
        std::fprintf(f, "# %-16s%s\n", jedLabelNames[k], jedHeaderText(sec.texts, k).c_str());
    std::fputs("#\n", f);
    writeNames(f, sec, d, plaUseInput);
    writeNames(f, sec, d, plaUseOutput);
    // These counts are filled by buildUsage, which plaWriteBerkeley runs just before this inside
    // the same file callback.
    std::fprintf(f, ".i %d\n.o %d\n.p %d\n", pla.inputs, pla.outputs, pla.rows);
    writeRows(f, sec);
    std::fputs(".end\n", f);
}

}  // namespace

// Names starting with '.' and symbols of kinds 1, 3 and 11 get no columns and no rows.
bool plaTakesPart(const SymbolEntry& e) {
    const int t = symKind(e);
    return e.name[0] != '.' && t != 1 && t != 3 && t != 11;
}

bool plaLiveRow(const FrameRecord& f, int row) { return (f.kind(size_t(row)) & ptTermDeleted) == 0; }

// Literal symbols of kinds 5, 6, 7, 9, 10, 12 and 13 become inputs, and var symbols of kinds 2, 5,
// 8, 9 and 10 become outputs. Bits are OR-ed, so marks from earlier frames stay. Kind-2 symbols
// become inputs through the last loop whether or not any row uses them.
void plaMarkColumns(const SectionContext& sec, const FrameRecord& f, std::vector<uint8_t>& usage) {
    auto kind = [&](int c) { return symKind(sec.entries[size_t(c)]); };
    bool live = false;
    for (int r = 0; r < f.count(); ++r) {
        if (!plaLiveRow(f, r)) continue;
        live = true;
        const FrameTerm& term = f.term(size_t(r));
        term.forEach(TermVector::dat, sec.nsym, [&](int c) {
            if (anyOf(kind(c), {5, 6, 7, 9, 10, 12, 13})) usage[size_t(c)] |= plaUseInput;
        });
        term.forEach(TermVector::var, sec.nsym, [&](int c) {
            if (anyOf(kind(c), {2, 5, 8, 9, 10})) usage[size_t(c)] |= plaUseOutput;
        });
    }
    // A frame with a live row makes every pin an input column.
    if (live)
        for (int c = 0; c < sec.nsym; ++c)
            if (kind(c) == 2) usage[size_t(c)] |= plaUseInput;
}

std::string plaColumnName(const SectionContext& sec, const DeviceRecord& d, int column, uint8_t bit) {
    const SymbolEntry& e = sec.entries[size_t(column)];
    // Input columns up to tfColTrue are named by their ordinal.
    if (bit == plaUseInput && column <= tfColTrue) return std::to_string(column) + " ";
    bool inverted = false;
    if (bit == plaUseInput) {
        inverted = (e.flags & tfDpol) != 0;
    } else if (e.lcell >= 0 && size_t(e.lcell) < d.cells.size()) {
        const int pol = d.cells[size_t(e.lcell)].pol;
        // An output gets '!' from its cell's pol 1, 5 or 6, and an input from its tfDpol flag; an
        // output with no cell gets none.
        inverted = pol == 1 || pol == 5 || pol == 6;
    }
    std::string name = inverted ? "!" : "";
    name += e.name;
    if (e.ext[0]) name += std::string(".") + e.ext;
    return name + " ";
}

// Input columns a, b and c with a term holding a (pol set) and c (pol clear) give "1-0". A space
// follows, then '1' for each output column in the var vector and '~' for the rest.
std::string plaRowText(const SectionContext& sec, const FrameRecord& f, int row, const std::vector<uint8_t>& usage) {
    const FrameTerm& term = f.term(size_t(row));
    auto has = [&](TermVector v, int c) { return term.test(v, unsigned(c)); };
    std::string line;
    for (int c = 0; c < sec.nsym; ++c)
        if (usage[size_t(c)] & plaUseInput)
            line += !has(TermVector::dat, c) ? '-' : has(TermVector::pol, c) ? '1' : '0';
    line += ' ';
    for (int c = 0; c < sec.nsym; ++c)
        if (usage[size_t(c)] & plaUseOutput) line += has(TermVector::var, c) ? '1' : '~';
    return line;
}

void plaReset() { pla = BerkeleyState{}; }

// Resets before writing so the counts start at zero, and after so no usage carries into the next
// call.
void plaWriteBerkeley(const WriterView& v) {
    plaReset();
    outWriteFile(v.besideSource(".pla"), [&](FILE* f) {
        buildUsage(v.sec);
        writeFile(f, v);
    });
    plaReset();
}
