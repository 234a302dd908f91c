// The device library reader: the layout of every record of vorn.dl, the
// open, header check, directory search and record load with their messages
// per pass, pass A's device per design block and its lookups, and the
// connection searches.
#include "library.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "errors.h"
#include "files.h"
#include "pass.h"

// ---------------------------------------------------------------- layouts

namespace {

using H = LibraryHeader;
// Each entry gives a field's name, its byte offset and width in the record, the member it fills, a
// flag and a note on its use; the offsets run on without gaps, so the header takes bytes 0 to 198
// and the rev text alone fills the last 178 of them.
const LibField<H> headerFields[] = {
    {"magic", 0, 2, &H::magic, false, "every pass: 54321, else a bad library file"},
    {"revnum", 2, 2, &H::revnum, false, "pass C prints it after rev in its output headers"},
    {"lib", 4, 17, &H::lib, false, "library name, printed by the trace dumps"},
    {"rev", 21, 178, &H::rev, false, "pass C prints it in its output headers"},
};

using E = LibraryDirEntry;
// A directory entry takes bytes 0 to 25: a 17-byte part name, one flag byte, then the record's
// size and its file offset.
const LibField<E> entryFields[] = {
    {"part", 0, 17, &E::part, false, "every pass: the device name, compared exactly"},
    {"flags", 17, 1, &E::flags, false, "every pass: bit 0 set makes the entry loadable"},
    {"size", 18, 4, &E::size, false, "length of the device record"},
    {"offset", 22, 4, &E::offset, false, "file offset of the device record"},
};

using S = DeviceSegment;
// The segment descriptors of a device record sit one after another at its start, each pointing
// with roff and cnt at one table inside the same record.
const LibField<S> segmentFields[] = {
    {"ord", 0, 1, &S::ord, false, "ordinal of the segment"},
    {"seg", 1, 1, &S::seg, false, "segment number"},
    {"max", 2, 2, &S::max, false, "capacity of the table; not read"},
    {"cnt", 4, 2, &S::cnt, false, "number of entries"},
    {"rsize", 6, 2, &S::rsize, false, "size of one entry"},
    {"roff", 8, 4, &S::roff, false, "offset of the table in the device record"},
};

using G = GeneralRecord;
// Unlike the other layouts this one leaves bytes out: nothing is described at 4 to 7, at 50 or at
// 57 to 60, so those bytes of the record are never decoded.
const LibField<G> generalFields[] = {
    {"devrev", 0, 2, &G::devrev, false, "device revision: 0 stops pass B; printed by pass C"},
    {"gndpin", 2, 1, &G::gndpin, false, "ground pin (pass C, PALASM pin list)"},
    {"vccpin", 3, 1, &G::vccpin, false, "supply pin (pass C)"},
    {"npins", 8, 1, &G::npins, false, "number of pins; nodes count from npins + 1 (passes A, B, C, simulator)"},
    {"ipins", 9, 1, &G::ipins, false, "inputs: the address bits of a PROM (pass C)"},
    {"opins", 10, 1, &G::opins, false, "outputs: the word width of a PROM (pass C)"},
    {"ncpins", 11, 1, &G::ncpins, false, "non-zero: four-sided chip diagram (pass C)"},
    {"nbregs", 12, 2, &G::nbregs, false, "node counts, with nbcas, nbcoms, nbins (passes B, C)"},
    {"nbcas", 14, 1, &G::nbcas, false, "see nbregs"},
    {"nbcoms", 15, 1, &G::nbcoms, false, "see nbregs"},
    {"nbins", 16, 1, &G::nbins, false, "see nbregs"},
    {"arch", 17, 1, &G::arch, false, "architecture class (passes A, B, M, C, simulator)"},
    {"fpga", 18, 1, &G::fpga, false, "0 ordinary device; else fitter PLA and the simulator's virtual forms"},
    {"jval", 19, 1, &G::jval, false, "default fuse value 0 or 1 (pass C)"},
    {"sec", 20, 1, &G::sec, false, "not read"},
    {"nfuses", 21, 4, &G::nfuses, false, "number of fuses (pass C, simulator)"},
    {"nffs", 25, 2, &G::nffs, false, "number of flip-flops (pass C, simulator)"},
    {"noffs", 27, 1, &G::noffs, false, "simulator: power-up settling"},
    {"fballow", 28, 1, &G::fballow, true, "pass B: the one cell type whose output may feed back"},
    {"npts", 29, 2, &G::npts, false, "number of product terms (pass C)"},
    {"icols", 31, 2, &G::icols, false, "not read"},
    {"orows", 33, 2, &G::orows, false, "not read"},
    {"ocols", 35, 2, &G::ocols, false, "not read"},
    {"mempts", 37, 2, &G::mempts, false, "term capacity of a frame, at least 10 (pass B)"},
    {"ncell", 39, 2, &G::ncell, false, "cell ids run below it (pass C, simulator)"},
    {"nicell", 41, 2, &G::nicell, false, "not read"},
    {"dlfmt", 43, 1, &G::dlfmt, false, "download formats allowed (pass C)"},
    {"ndflts", 44, 2, &G::ndflts, false, "number of derived items (pass B)"},
    {"typcoe", 46, 1, &G::typcoe, false, "how output enables combine (simulator)"},
    {"outinv", 47, 1, &G::outinv, false, "output inversion rule 0, 1 or 2 (simulator)"},
    {"intpol", 48, 1, &G::intpol, false, "1: internal feedback keeps its polarity (pass C, simulator)"},
    {"pwrup", 49, 1, &G::pwrup, false, "power-up value of registers: 0 unknown, 1 low, 2 high (simulator)"},
    {"seqext1", 51, 1, &G::seqext1, true, "extension code for state machines (pass A)"},
    {"seqext2", 52, 1, &G::seqext2, true, "extension code for state machines (pass A)"},
    {"seqnext", 53, 1, &G::seqnext, false, "SEQUENCE: next-state equations per state bit; 0: none (pass A)"},
    {"seqkind1", 54, 1, &G::seqkind1, true, "SEQUENCE: register kind of the first descriptor (pass A)"},
    {"seqkind2", 55, 1, &G::seqkind2, true, "SEQUENCE: register kind of the second descriptor (pass A)"},
    {"seqregs", 56, 1, &G::seqregs, false, "SEQUENCE: registered-output equations; 0: none (pass A)"},
    {"uesbits", 61, 1, &G::uesbits, false, "bits of the user signature (pass C)"},
    {"uesfuse", 62, 4, &G::uesfuse, false, "first fuse of the user signature (pass C)"},
    {"plpol", 66, 1, &G::plpol, false, "1: a preload of 0 loads low; 2: the pin shows the level preloaded; else a 0 loads high (simulator)"},
    {"fitter", 67, 13, &G::fitter, false, "fitter program name (pass C)"},
    {"proc", 80, 32, &G::proc, false, "fitter processing text (pass C)"},
    {"plafmt", 112, 20, &G::plafmt, false, "fitter PLA format letters (pass C)"},
    {"alias", 132, 20, &G::alias, false, "alias name of the device (pass C)"},
};

using X = ExtensionRecord;
// Ends at byte 21, the size that libExtensionLayout gives this record.
const LibField<X> extensionFields[] = {
    {"name", 0, 20, &X::name, false, "extension text in lower case (passes A, B)"},
    {"code", 20, 1, &X::code, true, "its extension code (passes A, B)"},
};

using FX = FitterExtRecord;
// Two 20-byte texts, 40 bytes in all, matching libFitterExtLayout.
const LibField<FX> fitterExtFields[] = {
    {"from", 0, 20, &FX::from, false, "symbol extension, any case (pass C)"},
    {"to", 20, 20, &FX::to, false, "the fitter PLA's text for it (pass C)"},
};

using I = InputRecord;
// Fields end at byte 16, the record size in libInputLayout.
const LibField<I> inputFields[] = {
    {"idi", 0, 2, &I::idi, false, "input id: owner id of connection records"},
    {"pin", 2, 2, &I::pin, false, "pin or node number (passes B, C, simulator)"},
    {"ctype", 4, 1, &I::ctype, true, "extension code of the input side (passes B, C, simulator)"},
    {"itype", 5, 1, &I::itype, false, "input type of the pin (passes B, C, simulator)"},
    {"selkey", 6, 1, &I::selkey, true, "pass B's third search key: the register code this record serves; pass C"},
    {"tcol", 7, 1, &I::tcol, false, "true column in a row (pass C)"},
    {"ccol", 8, 1, &I::ccol, false, "complement column in a row (pass C)"},
    {"pol", 9, 1, &I::pol, false, "polarity"},
    {"cfgval", 10, 1, &I::cfgval, false, "configuration value (pass C)"},
    {"cfgcnt", 11, 1, &I::cfgcnt, false, "configuration bit count (pass C)"},
    {"cfgfuse", 12, 4, &I::cfgfuse, false, "first configuration fuse (pass C)"},
};

using C = CellRecord;
// Cell and product-term records share a cid, so findCellOfCid with another type reaches the
// partner cell; the fields end at byte 39, the size in libCellLayout.
const LibField<C> cellFields[] = {
    {"cid", 0, 2, &C::cid, false, "cell id: owner id of connections; shared with its product-term cell"},
    {"pin", 2, 2, &C::pin, false, "pin or node number (passes A, B, C, simulator)"},
    {"type", 4, 1, &C::type, true, "extension code of the cell (passes A, B, C, simulator)"},
    {"pol", 5, 1, &C::pol, false, "polarity class (passes B, C, simulator)"},
    {"fbcp", 6, 1, &C::fbcp, false, "non-zero: feedback through this cell is inverted (pass C, simulator)"},
    {"cfgval", 7, 2, &C::cfgval, false, "configuration value (pass C)"},
    {"cfgval2", 9, 1, &C::cfgval2, false, "second configuration value (pass C)"},
    {"ajnum", 10, 4, &C::ajnum, false, "first fuse of the cell's array or configuration (pass C, simulator)"},
    {"ofuse", 14, 4, &C::ofuse, false, "output fuse or OR column (pass C); compared by pass B"},
    {"cfgfuse2", 18, 4, &C::cfgfuse2, false, "first fuse of the second configuration (pass C)"},
    {"cbfuse", 22, 4, &C::cbfuse, false, "first connection bit (pass C)"},
    {"width", 26, 1, &C::width, false, "not read"},
    {"jwidth", 27, 1, &C::jwidth, false, "AND columns per row, or configuration width (pass C, simulator)"},
    {"orcols", 28, 1, &C::orcols, false, "OR columns per row (pass C)"},
    {"cfgcnt2", 29, 1, &C::cfgcnt2, false, "second configuration count (pass C)"},
    {"cbcnt", 30, 1, &C::cbcnt, false, "connection-bit count (pass C)"},
    {"ptmax", 31, 2, &C::ptmax, false, "product-term limit (passes B, C)"},
    {"xorterms", 33, 1, &C::xorterms, false, "terms of the first array before an XOR (passes B, C)"},
    {"dkind", 34, 1, &C::dkind, false, "kind of a derived item on this cell (pass B)"},
    {"derive", 35, 1, &C::derive, false, "non-zero: the cell derives items (pass B); shared term (pass C)"},
    {"ckind", 36, 1, &C::ckind, false, "cell kind (passes B, C)"},
    {"prim", 37, 1, &C::prim, false, "output pin or state-carrying cell (passes B, C, simulator)"},
    {"link", 38, 1, &C::link, false, "step added to a cell index, or a linked pin (passes B, C)"},
};

using F = FormatOp;
// Fields end at byte 27, the size in libFormatOpLayout.
const LibField<F> formatOpFields[] = {
    {"name", 0, 9, &F::name, false, "text the op prints (pass C)"},
    {"type", 9, 1, &F::type, false, "operation code (pass C)"},
    {"id", 10, 1, &F::id, false, "group label (pass C)"},
    {"op1", 11, 4, &F::op1, false, "operand A (pass C)"},
    {"op2", 15, 4, &F::op2, false, "operand B (pass C)"},
    {"op3", 19, 4, &F::op3, false, "operand C (pass C)"},
    {"op4", 23, 4, &F::op4, false, "operand D (pass C)"},
};

using R = FuseRange;
// A range covers first to last inclusive: first 10, last 12 sets three fuses to value.
const LibField<R> fuseRangeFields[] = {
    {"first", 0, 4, &R::first, false, "first fuse (pass C)"},
    {"last", 4, 4, &R::last, false, "last fuse, inclusive (pass C)"},
    {"value", 8, 1, &R::value, false, "initial state 0 or 1 (pass C)"},
};

using K = ConnectionRecord;
// Fields end at byte 13, the size in libConnectionLayout; group and role are what
// libFindConnectionPeer and libFindConnectionPeerByKey pair records by.
const LibField<K> connectionFields[] = {
    {"owner", 0, 2, &K::owner, false, "cid of a cell or idi of an input (passes B, C, simulator)"},
    {"pin", 2, 2, &K::pin, false, "pin or node number (passes B, C, simulator)"},
    {"aux", 4, 1, &K::aux, false, "not read"},
    {"type", 5, 2, &K::type, true, "connection type (passes B, C, simulator)"},
    {"group", 7, 2, &K::group, false, "records of one group are connected"},
    {"role", 9, 1, &K::role, false, "a peer has the same group and another role"},
    {"kind", 10, 1, &K::kind, false, "simulator: 1 finds the peer's signal by its pin"},
    {"key", 11, 1, &K::key, false, "pass B: a search key that must match"},
    {"cbval", 12, 1, &K::cbval, false, "pass C: the value the connection bits receive"},
};

using A = FitterArgRecord;
// One kind byte and 23 bytes of text, 24 in all.
const LibField<A> fitterArgFields[] = {
    {"kind", 0, 1, &A::kind, false, "item of the fitter command file (pass C)"},
    {"text", 1, 23, &A::text, false, "its text (pass C)"},
};

using V = VariantRecord;
// Fields end at byte 22, the size in libVariantLayout.
const LibField<V> variantFields[] = {
    {"name", 0, 20, &V::name, false, "a device name in the library (pass B, simulator)"},
    {"kind", 20, 1, &V::kind, false, "when the variant is usable (pass B)"},
    {"prio", 21, 1, &V::prio, false, "priority among usable variants (pass B)"},
};

}  // namespace

