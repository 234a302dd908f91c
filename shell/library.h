// The device library file vorn.dl: its records, the layout of every field,
// and the reader every pass carries (open, header check, directory search,
// record load), with the per-pass messages, pass A's device per design block
// and its lookups, and the connection searches of pass C and the simulator.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

constexpr uint16_t libMagic = 54321;
constexpr int libHeaderSize = 199;
constexpr int libEntrySize = 26;
constexpr int libMaxEntries = 1000;   // a search reads no further
constexpr int libSegmentCount = 13;
constexpr int libSegmentSize = 20;
constexpr int libReadPiece = 32768;   // a record is read in pieces of at most this size
constexpr int libPartSize = 17;       // `part` of a directory entry, with its terminator

// Segment numbers of the tables a device record locates (0 to 2 are not read).
enum LibSegment {
    segGeneral = 3, segExtension, segFitterExt, segInput, segCell, segFormatOp, segFuseRange,
    segConnection, segFitterArg, segVariant
};

struct LibraryHeader {
    uint16_t magic = 0;
    uint16_t revnum = 0;   // printed by pass C after `rev`
    std::string lib;
    std::string rev;
};

struct LibraryDirEntry {
    std::string part;
    uint8_t flags = 0;     // bit 0: a loadable device
    uint32_t size = 0;
    uint32_t offset = 0;
};

struct DeviceSegment {
    uint8_t ord = 0;
    uint8_t seg = 0;
    uint16_t max = 0;
    uint16_t cnt = 0;
    uint16_t rsize = 0;
    uint32_t roff = 0;
};

struct GeneralRecord {
    uint16_t devrev = 0;
    uint8_t gndpin = 0, vccpin = 0, npins = 0, ipins = 0, opins = 0, ncpins = 0;
    uint16_t nbregs = 0;
    uint8_t nbcas = 0, nbcoms = 0, nbins = 0, arch = 0, fpga = 0, jval = 0, sec = 0;
    uint32_t nfuses = 0;
    uint16_t nffs = 0;
    uint8_t noffs = 0, fballow = 0;
    uint16_t npts = 0, icols = 0, orows = 0, ocols = 0, mempts = 0, ncell = 0, nicell = 0;
    uint8_t dlfmt = 0;
    uint16_t ndflts = 0;
    uint8_t typcoe = 0, outinv = 0, intpol = 0, pwrup = 0;
    uint8_t seqext1 = 0, seqext2 = 0, seqnext = 0, seqkind1 = 0, seqkind2 = 0, seqregs = 0;
    uint8_t uesbits = 0;
    uint32_t uesfuse = 0;
    uint8_t plpol = 0;
    std::string fitter, proc, plafmt, alias;
};

struct ExtensionRecord {
    std::string name;
    uint8_t code = 0;
};

struct FitterExtRecord {
    std::string from, to;
};

struct InputRecord {
    uint16_t idi = 0, pin = 0;
    uint8_t ctype = 0, itype = 0;
    uint8_t selkey = 0;    // pass B's third search key
    uint8_t tcol = 0, ccol = 0;
    uint8_t pol = 0;
    uint8_t cfgval = 0, cfgcnt = 0;
    uint32_t cfgfuse = 0;
};

struct CellRecord {
    uint16_t cid = 0, pin = 0;
    uint8_t type = 0, pol = 0, fbcp = 0;
    uint16_t cfgval = 0;
    uint8_t cfgval2 = 0;
    uint32_t ajnum = 0, ofuse = 0, cfgfuse2 = 0, cbfuse = 0;
    uint8_t width = 0, jwidth = 0, orcols = 0, cfgcnt2 = 0, cbcnt = 0;
    uint16_t ptmax = 0;
    uint8_t xorterms = 0, dkind = 0, derive = 0, ckind = 0, prim = 0, link = 0;
};

