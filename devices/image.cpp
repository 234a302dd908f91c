// Builds the bytes of a library file from descriptions, writes them in one
// piece, and dumps a library file through the reader the passes use.
#include "image.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Room for one descriptor per segment at the start of every device record; putSegment writes
// descriptor k at k * libSegmentSize.
constexpr size_t descriptorBytes = size_t(libSegmentCount) * libSegmentSize;

// Grows out once and encodes each record at stride layout.size from the old end; an empty table
// adds nothing.
template <class R>
void appendTable(std::vector<uint8_t>& out, const LibLayout<R>& layout, const std::vector<R>& table) {
    size_t at = out.size();
    out.resize(at + table.size() * layout.size);
    for (size_t i = 0; i < table.size(); ++i) libEncode(layout, table[i], out.data() + at + i * layout.size);
}

// ord and seg both take k, and cnt and max both take the count. roff is an offset inside the
// device record, not inside the file.
void putSegment(std::vector<uint8_t>& out, int k, uint16_t cnt, uint16_t rsize, uint32_t roff) {
    DeviceSegment s{static_cast<uint8_t>(k), static_cast<uint8_t>(k), cnt, cnt, rsize, roff};
    libEncode(libSegmentLayout, s, out.data() + k * libSegmentSize);
}

}  // namespace

// Segments below segGeneral get count 0 and an offset just past the descriptors. The general
// record follows the descriptors, and then each table in libForEachTable order, each with roff
// equal to the record's size before it is appended. For example, 3 rows of 12 bytes appended at
// 400 give cnt 3, rsize 12, roff 400, and the next table starts at 436.
std::vector<uint8_t> imgDeviceRecord(const DescDevice& d) {
    std::vector<uint8_t> out(descriptorBytes);
    for (int k = 0; k < segGeneral; ++k) putSegment(out, k, 0, 0, descriptorBytes);
    // At this point out.size() equals descriptorBytes, so the general record sits directly after
    // the descriptors.
    putSegment(out, segGeneral, 1, libGeneralSize, out.size());
    out.resize(out.size() + libGeneralSize);
    libEncode(libGeneralLayout, d.record.general, out.data() + descriptorBytes);
    libForEachTable(d.record, [&](int seg, const auto& layout, const auto& table) {
        // The 16-bit cast keeps the count only because descResolve rejects tables of more than
        // 65535 records.
        putSegment(out, seg, static_cast<uint16_t>(table.size()), layout.size, static_cast<uint32_t>(out.size()));
        appendTable(out, layout, table);
    });
    return out;
}

// After the header, the directory gets room for every device plus one closing entry, which resize
// leaves as zeros. next starts after the directory and grows by each record's size, so every
// offset is known before the records are appended. Each entry is the description's own, with size
// and offset overwritten.
bool imgBuild(const DescLibrary& lib, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.assign(libHeaderSize, 0);
    libEncode(libHeaderLayout, lib.header, bytes.data());
    const size_t entries = lib.devices.size() + 1;  // and the closing entry
    size_t next = libHeaderSize + entries * libEntrySize;
    std::vector<std::vector<uint8_t>> records;
    bytes.resize(next);
    for (size_t i = 0; i < lib.devices.size(); ++i) {
        records.push_back(imgDeviceRecord(lib.devices[i]));
        // Checked before the offset is stored, so the 32-bit casts below cannot truncate.
        if (next + records.back().size() > 0xFFFFFFFFull) {
            error = lib.devices[i].file + ":" + std::to_string(lib.devices[i].line) +
                    ": the library outgrows 32-bit offsets";
            return false;
        }
        LibraryDirEntry e = lib.devices[i].entry;
        e.size = static_cast<uint32_t>(records.back().size());
        e.offset = static_cast<uint32_t>(next);
        libEncodeEntry(e, bytes.data() + libHeaderSize + i * libEntrySize);
        next += records.back().size();
    }
    // Records are appended in directory order, matching the offsets given to the entries.
    for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    return true;
}