// The header, directory entry, segment and general layouts take their sizes from named constants.
const LibLayout<LibraryHeader> libHeaderLayout{"library", libHeaderSize, headerFields};
const LibLayout<LibraryDirEntry> libEntryLayout{"device", libEntrySize, entryFields};
const LibLayout<DeviceSegment> libSegmentLayout{"segment", libSegmentSize, segmentFields};
const LibLayout<GeneralRecord> libGeneralLayout{"general", libGeneralSize, generalFields};
// For each table layout the size given equals the end of its last field, which is also the stride
// decodeTable steps by.
const LibLayout<ExtensionRecord> libExtensionLayout{"extensions", 21, extensionFields};
const LibLayout<FitterExtRecord> libFitterExtLayout{"fitter-extensions", 40, fitterExtFields};
const LibLayout<InputRecord> libInputLayout{"inputs", 16, inputFields};
const LibLayout<CellRecord> libCellLayout{"cells", 39, cellFields};
const LibLayout<FormatOp> libFormatOpLayout{"format-ops", 27, formatOpFields};
const LibLayout<FuseRange> libFuseRangeLayout{"fuse-ranges", 9, fuseRangeFields};
const LibLayout<ConnectionRecord> libConnectionLayout{"connections", 13, connectionFields};
const LibLayout<FitterArgRecord> libFitterArgLayout{"fitter-args", 24, fitterArgFields};
const LibLayout<VariantRecord> libVariantLayout{"variants", 22, variantFields};

