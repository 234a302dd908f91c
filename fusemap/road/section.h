// What pass C holds while it works on one section of VC<id>: the header and
// its texts, the symbol entries with the term frame bound to each, the frame
// records, the device family, the options of the call and the OR-term table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "frameterm.h"
#include "library.h"
#include "passfile.h"
#include "termframe.h"

// One term frame as read from VC<id>: the header, then `cnt` terms, each
// three vectors (`var`, `dat`, `pol`) of `ptbase` 16-bit words in the file,
// word 0 of each a control word; held sparse (frameterm.h). While the frame
// is in an OR-term chain, `owner` is its symbol's index, `next` the
// following frame and `header.cell` the cid.
struct FrameRecord {
    FrameHeader header;
    std::vector<FrameTerm> terms;  // the terms read; merging leaves `header.cnt` of them in use
    size_t ptbase = 1;             // W: words of one vector in the file
    size_t termWords = 3;          // 3W
    size_t fileSize = tfFrameHeaderSize;
    int owner = -1;
    FrameRecord* next = nullptr;

    int count() const { return header.cnt; }
    FrameTerm& term(size_t t) { return terms[t]; }
    const FrameTerm& term(size_t t) const { return terms[t]; }
    // The kind bits of a term (word 0 of its `dat`).
    uint16_t kind(size_t t) const { return terms[t].kind(); }
    // The `count()` terms in use as the file holds them, `termWords` each.
    std::vector<uint16_t> words() const;
};

// The kind of a symbol: the low four bits of its type.
inline int symKind(const SymbolEntry& e) { return e.type & 0x0f; }
inline bool anyOf(int v, std::initializer_list<int> values) {
    for (int x : values)
        if (v == x) return true;
    return false;
}
// An extension of a register's input whose clock, set and reset the
// writers look for: d, r, k, t or l.
bool isRegisterInput(const char* ext);

// Term kinds in word 0 of a term's `dat` vector.
constexpr uint16_t ptTermPresent = 0x1;   // another term follows
constexpr uint16_t ptTermGroupEnd = 0x2;  // the next term starts the second group
constexpr uint16_t ptTermDeleted = 0x4;   // never counted, compared or programmed

// One entry of the OR-term table per cell id: the chain of frames of every
// symbol whose product-term cell has that cid.
struct OrTermEntry {
    uint32_t count = 0;            // terms of the whole chain
    FrameRecord* first = nullptr;  // first frame, or none
    int symbol = -1;               // index of the first frame's symbol, -1 none
};

// Output flags of the option letters and the FORMAT letters.
namespace opt {
constexpr uint16_t absFile = 0x0001;   // a, s
constexpr uint16_t pla = 0x0002;       // b
constexpr uint16_t palasm = 0x0004;    // c
constexpr uint16_t fusePlot = 0x0008;  // f
constexpr uint16_t security = 0x0010;  // g
constexpr uint16_t hex = 0x0020;       // h
constexpr uint16_t hl = 0x0040;        // i
constexpr uint16_t jedec = 0x0080;     // j
constexpr uint16_t listing = 0x0100;   // l (and q)
constexpr uint16_t names = 0x0200;     // n
constexpr uint16_t pdif = 0x0400;      // p
constexpr uint16_t noMerge = 0x0800;   // r
constexpr uint16_t doc = 0x1000;       // x
constexpr uint16_t dFlag = 0x2000;     // d, read by the fuse map
}  // namespace opt

struct PassCOptions {
    uint16_t flags = 0;
    bool quickForm = false;     // q
    bool edifOut = false;       // t
    bool xnfOut = false;        // z then x
    bool fitterPlaOut = false;  // z then q
    bool kS = false;            // k then s: read by nothing
    bool has(uint16_t f) const { return (flags & f) != 0; }
};

// Routing table chosen by the device name.
enum class RouteTable { none, ep312, ep324, v2500b };

// Device families of pass C, by the section's device name.
struct DeviceFamily {
    bool f7024 = false, xl78c800 = false, ep3xx = false, ep1800 = false, max5 = false, v5000 = false,
         v2500b = false, p22v10s = false;
    RouteTable route = RouteTable::none;
    int routeEntries = 0;  // 12 or 24
    bool lcc = false;      // the lcc pin table renumbers the entries
};

struct SectionContext {
    FILE* vc = nullptr;
    std::string vcName;
    PassFileHeader header;
    uint8_t libent[libEntrySize] = {};  // the directory entry as the header carries it
    std::string texts;                  // HeaderTexts, `textlen` bytes
    int nsym = 0;
    std::string part, design, fmt;      // design cut at its first white space

    std::vector<SymbolEntry> entries;   // frame column i is entry i
    std::vector<FrameRecord*> bound;    // beside each entry: its bound frame or none
    std::vector<std::unique_ptr<FrameRecord>> frames;  // every frame of the section
    int marker = 0;                     // 0 end of section, -1 end of file

    std::vector<int> pinMap;            // pin or node 0..N: a symbol index or -1
    std::vector<OrTermEntry> orTable;   // `ncell` entries

    DeviceFamily family;
    bool isProm = false;
    bool limitExceeded = false;
    bool fuseMapBuilt = false;
    int maxExpanders = 0;

    // Noted for the writers (step 8 of the section).
    int fpga = 0;
    std::string fitter, proc;

    // Merge statistics for the documentation file.
    int mergedTerms = 0;
    uint32_t lastChainCount = 0;

    // The entries a column of the section can name.
    int symbolCount() const { return std::min<int>(nsym, int(entries.size())); }
    FrameRecord* frameOf(int symbol) const {
        return symbol >= 0 && size_t(symbol) < bound.size() ? bound[size_t(symbol)] : nullptr;
    }
    // The first entry with the name and the extension; -1 none.
    int findSymbol(const char* name, const char* ext) const;
    bool hasSymbol(const char* name, const char* ext) const { return findSymbol(name, ext) >= 0; }
    // The pin the outputs' enables are searched against: the last entry
    // with an input record of itype 9 or 13 that is no enable itself (.oe);
    // -1 none.
    int enablePin(const DeviceRecord& device) const;
    // The N of the pin map: pins and every kind of node of the device.
    static int pinLimit(const GeneralRecord& g) { return g.npins + g.nbregs + g.nbcas + g.nbcoms + g.nbins; }
};

// The state of one call, reset by passReset.
extern PassCOptions vcOptions;
extern SectionContext vcSection;
extern LibraryContext vcLibrary;

// Slot 8 is "1" (set by the caller, or by a device of arch 8 or 9).
bool vcModeOne();