// The temporary name carries the process id, so two runs writing the same path use different
// temporaries. The rename then puts the complete file in place, and on any failure the temporary
// is removed.
bool imgWrite(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // The stream is closed before it is tested, so a failure while flushing also counts as a
        // write error.
        if (!out) {
            std::remove(temp.c_str());
            error = path + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        error = path + ": cannot be written: " + ec.message();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- dump

namespace {

template <class R>
std::string fieldText(const LibField<R>& f, const R& r) {
    std::string s = std::string(f.name) + "(";
    if (auto m = std::get_if<std::string R::*>(&f.member))
        s += r.*(*m);
    else
        s += std::to_string(libFieldValue(f, r));
    return s + ")";
}

// name(value) of every field not in skip, blank-separated.
template <class R>
std::string fieldsText(const LibLayout<R>& layout, const R& r, std::initializer_list<const char*> skip = {}) {
    std::string s;
    for (const auto& f : layout.fields) {
        bool skipped = false;
        for (const char* x : skip) skipped = skipped || std::strcmp(x, f.name) == 0;
        if (skipped) continue;
        if (!s.empty()) s += ' ';
        s += fieldText(f, r);
    }
    return s;
}

// arch, nfuses and npins get a line of their own and are left out of the general: line. Cell
// records are split the same way over three lines, and every other table prints one line per
// record.
void dumpDevice(const LibraryContext& ctx, FILE* out) {
    const DeviceRecord& d = ctx.device;
    std::fprintf(out, "lib(%s) part(%s) cgrev(%s)\n", ctx.header.lib.c_str(), ctx.entry.part.c_str(),
                 ctx.header.rev.c_str());
    for (const DeviceSegment& s : d.segments)
        std::fprintf(out, "ord(%d) seg(%d) cnt(%d) max(%d) rsize(%d) roff(0x%x)\n", s.ord, s.seg, s.cnt, s.max,
                     s.rsize, s.roff);
    const GeneralRecord& g = d.general;
    std::fprintf(out, "arch(%d) nfuses(%u) npins(%d)\n", g.arch, g.nfuses, g.npins);
    std::fprintf(out, "general: %s\n", fieldsText(libGeneralLayout, g, {"arch", "nfuses", "npins"}).c_str());
    libForEachTable(d, [&](int, const auto& layout, const auto& table) {
        std::fprintf(out, "%s (%zu):\n", layout.table, table.size());
        for (size_t i = 0; i < table.size(); ++i) {
            if constexpr (std::is_same_v<std::decay_t<decltype(table[i])>, CellRecord>) {
                const CellRecord& c = table[i];
                std::fprintf(out, "  [%zu] cid(%d) pin(%d) type(%d) pol(%d) ptmax(%d)\n", i, c.cid, c.pin, c.type,
                             c.pol, c.ptmax);
                std::fprintf(out, "       width(%d) jwidth(%d) ajnum(%u)\n", c.width, c.jwidth, c.ajnum);
                std::fprintf(out, "       %s\n",
                             fieldsText(layout, c, {"cid", "pin", "type", "pol", "ptmax", "width", "jwidth", "ajnum"})
                                 .c_str());
            } else {
                std::fprintf(out, "  [%zu] %s\n", i, fieldsText(layout, table[i]).c_str());
            }
        }
    });
}

}  // namespace

// An open failure prints a reason and returns 1: codes 1 and 5 have their own messages, and any
// other non-zero code reads as a bad library file. Entries are fetched one by one at their
// position after the header and numbered from 1.
int imgDump(const char* path, FILE* out) {
    LibraryContext ctx;
    int r = libOpen(libReaderInterface(), path, ctx);
    if (r != 0) {
        std::fprintf(out, "%s: %s\n", path, r == 1 ? "cannot be opened" : r == 5 ? "not a regular file" : "bad library file");
        return 1;
    }
    std::fprintf(out, "%s\n", fieldsText(libHeaderLayout, ctx.header).c_str());
    // The directory has no count: it ends at the closing entry of zeros, at
    // the search's bound, or where the file ends.
    for (int i = 0; i < libMaxEntries; ++i) {
        uint8_t bytes[libEntrySize];
        if (std::fseek(ctx.stream, libHeaderSize + long(i) * libEntrySize, SEEK_SET) != 0 ||
            std::fread(bytes, libEntrySize, 1, ctx.stream) != 1 ||
            std::all_of(bytes, bytes + libEntrySize, [](uint8_t b) { return b == 0; }))
            break;
        LibraryDirEntry e = libDecodeEntry(bytes);
        std::fprintf(out, "\nentry %d: %s\n", i + 1, fieldsText(libEntryLayout, e).c_str());
        // Entries without flag bit 0 are listed, but their device records are not read.
        if (!(e.flags & 1)) continue;
        ctx.entry = e;
        ctx.hasEntry = true;
        // A record that fails to read gets a message, and the dump goes on with the next entry.
        if (libReadDevice(ctx))
            dumpDevice(ctx, out);
        else
            std::fprintf(out, "bad device record\n");
    }
    libClose(ctx);
    return 0;
}

// Prints each layout's size and then each field's offset, width, name and readers, marking fields
// that take extension codes.
void imgFields(FILE* out) {
    auto print = [out](const auto& layout) {
        std::fprintf(out, "%s: %d bytes\n", layout.table, layout.size);
        for (const auto& f : layout.fields)
            std::fprintf(out, "  %3d %-9s %-9s %s%s\n", f.offset,
                         f.isText() ? ("char[" + std::to_string(f.width) + "]").c_str()
                                    : (std::to_string(8 * f.width) + "-bit").c_str(),
                         f.name, f.users, f.code ? " [extension code]" : "");
    };
    print(libHeaderLayout);
    print(libEntryLayout);
    print(libSegmentLayout);
    print(libGeneralLayout);
    // A default DeviceRecord exists only so that libForEachTable can visit every table layout.
    DeviceRecord none;
    libForEachTable(none, [&](int, const auto& layout, const auto&) { print(layout); });
}