// Returns the record size of a segment's entries: the general layout for segGeneral, else the
// layout that libForEachTable pairs with that segment number, or 0 when no table has it.
int libEntrySizeOf(int segment) {
    if (segment == segGeneral) return libGeneralLayout.size;
    int size = 0;
    // libForEachTable needs a record to hand out tables; an empty one serves, since only the
    // segment number and the layout are looked at.
    DeviceRecord none;
    libForEachTable(none, [&](int seg, const auto& layout, const auto&) {
        if (seg == segment) size = layout.size;
    });
    return size;
}

// ---------------------------------------------------------------- records

namespace {

// Decodes the table of one segment; false when it does not lie in the record.
template <class Rec>
bool decodeTable(std::span<const uint8_t> bytes, const DeviceSegment& s, const LibLayout<Rec>& layout,
                 std::vector<Rec>& out) {
    // The table is emptied first, so a failed decode never leaves the entries of an earlier
    // device.
    out.clear();
    // An empty table is accepted whatever its roff says.
    if (s.cnt == 0) return true;
    // Worked in 64 bits so a large roff plus cnt times size cannot wrap round: roff 100, cnt 3,
    // size 13 gives end 139, which needs a record of at least 139 bytes.
    uint64_t end = uint64_t(s.roff) + uint64_t(s.cnt) * layout.size;
    if (end > bytes.size()) return false;
    out.resize(s.cnt);
    for (size_t i = 0; i < s.cnt; ++i) libDecode(layout, bytes.data() + s.roff + i * layout.size, out[i]);
    return true;
}

}  // namespace