struct FormatOp {
    std::string name;
    uint8_t type = 0, id = 0;
    uint32_t op1 = 0, op2 = 0, op3 = 0, op4 = 0;
};

struct FuseRange {
    uint32_t first = 0, last = 0;
    uint8_t value = 0;
};

struct ConnectionRecord {
    uint16_t owner = 0, pin = 0;
    uint8_t aux = 0;
    uint16_t type = 0, group = 0;
    uint8_t role = 0, kind = 0;
    uint8_t key = 0;       // pass B's search key
    uint8_t cbval = 0;     // value of the connection bits (pass C)
};

struct FitterArgRecord {
    uint8_t kind = 0;
    std::string text;
};

struct VariantRecord {
    std::string name;
    uint8_t kind = 0, prio = 0;
};

// One field of a record: its name (the name in device descriptions and
// dumps), its place and width in bytes (a text's width counts its
// terminator), the member it fills, whether it holds an extension code, and
// which parts of the system read it.
template <class R>
struct LibField {
    using Member = std::variant<uint8_t R::*, uint16_t R::*, uint32_t R::*, std::string R::*>;
    const char* name;
    uint16_t offset;
    uint16_t width;
    Member member;
    bool code;
    const char* users;

    bool isText() const { return std::holds_alternative<std::string R::*>(member); }
    uint32_t maxValue() const { return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1; }
};

// The layout of one record type: its table name and its entry size.
template <class R>
struct LibLayout {
    const char* table;
    uint16_t size;
    std::span<const LibField<R>> fields;

    const LibField<R>* find(std::string_view name) const {
        for (const auto& f : fields)
            if (name == f.name) return &f;
        return nullptr;
    }
};

extern const LibLayout<LibraryHeader> libHeaderLayout;
extern const LibLayout<LibraryDirEntry> libEntryLayout;
extern const LibLayout<DeviceSegment> libSegmentLayout;
extern const LibLayout<GeneralRecord> libGeneralLayout;
extern const LibLayout<ExtensionRecord> libExtensionLayout;
extern const LibLayout<FitterExtRecord> libFitterExtLayout;
extern const LibLayout<InputRecord> libInputLayout;
extern const LibLayout<CellRecord> libCellLayout;
extern const LibLayout<FormatOp> libFormatOpLayout;
extern const LibLayout<FuseRange> libFuseRangeLayout;
extern const LibLayout<ConnectionRecord> libConnectionLayout;
extern const LibLayout<FitterArgRecord> libFitterArgLayout;
extern const LibLayout<VariantRecord> libVariantLayout;

