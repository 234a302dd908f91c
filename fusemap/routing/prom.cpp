// The PROM word map: every output is a bit of the word at each address,
// set at the addresses that one of its product terms selects. An output
// whose two polarity flags differ is inverted: its bit starts at 1 and its
// terms clear it. The map feeds the ASCII-hex download and op 21 of the
// fuse plot.
#include "prom.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "errors.h"
#include "road/messages.h"
#include "road/outfile.h"

namespace {

struct PromState {
    std::vector<uint16_t> words;  // `npts` words
    int width = 0;                // output bits of a word
    int addressBits = 0;          // `ipins`
    bool built = false;
};
PromState prom;

constexpr uint8_t flagLpol = 0x20;
constexpr int hexRowWords = 16;
constexpr int plotRowWords = 4;


const CellRecord* cellOf(const DeviceRecord& d, int index) {
    return index >= 0 && size_t(index) < d.cells.size() ? &d.cells[size_t(index)] : nullptr;
}

// The word bit of an output: the low four bits of its cell's output fuse.
int outputBit(const DeviceRecord& d, const SymbolEntry& s) {
    const CellRecord* c = cellOf(d, s.lcell);
    return c ? int(c->ofuse & 15) : 0;
}

bool isOutput(const DeviceRecord& d, const SymbolEntry& s) {
    return cellOf(d, s.lcell) && cellOf(d, s.lptcell);
}

// A word as the hex file writes it for the width: one digit of its low four
// bits unless the width is 8, 12 or 16.
std::string hexWord(uint16_t word, int width, uint16_t* written) {
    char text[8];
    switch (width) {
    case 8: *written = word & 255; std::snprintf(text, sizeof text, "%02X ", *written); break;
    case 12: *written = word & 4095; std::snprintf(text, sizeof text, "%03X ", *written); break;
    case 16: *written = word; std::snprintf(text, sizeof text, "%04X ", *written); break;
    default: *written = word & 15; std::snprintf(text, sizeof text, "%X ", *written); break;
    }
    return text;
}

}  // namespace

void promReset() { prom = PromState{}; }
std::span<const uint16_t> promWords() { return prom.words; }

void promBuild(SectionContext& sec, LibraryContext& lib) {
    const DeviceRecord& d = lib.device;
    prom = PromState{};
    prom.width = d.general.opins % 17;
    prom.addressBits = d.general.ipins;
    uint16_t inverted = 0;
    const int nsym = sec.symbolCount();
    for (int i = 2; i < nsym; ++i) {
        const SymbolEntry& s = sec.entries[size_t(i)];
        if (isOutput(d, s) && bool(s.flags & tfDpol) != bool(s.flags & flagLpol))
            inverted = uint16_t(inverted | 1u << outputBit(d, s));
    }
    try {
        prom.words.assign(d.general.npts, inverted);
    } catch (const std::bad_alloc&) {
        errFatal(vcmsg::outOfMemory, "creating rom bit map");
    }
    for (const OrTermEntry& e : sec.orTable) {
        if (e.symbol < 0 || e.symbol >= nsym || sec.entries[size_t(e.symbol)].lptcell < 0 || e.count == 0) continue;
        for (FrameRecord* f = e.first; f; f = f->next)
            for (int t = 0; t < f->count(); ++t)
                if (!(f->kind(size_t(t)) & ptTermDeleted))
                    promTerm(lib, sec, f->term(size_t(t)), inverted);
    }
    prom.built = true;
}

void promTerm(LibraryContext& lib, SectionContext& sec, FrameTerm& term, uint16_t inverted) {
    const DeviceRecord& d = lib.device;
    if (term.test(TermVector::dat, tfColFalse)) return;  // never true
    const int nsym = sec.symbolCount();
    // The address bits the term fixes, and the values it asks of them.
    uint32_t fixed = 0, value = 0;
    bool never = false;
    if (!term.test(TermVector::dat, tfColTrue)) {
        term.forEach(TermVector::dat, nsym, [&](int i) {
            if (i < 2) return true;
            const SymbolEntry& s = sec.entries[size_t(i)];
            const int b = s.lin >= 0 && size_t(s.lin) < d.inputs.size() ? d.inputs[size_t(s.lin)].tcol & 15 : -1;
            if (b < 0 || b >= prom.addressBits) {
                vcReportSymbol(1021, s);
                return true;
            }
            const bool want = term.test(TermVector::pol, unsigned(i)) != bool(s.flags & tfDpol);
            term.set(TermVector::pol, unsigned(i), want);
            // a bit asked for with both values: the term is never true
            if ((fixed >> b & 1) && bool(value >> b & 1) != want) {
                never = true;
                return false;
            }
            fixed |= 1u << b;
            if (want) value |= 1u << b;
            return true;
        });
    }
    if (never) return;
    uint16_t outputs = 0;
    term.forEach(TermVector::var, nsym, [&](int i) {
        if (i < 2) return;
        const SymbolEntry& s = sec.entries[size_t(i)];
        if (!isOutput(d, s)) {
            vcReportSymbol(1022, s);
            return;
        }
        const int j = outputBit(d, s);
        if (j < prom.width) outputs = uint16_t(outputs | 1u << j);
    });
    // Every address whose fixed bits have the values asked, below `npts`
    // and within the address bits.
    const uint64_t span = prom.addressBits >= 32 ? uint64_t(1) << 32 : uint64_t(1) << prom.addressBits;
    const uint64_t last = std::min<uint64_t>(span, prom.words.size());
    for (uint64_t a = 0; a < last; ++a) {
        if ((uint32_t(a) & fixed) != value) continue;
        uint16_t& w = prom.words[size_t(a)];
        w = uint16_t((w | (outputs & ~inverted)) & ~(outputs & inverted));
    }
}

void promWriteHex(const WriterView& v) {
    if (!prom.built || v.device().general.arch != 4) {
        errReport(1024, "");
        return;
    }
    const std::string name = v.downloadName(".hex");
    outWriteFile(name, [&name](FILE* f) {
        std::fprintf(f, "%c\n", 2);
        if (std::fflush(f) != 0) errFatal(vcmsg::diskWrite, name.c_str());
        uint16_t sum = 0;
        for (size_t first = 0; first < prom.words.size(); first += hexRowWords) {
            std::fprintf(f, "$A%04X,", unsigned(first));
            const size_t end = std::min(prom.words.size(), first + hexRowWords);
            for (size_t a = first; a < end; ++a) {
                uint16_t written = 0;
                std::fputs(hexWord(prom.words[a], prom.width, &written).c_str(), f);
                sum = uint16_t(sum + written);
            }
            std::fputs("\n", f);
        }
        std::fprintf(f, "%c\n", 3);
        std::fprintf(f, "$S%04X,%40s", unsigned(sum), "");
    });
}

void promPrintWords(FILE* stream) {
    if (!prom.built) {
        errReport(1023, "");
        return;
    }
    for (size_t first = 0; first + plotRowWords <= prom.words.size(); first += plotRowWords) {
        std::fprintf(stream, "%04x  ", unsigned(first));
        for (size_t a = first; a < first + plotRowWords; ++a) {
            for (int b = prom.width - 1; b >= 0; --b) std::fputc(prom.words[a] >> b & 1 ? '1' : '0', stream);
            std::fputs("  ", stream);
        }
        std::fputs("\n", stream);
    }
}