// Fills d from a device record: the segment descriptors at its start, then the general record,
// then every table; false when any of them lies past the end of the bytes.
bool libDecodeDevice(std::span<const uint8_t> bytes, DeviceRecord& d) {
    // d is reset first so no field keeps a value from a previous device.
    d = DeviceRecord{};
    if (bytes.size() < size_t(libSegmentCount) * libSegmentSize) return false;
    for (int k = 0; k < libSegmentCount; ++k) libDecode(libSegmentLayout, bytes.data() + k * libSegmentSize, d.segments[k]);
    const DeviceSegment& g = d.segments[segGeneral];
    // The general record is required: a zero count or one that runs past the end makes the record
    // unusable.
    if (g.cnt == 0 || uint64_t(g.roff) + libGeneralSize > bytes.size()) return false;
    libDecode(libGeneralLayout, bytes.data() + g.roff, d.general);
    bool ok = true;
    libForEachTable(d, [&](int seg, const auto& layout, auto& table) {
        // Once one table fails, ok stays false and decodeTable is not called for the rest, so
        // those tables are left empty; libReadDevice then throws the whole record away.
        ok = ok && decodeTable(bytes, d.segments[seg], layout, table);
    });
    return ok;
}

// Linear search; gives the index of the first cell with both the pin and the type, or -1.
int DeviceRecord::findCell(int pin, int type) const {
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].pin == pin && cells[i].type == type) return static_cast<int>(i);
    return -1;
}

// First cell with this cid and type, or -1; used to step from one cell to its partner sharing the
// cid.
int DeviceRecord::findCellOfCid(int cid, int type) const {
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].cid == cid && cells[i].type == type) return static_cast<int>(i);
    return -1;
}

// First input with both the pin and the extension code, or -1.
int DeviceRecord::findInput(int pin, int ctype) const {
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].pin == pin && inputs[i].ctype == ctype) return static_cast<int>(i);
    return -1;
}

// The pointer is into the extensions table and stays good only while this record is unchanged.
const ExtensionRecord* DeviceRecord::findExtension(int code) const {
    for (const auto& e : extensions)
        if (e.code == code) return &e;
    return nullptr;
}

// Compares the name exactly, so callers lower-case it first; -1 when no extension has it.
int DeviceRecord::extensionCode(std::string_view name) const {
    for (const auto& e : extensions)
        if (e.name == name) return e.code;
    return -1;
}

LibraryDirEntry libDecodeEntry(const uint8_t bytes[libEntrySize]) {
    LibraryDirEntry e;
    libDecode(libEntryLayout, bytes, e);
    return e;
}

// The buffer is zeroed first so bytes no field covers come out as zero.
void libEncodeEntry(const LibraryDirEntry& entry, uint8_t bytes[libEntrySize]) {
    std::memset(bytes, 0, libEntrySize);
    libEncode(libEntryLayout, entry, bytes);
}