// Little-endian numbers at any byte position.
inline uint32_t libGet(const uint8_t* p, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
inline void libPut(uint8_t* p, int width, uint32_t v) {
    for (int i = 0; i < width; ++i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

template <class R>
uint32_t libFieldValue(const LibField<R>& f, const R& r) {
    if (auto m = std::get_if<uint8_t R::*>(&f.member)) return r.*(*m);
    if (auto m = std::get_if<uint16_t R::*>(&f.member)) return r.*(*m);
    if (auto m = std::get_if<uint32_t R::*>(&f.member)) return r.*(*m);
    return 0;
}
template <class R>
void libSetFieldValue(const LibField<R>& f, R& r, uint32_t v) {
    if (auto m = std::get_if<uint8_t R::*>(&f.member)) r.*(*m) = static_cast<uint8_t>(v);
    if (auto m = std::get_if<uint16_t R::*>(&f.member)) r.*(*m) = static_cast<uint16_t>(v);
    if (auto m = std::get_if<uint32_t R::*>(&f.member)) r.*(*m) = v;
}

// Fills a record from the bytes of one entry (the layout's size of them). A
// text ends at its first zero byte or at the end of its field.
template <class R>
void libDecode(const LibLayout<R>& layout, const uint8_t* p, R& r) {
    for (const auto& f : layout.fields) {
        const uint8_t* q = p + f.offset;
        if (auto m = std::get_if<std::string R::*>(&f.member)) {
            size_t n = 0;
            while (n < f.width && q[n]) ++n;
            r.*(*m) = std::string(reinterpret_cast<const char*>(q), n);
        } else {
            libSetFieldValue(f, r, libGet(q, f.width));
        }
    }
}

// Writes a record into one zeroed entry. A text longer than its field allows
// is cut so that its terminator still fits (the builder rejects such texts).
template <class R>
void libEncode(const LibLayout<R>& layout, const R& r, uint8_t* p) {
    for (const auto& f : layout.fields) {
        uint8_t* q = p + f.offset;
        if (auto m = std::get_if<std::string R::*>(&f.member)) {
            const std::string& s = r.*(*m);
            for (size_t i = 0; i < s.size() && i + 1 < f.width; ++i) q[i] = static_cast<uint8_t>(s[i]);
        } else {
            libPut(q, f.width, libFieldValue(f, r));
        }
    }
}

// A loaded device: its segment descriptors and every table it locates.
struct DeviceRecord {
    std::array<DeviceSegment, libSegmentCount> segments{};
    GeneralRecord general;
    std::vector<ExtensionRecord> extensions;
    std::vector<FitterExtRecord> fitterExts;
    std::vector<InputRecord> inputs;
    std::vector<CellRecord> cells;
    std::vector<FormatOp> formatOps;
    std::vector<FuseRange> fuseRanges;
    std::vector<ConnectionRecord> connections;
    std::vector<FitterArgRecord> fitterArgs;
    std::vector<VariantRecord> variants;

    // First index, or -1 when there is none.
    int findCell(int pin, int type) const;
    int findCellOfCid(int cid, int type) const;
    int findInput(int pin, int ctype) const;
    const ExtensionRecord* findExtension(int code) const;  // null when none
    int extensionCode(std::string_view name) const;        // -1 when none
};

// Calls f(segment, layout, table) for every table of a device record.
template <class Dev, class Fn>
void libForEachTable(Dev& d, Fn&& f) {
    f(segExtension, libExtensionLayout, d.extensions);
    f(segFitterExt, libFitterExtLayout, d.fitterExts);
    f(segInput, libInputLayout, d.inputs);
    f(segCell, libCellLayout, d.cells);
    f(segFormatOp, libFormatOpLayout, d.formatOps);
    f(segFuseRange, libFuseRangeLayout, d.fuseRanges);
    f(segConnection, libConnectionLayout, d.connections);
    f(segFitterArg, libFitterArgLayout, d.fitterArgs);
    f(segVariant, libVariantLayout, d.variants);
}

// Decodes a whole device record. False when it is inconsistent: shorter than
// its descriptors, without its general record, or with a table that does not
// lie inside it.
bool libDecodeDevice(std::span<const uint8_t> bytes, DeviceRecord& device);
// The general record's extent in our libraries (its last field, `alias`,
// being a text of 20 bytes).
constexpr int libGeneralSize = 152;
// The fixed entry size of a segment's table (0 for segments 0 to 2).
int libEntrySizeOf(int segment);

LibraryDirEntry libDecodeEntry(const uint8_t bytes[libEntrySize]);
void libEncodeEntry(const LibraryDirEntry& entry, uint8_t bytes[libEntrySize]);

// The reader's state for one device.
struct LibraryContext {
    FILE* stream = nullptr;   // the open library, or none
    bool hasHeader = false;
    LibraryHeader header;
    bool hasEntry = false;
    LibraryDirEntry entry;    // the entry found (in pass C the copy of its input file)
    bool loaded = false;
    DeviceRecord device;
    int pieces = 0;           // reads the last record load took

    LibraryContext() = default;
    LibraryContext(const LibraryContext&) = delete;
    LibraryContext& operator=(const LibraryContext&) = delete;
};

// The interface number this reader answers to: 2 in pass B, whose twin of
// the reader expects it, 1 in every other pass.
int libReaderInterface();

// 0 success; 1 cannot open; 2 header not read; 3 bad magic; 4 wrong interface
// number; 5 not a regular file (refused without waiting on a FIFO). On 2
// and 3 the stream is closed again.
int libOpen(int interfaceNumber, const char* path, LibraryContext& ctx);
int libReadHeader(LibraryContext& ctx);                  // 1 read, 0 not
int libFindDevice(const char* name, LibraryContext& ctx);  // 1 found, 0 not
std::string libPartAlias(const char* name, LibraryContext& ctx);  // the library's name of a part given by its usual name, or empty
int libReadDevice(LibraryContext& ctx);                  // 1 loaded, 0 not
// The first device of the library with a variant record naming the device
// `variant` (the part whose mode it is): its entry and record loaded into
// ctx, that record's kind in kind. 1 found, 0 not.
int libFindVariantOwner(const char* variant, LibraryContext& ctx, int& kind);
void libClose(LibraryContext& ctx);
void libClear(LibraryContext& ctx);  // forgets header, entry and record
// Pass C: the directory entry copied from its input file becomes the found entry.
void libSetEntry(LibraryContext& ctx, const uint8_t bytes[libEntrySize]);

// A libOpen result other than 0 ends the pass with its message.
void libCheckOpen(int result, const char* path);
// The whole load of one pass, every failure fatal with the pass's message:
// open (argument slot 2), search (not in pass C, which sets its entry first;
// a null name there means the entry's part), record load, pass B's revision
// check, the device-independent mode for architectures 8 and 9, close.
void libOpenDevice(LibraryContext& ctx, const char* name);

// Pass A's device per design block.
void libReset();                         // per call: no device, no contexts
void libSetDeviceName();                 // from slot 4, "unknown" for "&"
const char* libDeviceName();
// The DEVICE header item: with slot 4 "&" its text, lower-cased in place and
// cut at its first blank, becomes the device name; then libLoadDevice.
LibraryContext* libDeviceItem(char* text);
// Loads the current device unless the current block has it; blocks naming
// the same device share one context. Returns the context.
LibraryContext* libLoadDevice();
LibraryContext* libLastContext();        // the context loaded last, or none

// Pass A's lookups in the device loaded last, and the same in a given context.
const char* libFindExtension(int code);  // the extension text, or none
int libExtensionCode(char* name);        // lower-cases name in place; 0 none, -1 unknown
int libFindCell(int pin, int type);      // index; 0 none in mode 1, else -1
bool libHasRegisterType(int kind);
const char* libFindExtensionIn(const LibraryContext* ctx, int code);
int libExtensionCodeIn(const LibraryContext* ctx, char* name);
int libFindCellIn(const LibraryContext* ctx, int pin, int type);
bool libHasRegisterTypeIn(const LibraryContext* ctx, int kind);

// The searches over a device's connection records.
struct ConnectionProbe {
    int owner = 0;      // cid of a cell or idi of an input
    int pin = 0;
    int type = 0;
    int last = -1;      // index of the last record found, -1 before the first search
    int lastPeer = -1;  // index of the last peer found
    int group = -1;     // of the record found
    int role = 0;
    int key = -1;       // pass B: byte 11 of a match must equal it; -1 any
};
// The next record after the last one with the probe's owner, pin and type
// (and key, when the probe has one).
int libFindConnection(const DeviceRecord& device, ConnectionProbe& probe);
// The next record after the last peer in the probe's group, of another role,
// with the given pin and type.
int libFindConnectionPeer(const DeviceRecord& device, int type, int pin, ConnectionProbe& probe);
// Pass B's peer search: the next record after the last peer in the probe's
// group, of another role, with the probe's key and pin (any type).
int libFindConnectionPeerByKey(const DeviceRecord& device, ConnectionProbe& probe);