// ---------------------------------------------------------------- reader

int libReaderInterface() { return thePass.kind == PassKind::B ? 2 : 1; }

// Returns 0 when open with a good header, 4 when the interface number is not this pass's, 5 when
// the path is not a regular file, 1 when it cannot be opened, 2 when the header cannot be read and
// 3 when its magic is wrong; libCheckOpen turns these into messages.
int libOpen(int interfaceNumber, const char* path, LibraryContext& ctx) {
    // libReaderInterface gives 2 in pass B and 1 in every other pass.
    if (interfaceNumber != libReaderInterface()) return 4;
    // Any stream from an earlier open is closed before the new one replaces it.
    libClose(ctx);
    bool notRegular = false;
    ctx.stream = fileOpenRegular(path ? path : "", &notRegular);
    if (!ctx.stream) return notRegular ? 5 : 1;
    int result = 0;
    if (!libReadHeader(ctx))
        result = 2;
    else if (ctx.header.magic != libMagic)
        result = 3;
    // On any failure the stream is closed, so ctx holds no stream unless the result is 0.
    if (result != 0) libClose(ctx);
    return result;
}

// Seeks back to the start so it works whatever the stream has read before; hasHeader is true only
// after a full header was read and decoded.
int libReadHeader(LibraryContext& ctx) {
    ctx.hasHeader = false;
    ctx.header = LibraryHeader{};
    uint8_t bytes[libHeaderSize];
    if (!ctx.stream || std::fseek(ctx.stream, 0, SEEK_SET) != 0) return 0;
    if (std::fread(bytes, libHeaderSize, 1, ctx.stream) != 1) return 0;
    libDecode(libHeaderLayout, bytes, ctx.header);
    ctx.hasHeader = true;
    return 1;
}

// Reads directory entries in order from just after the header and stops at the first one marked
// loadable (flag bit 0) whose part equals name exactly; the scan ends at a failed read or after
// libMaxEntries entries.
int libFindDevice(const char* name, LibraryContext& ctx) {
    ctx.hasEntry = false;
    if (!ctx.stream || !name || std::fseek(ctx.stream, libHeaderSize, SEEK_SET) != 0) return 0;
    uint8_t bytes[libEntrySize];
    for (int read = 0; read < libMaxEntries; ++read) {
        if (std::fread(bytes, libEntrySize, 1, ctx.stream) != 1) return 0;
        LibraryDirEntry e = libDecodeEntry(bytes);
        if ((e.flags & 1) && e.part == name) {
            ctx.entry = e;
            ctx.hasEntry = true;
            return 1;
        }
    }
    return 0;
}

// Searches the variant tables of every loadable device for this name; on a match ctx holds that
// device's entry and loaded record and kind gets the variant's kind, else ctx is left with no
// entry and no device.
int libFindVariantOwner(const char* variant, LibraryContext& ctx, int& kind) {
    ctx.hasEntry = false;
    if (!ctx.stream || !variant) return 0;
    uint8_t bytes[libEntrySize];
    for (int read = 0; read < libMaxEntries; ++read) {
        // The position is computed afresh for each entry because libReadDevice moves the stream to
        // the device record and the end of the file.
        const long at = libHeaderSize + long(read) * libEntrySize;
        // The directory ends at its closing entry of zeros.
        if (std::fseek(ctx.stream, at, SEEK_SET) != 0 || std::fread(bytes, libEntrySize, 1, ctx.stream) != 1 ||
            std::all_of(bytes, bytes + libEntrySize, [](uint8_t b) { return b == 0; }))
            break;
        const LibraryDirEntry e = libDecodeEntry(bytes);
        if (!(e.flags & 1)) continue;
        ctx.entry = e;
        ctx.hasEntry = true;
        // A device whose record cannot be loaded is skipped, not treated as an error.
        if (!libReadDevice(ctx)) continue;
        for (const VariantRecord& v : ctx.device.variants)
            if (v.name == variant) {
                kind = v.kind;
                return 1;
            }
    }
    ctx.hasEntry = false;
    ctx.loaded = false;
    ctx.device = DeviceRecord{};
    return 0;
}

// Loads the record that ctx.entry points to into ctx.device; returns 1 with loaded set, or 0 with
// an empty device.
int libReadDevice(LibraryContext& ctx) {
    ctx.loaded = false;
    ctx.pieces = 0;
    ctx.device = DeviceRecord{};
    if (!ctx.stream || !ctx.hasEntry) return 0;
    // A record that would run past the end of the file is not read at all:
    // its size is not trusted for the allocation.
    if (std::fseek(ctx.stream, 0, SEEK_END) != 0) return 0;
    long length = std::ftell(ctx.stream);
    const uint32_t size = ctx.entry.size, offset = ctx.entry.offset;
    // offset is checked against the length before length minus offset is taken, so the subtraction
    // cannot go below zero: length 1000, offset 900 and size 200 fails because 200 is more than
    // 100.
    if (length < 0 || offset > uint64_t(length) || size > uint64_t(length) - offset) return 0;
    if (std::fseek(ctx.stream, static_cast<long>(offset), SEEK_SET) != 0) return 0;
    std::vector<uint8_t> bytes;
    try {
        // The size has already been bounded by the file's length, so this allocation is never
        // larger than the file.
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        errOutOfMemory("device library processing");
    }
    size_t done = 0;
    // Reads in pieces of at most libReadPiece bytes, counting each in ctx.pieces; a short read
    // shows up as done differing from size.
    while (done < size) {
        size_t piece = std::min<size_t>(size - done, libReadPiece);
        size_t got = std::fread(bytes.data() + done, 1, piece, ctx.stream);
        ++ctx.pieces;
        done += got;
        if (got == 0 || std::feof(ctx.stream)) break;
    }
    if (done != size || !libDecodeDevice(bytes, ctx.device)) {
        ctx.device = DeviceRecord{};
        return 0;
    }
    ctx.loaded = true;
    return 1;
}

// The pointer is cleared, so closing twice does nothing; header, entry and device are kept.
void libClose(LibraryContext& ctx) {
    if (ctx.stream) fileClose(ctx.stream);
    ctx.stream = nullptr;
}

// Returns ctx to its empty state: no stream, header, entry, device or piece count.
void libClear(LibraryContext& ctx) {
    libClose(ctx);
    ctx.hasHeader = false;
    ctx.header = LibraryHeader{};
    ctx.hasEntry = false;
    ctx.entry = LibraryDirEntry{};
    ctx.loaded = false;
    ctx.device = DeviceRecord{};
    ctx.pieces = 0;
}

// Sets the entry from raw directory bytes without a search, so libReadDevice can load that record
// directly.
void libSetEntry(LibraryContext& ctx, const uint8_t bytes[libEntrySize]) {
    ctx.entry = libDecodeEntry(bytes);
    ctx.hasEntry = true;
}

// ---------------------------------------------------------------- messages

namespace {

// Codes of the pass's message table for each failure of the load.
struct LoadCodes {
    // Message codes per failure, indexed by the result of libOpen or the failing step of
    // libOpenDevice.
    int openFailed, badFile, badInterface, other, notFound, notLoaded;
    bool namesPath;         // open and header messages name the path, else "vorn.dl"
    const char* otherText;  // text of the internal error
};

const LoadCodes& loadCodes() {
    // Pass C's notFound is -1 because libOpenDevice never searches by name in pass C.
    static const LoadCodes a{1, 5, 4, 1005, 6, 5, true, nullptr};
    static const LoadCodes b{1, 7, 6, 1001, 8, 7, true, nullptr};
    static const LoadCodes m{1, 8, 7, 1034, 9, 8, false, nullptr};
    static const LoadCodes c{1, 5, 4, 1001, -1, 5, false, nullptr};
    static const LoadCodes sim{1, 6, 5, 1001, 7, 6, true, "module DBPROC"};
    // The simulator's codes are returned after the switch, so they also serve any kind the switch
    // does not list.
    switch (thePass.kind) {
    case PassKind::A: return a;
    case PassKind::B: return b;
    case PassKind::M: return m;
    case PassKind::C: return c;
    case PassKind::Sim: break;
    }
    return sim;
}

// Static storage, holding the text "1" that modeFlagOne compares the mode flag against.
char modeOne[] = "1";

}  // namespace

// Turns a libOpen result into the pass's fatal message; 0 passes through.
void libCheckOpen(int result, const char* path) {
    if (result == 0) return;
    const LoadCodes& codes = loadCodes();
    // Passes with namesPath report the path they were given, the others the fixed name vorn.dl.
    const char* file = codes.namesPath ? (path ? path : "") : "vorn.dl";
    switch (result) {
    case 1: errFatal(codes.openFailed, file);
    // A path that is not a regular file uses the open-failed code with a note added to the file
    // name.
    case 5: errFatal(codes.openFailed, (std::string(file) + " (not a regular file)").c_str());
    case 2:
    case 3: errFatal(codes.badFile, file);
    case 4: errFatal(codes.badInterface, nullptr);
    default: errFatal(codes.other, codes.otherText);
    }
}

namespace {
// Declared ahead because libOpenDevice, below, records its context as pass A's last one.
struct PassADevice;
void noteLast(LibraryContext* ctx);
}  // namespace

// The library's name of a part asked for by its usual name: parts are
// named here by their family letter and their size (g16v8 for a gal16v8,
// p22v10 for a pal22v10, g22v10 for a gal22v10d), so a name in the other
// spelling finds the part it means. Empty when no device answers to it.
std::string libPartAlias(const char* name, LibraryContext& ctx) {
    // Example: "GAL22V10D" lowers to "gal22v10d", becomes "g22v10d", and losing the trailing
    // letter after a digit gives "g22v10", which is then looked up.
    std::string n;
    for (const char* p = name ? name : ""; *p; ++p) n += char(std::tolower(static_cast<unsigned char>(*p)));
    // Only names of five or more characters starting gal or pal with a digit right after are
    // rewritten.
    if (n.size() < 5 || (n.compare(0, 3, "gal") != 0 && n.compare(0, 3, "pal") != 0) ||
        !std::isdigit(static_cast<unsigned char>(n[3])))
        return {};
    std::string alias = n.substr(0, 1) + n.substr(3);
    // A speed or process letter after the size (gal16v8d) is no part of the name.
    if (std::isalpha(static_cast<unsigned char>(alias.back())) &&
        std::isdigit(static_cast<unsigned char>(alias[alias.size() - 2])))
        alias.pop_back();
    const bool found = libFindDevice(alias.c_str(), ctx) != 0;
    // hasEntry is cleared so the probe does not leave a device selected for libReadDevice.
    ctx.hasEntry = false;
    return found ? alias : std::string();
}

// Opens the library at the path argument and loads one device into ctx, failing fatally on every
// error; the stream is closed at the end, so only the decoded record stays in ctx.
void libOpenDevice(LibraryContext& ctx, const char* name) {
    const PassKind kind = thePass.kind;
    const LoadCodes& codes = loadCodes();
    // Pass A notes ctx as its last context first, so its lookups use this device.
    if (kind == PassKind::A) noteLast(&ctx);
    const char* path = passArg(argLibPath);
    libCheckOpen(libOpen(libReaderInterface(), path, ctx), path);
    // Pass C does not search: it loads the entry already in ctx, and names it by that entry's part
    // when no name is given.
    if (kind == PassKind::C) {
        std::string part = ctx.entry.part;
        if (!name) name = part.c_str();
        if (!libReadDevice(ctx)) errFatal(codes.notLoaded, name);
    } else {
        if (!name) name = "";
        // "unknown" is the name libSetDeviceName gives when no device was named, so a block with
        // no device stops here.
        if (kind == PassKind::A && std::strcmp(name, "unknown") == 0) errFatal(38, nullptr);
        if (!libFindDevice(name, ctx)) {
            const std::string alias = libPartAlias(name, ctx);
            // The message suggests the library's spelling when one exists: "gal16v8 (the library
            // names this part g16v8)".
            const std::string text = alias.empty() ? std::string(name) : std::string(name) + " (the library names this part " + alias + ")";
            errFatal(codes.notFound, text.c_str());
        }
        if (!libReadDevice(ctx)) errFatal(codes.notLoaded, name);
    }
    if (kind == PassKind::B && ctx.device.general.devrev == 0) errFatal(15, name);
    const int arch = ctx.device.general.arch;
    // Architectures 8 and 9 set the mode flag to "1" in passes A, B and C; afterwards the lookups
    // below give "d" or 0 instead of their not-found results.
    if ((arch == 8 || arch == 9) && (kind == PassKind::A || kind == PassKind::B || kind == PassKind::C))
        passSetArg(argModeFlag, modeOne);
    libClose(ctx);
}

// ---------------------------------------------------------------- pass A

namespace {

// Pass A's device state across design blocks: one context per device loaded, kept so that a block
// naming an earlier device reuses it without reading the library again.
struct PassADevice {
    std::string name = "unknown";  // device of the current block
    bool loaded = false;           // the current block has its device
    std::vector<std::unique_ptr<LibraryContext>> contexts;
    LibraryContext* last = nullptr;
};
// The single instance; libReset puts it back to its start.
PassADevice passA;

void noteLast(LibraryContext* ctx) { passA.last = ctx; }

bool modeFlagOne() {
    const char* m = passArg(argModeFlag);
    return m && std::strcmp(m, "1") == 0;
}

void lowerInPlace(char* text) {
    for (char* p = text; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

}  // namespace

// Closes any stream still open before the contexts are dropped.
void libReset() {
    for (auto& c : passA.contexts) libClose(*c);
    passA = PassADevice{};
}

// A missing slot or one starting with '&' leaves the name "unknown"; loaded is cleared so the next
// libLoadDevice looks the name up again.
void libSetDeviceName() {
    const char* slot = passArg(argDeviceName);
    passA.name = (!slot || slot[0] == '&') ? "unknown" : slot;
    passA.loaded = false;
}

const char* libDeviceName() { return passA.name.c_str(); }

// A device named in the design text is used only when no device slot was given; the caller's text
// is lower-cased in place and cut at its first blank, so "G16V8 extra" becomes "g16v8".
LibraryContext* libDeviceItem(char* text) {
    const char* slot = passArg(argDeviceName);
    if (text && (!slot || slot[0] == '&')) {
        lowerInPlace(text);
        for (char* p = text; *p; ++p)
            if (std::isspace(static_cast<unsigned char>(*p))) {
                *p = '\0';
                break;
            }
        passA.name = text;
    }
    return libLoadDevice();
}

// Returns the last context while the current block's device is loaded, else reuses a context that
// already loaded this name, else opens a new one.
LibraryContext* libLoadDevice() {
    if (passA.loaded) return passA.last;
    for (auto& c : passA.contexts)
        if (c->loaded && c->entry.part == passA.name) {
            passA.last = c.get();
            passA.loaded = true;
            return c.get();
        }
    LibraryContext* ctx = nullptr;
    try {
        passA.contexts.push_back(std::make_unique<LibraryContext>());
        ctx = passA.contexts.back().get();
    } catch (const std::bad_alloc&) {
        errOutOfMemory("initialization");
    }
    // The new context becomes passA.last through noteLast inside libOpenDevice, which does so in
    // pass A.
    libOpenDevice(*ctx, passA.name.c_str());
    passA.loaded = true;
    return ctx;
}

LibraryContext* libLastContext() { return passA.last; }

// Code 0 has no extension; an unknown code gives "d" when the mode flag is "1", else null.
const char* libFindExtensionIn(const LibraryContext* ctx, int code) {
    if (code == 0) return nullptr;
    if (ctx)
        if (const ExtensionRecord* e = ctx->device.findExtension(code)) return e->name.c_str();
    return modeFlagOne() ? "d" : nullptr;
}

// Empty names or names starting with a blank give 0, as does every name on architecture 9; the
// name is lower-cased in the caller's buffer, and -1 means no such extension or no device.
int libExtensionCodeIn(const LibraryContext* ctx, char* name) {
    if (!name || name[0] == '\0' || name[0] == ' ') return 0;
    if (ctx && ctx->device.general.arch == 9) return 0;
    lowerInPlace(name);
    return ctx ? ctx->device.extensionCode(name) : -1;
}

// Pins are compared in their low 8 bits only, so pin 0x105 finds a cell on pin 5; pin 0 and
// architecture 9 give 0.
int libFindCellIn(const LibraryContext* ctx, int pin, int type) {
    if (pin == 0) return 0;
    if (ctx && ctx->device.general.arch == 9) return 0;
    if (ctx) {
        const auto& cells = ctx->device.cells;
        for (size_t i = 0; i < cells.size(); ++i)
            if ((cells[i].pin & 0xFF) == (pin & 0xFF) && cells[i].type == type) return static_cast<int>(i);
    }
    return modeFlagOne() ? 0 : -1;
}

// Kind 0 always holds, kinds 1 to 4 need the extension "d", "t", "j" or "s" (kind 3 needs "j"),
// and any other kind needs both "d" and "t".
bool libHasRegisterTypeIn(const LibraryContext* ctx, int kind) {
    auto has = [ctx](const char* ext) {
        // A writable copy, because libExtensionCodeIn lower-cases its argument in place.
        char name[2] = {ext[0], '\0'};
        return libExtensionCodeIn(ctx, name) != -1;
    };
    static const char* const letters[] = {"d", "t", "j", "s"};
    if (kind == 0) return true;
    if (kind >= 1 && kind <= 4) return has(letters[kind - 1]);
    return has("d") && has("t");
}

// These forms work on pass A's last context, the device of the current block.
const char* libFindExtension(int code) { return libFindExtensionIn(passA.last, code); }
int libExtensionCode(char* name) { return libExtensionCodeIn(passA.last, name); }
int libFindCell(int pin, int type) { return libFindCellIn(passA.last, pin, type); }
bool libHasRegisterType(int kind) { return libHasRegisterTypeIn(passA.last, kind); }

// ---------------------------------------------------------------- connections

int libFindConnection(const DeviceRecord& device, ConnectionProbe& probe) {
    const auto& table = device.connections;
    // A resumable search: it starts after probe.last, so -1 starts from the beginning and each
    // call gives the next match; a negative key matches any key, and the match's group and role
    // are kept for the peer searches.
    for (size_t i = probe.last < 0 ? 0 : size_t(probe.last) + 1; i < table.size(); ++i) {
        const ConnectionRecord& r = table[i];
        if (r.owner == probe.owner && r.pin == probe.pin && r.type == probe.type &&
            (probe.key < 0 || r.key == probe.key)) {
            probe.last = static_cast<int>(i);
            probe.group = r.group;
            probe.role = r.role;
            return probe.last;
        }
    }
    return -1;
}

int libFindConnectionPeer(const DeviceRecord& device, int type, int pin, ConnectionProbe& probe) {
    const auto& table = device.connections;
    // Finds the next record in the same group with another role on the given pin and type,
    // resuming after lastPeer; libFindConnection does not reset lastPeer, so it must be set below
    // 0 to start a peer search for a new connection.
    for (size_t i = probe.lastPeer < 0 ? 0 : size_t(probe.lastPeer) + 1; i < table.size(); ++i) {
        const ConnectionRecord& r = table[i];
        if (r.group == probe.group && r.role != probe.role && r.pin == pin && r.type == type) {
            probe.lastPeer = static_cast<int>(i);
            return probe.lastPeer;
        }
    }
    return -1;
}

int libFindConnectionPeerByKey(const DeviceRecord& device, ConnectionProbe& probe) {
    const auto& table = device.connections;
    for (size_t i = probe.lastPeer < 0 ? 0 : size_t(probe.lastPeer) + 1; i < table.size(); ++i) {
        const ConnectionRecord& r = table[i];
        // Unlike the search above, the pin compared is the probe's own, and the key must equal
        // probe.key.
        if (r.group == probe.group && r.role != probe.role && r.key == probe.key && r.pin == probe.pin) {
            probe.lastPeer = static_cast<int>(i);
            return probe.lastPeer;
        }
    }
    return -1;
}
