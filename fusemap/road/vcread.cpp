// VC<id> read section by section: each record through the field tables of
// the term-frame format, every count checked against the bytes the file
// still holds before anything is allocated for it.
#include "vcread.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "errors.h"
#include "files.h"
#include "messages.h"
#include "pass.h"
#include "paths.h"

namespace {

// Shared by every read of the call until frmReset; `row` and `found` are reused from term to term
// so each term does not allocate anew.
struct ReaderState {
    std::string name;     // VC<id>
    long long size = 0;   // bytes of the file
    std::vector<uint8_t> row;     // one term as read
    std::vector<uint32_t> found;  // the words of it that are not zero
};
ReaderState rd;

[[noreturn]] void shortRead() { errFatal(vcmsg::diskRead, rd.name.c_str()); }

// The report goes out first, then the pass ends through errFatal with code -1 and no text.
[[noreturn]] void invalidFile() {
    errReport(vcmsg::invalidFile, "intermediate file");
    errFatal(-1, nullptr);
}

// Relies on `rd.size` from frmOpenInput; if ftell fails the result is 0, so any nonzero count then
// fails its check as a short read.
long long bytesLeft(FILE* f) {
    long pos = std::ftell(f);
    return pos < 0 ? 0 : rd.size - pos;
}

void readExact(FILE* f, void* buf, size_t n) {
    // Returns before touching the file, so a zero-length read passes even when `f` is null.
    if (n == 0) return;
    if (!f || std::fread(buf, 1, n, f) != n) shortRead();
}

}  // namespace

void frmReset() { rd = ReaderState{}; }

std::string frmInputName() {
    char* job = passArg(argJobId);
    if (!job || !*job) return {};
    return tmpName("VCXXXXXX", job);
}

void frmOpenInput(SectionContext& sec) {
    rd.name = frmInputName();
    if (rd.name.empty()) rd.name = "VCXXXXXX";
    sec.vcName = rd.name;
    sec.vc = fileOpen(rd.name, "rb");
    if (!sec.vc) errFatal(vcmsg::couldNotOpen, rd.name.c_str());
    rd.size = 0;
    // If the seek to the end fails, `size` stays 0 and every later count check fails as a short
    // read.
    if (std::fseek(sec.vc, 0, SEEK_END) == 0) rd.size = std::ftell(sec.vc);
    std::fseek(sec.vc, 0, SEEK_SET);
}

void frmCloseInput(SectionContext& sec) {
    if (sec.vc) fileClose(sec.vc);
    sec.vc = nullptr;
}

int frmReadHeader(SectionContext& sec) {
    uint8_t bytes[passHeaderSize];
    readExact(sec.vc, bytes, sizeof bytes);
    sec.header = pfDecodeHeader(std::span<const uint8_t, passHeaderSize>(bytes, passHeaderSize));
    // Copied from the raw bytes before the magic is checked, so `libent` is overwritten even when
    // the header is rejected.
    std::memcpy(sec.libent, bytes + pfh::part.offset, libEntrySize);
    if (sec.header.magic != tfMagic) {
        errReport(vcmsg::invalidFile, "intermediate file");
        return 0;
    }
    sec.texts.clear();
    if (sec.header.textlen != 0) {
        // Checked before the allocation, so a corrupt `textlen` ends in a disk-read error instead
        // of a huge allocation.
        if (bytesLeft(sec.vc) < sec.header.textlen) shortRead();
        try {
            sec.texts.assign(sec.header.textlen, '\0');
        } catch (const std::bad_alloc&) {
            errOutOfMemory("symbol table");
        }
        readExact(sec.vc, sec.texts.data(), sec.texts.size());
    }
    return 1;
}

void frmReadSection(SectionContext& sec) {
    if (!frmReadHeader(sec)) errFatal(-1, nullptr);
    sec.nsym = sec.header.nsym;
    sec.part = sec.header.part;
    std::string design = sec.header.design;
    // For example, "adder v2" is kept as "adder".
    for (size_t i = 0; i < design.size(); ++i)
        if (std::isspace(static_cast<unsigned char>(design[i]))) {
            design.resize(i);
            break;
        }
    sec.design = design;
    sec.fmt = sec.header.fmt;
    // Clearing `frames` destroys the previous section's records, and `bound` is cleared with it so
    // no stale pointer remains.
    sec.entries.clear();
    sec.bound.clear();
    sec.frames.clear();
    if (bytesLeft(sec.vc) < static_cast<long long>(sec.nsym * tfEntrySize)) shortRead();
    try {
        sec.entries.assign(size_t(sec.nsym), SymbolEntry{});
        sec.bound.assign(size_t(sec.nsym), nullptr);
    } catch (const std::bad_alloc&) {
        errOutOfMemory("symbol table");
    }
    uint8_t bytes[tfEntrySize];
    for (SymbolEntry& e : sec.entries) {
        readExact(sec.vc, bytes, sizeof bytes);
        e = tfDecodeEntry(std::span<const uint8_t, tfEntrySize>(bytes, tfEntrySize));
        // The polarity bit is flipped in place, so reading the same entry again would not flip it
        // twice.
        if (e.demorg != 0) e.flags ^= tfLpol;
    }
}

int frmRead(SectionContext& sec, FrameRecord& frame) {
    uint8_t bytes[tfFrameHeaderSize];
    readExact(sec.vc, bytes, sizeof bytes);
    frame.header = tfDecodeFrameHeader(std::span<const uint8_t, tfFrameHeaderSize>(bytes, tfFrameHeaderSize));
    // End-of-section is tested first: a header carrying both flags returns 0.
    if (frame.header.fflags & tfEndOfSection) return 0;
    if (frame.header.fflags & tfEndOfFile) return -1;
    // Every frame has one column per symbol of its section; any other width
    // would make the owner and literal columns name entries that are not there.
    if (frame.header.nvar != sec.nsym) invalidFile();
    frame.ptbase = tfPtbase(frame.header.nvar);
    frame.termWords = 3 * frame.ptbase;
    // With `ptbase` 4, for example, `termWords` is 12 and `rowBytes` 24, so a 10-term frame has
    // `fileSize` header + 240.
    const size_t cnt = frame.header.cnt, rowBytes = 2 * frame.termWords;
    frame.fileSize = tfFrameHeaderSize + cnt * rowBytes;
    if (bytesLeft(sec.vc) < static_cast<long long>(cnt * rowBytes)) shortRead();
    try {
        frame.terms.assign(cnt, FrameTerm{});
        rd.row.resize(rowBytes);
    } catch (const std::bad_alloc&) {
        errOutOfMemory("frame allocation");
    }
    for (FrameTerm& term : frame.terms) {
        readExact(sec.vc, rd.row.data(), rowBytes);
        try {
            frmDecodeTerm(rd.row.data(), frame.ptbase, term);
        } catch (const std::bad_alloc&) {
            errOutOfMemory("frame allocation");
        }
    }
    return 1;
}

void frmDecodeTerm(const uint8_t* row, size_t width, FrameTerm& term) {
    auto word = [&](size_t i) { return static_cast<uint16_t>(row[2 * i] | row[2 * i + 1] << 8); };
    term.words.clear();
    // Word 0 of each vector sits at 0, `width` and 2 × `width` in the row.
    for (int v = 0; v < 3; ++v) term.control[v] = word(size_t(v) * width);
    // The words of the row that are not zero, found 64 bytes at a time (a
    // row of a large section is nearly all zero), as word indexes of their
    // vectors; the control words are not among them.
    std::vector<uint32_t>& found = rd.found;
    found.clear();
    const size_t total = 3 * width;
    // Index 0 of any vector is a control word and is skipped; the same index found in two vectors
    // is pushed twice and merged below.
    auto note = [&](size_t i) {
        if (word(i) == 0) return;
        const size_t index = i % width;
        if (index != 0) found.push_back(uint32_t(index));
    };
    auto load = [&](size_t byte) {
        uint64_t q;
        std::memcpy(&q, row + byte, sizeof q);
        return q;
    };
    size_t i = 0;
    // 32 words are 64 bytes, read as eight 8-byte loads through memcpy so alignment does not
    // matter; an all-zero block is skipped whole and the tail is scanned word by word.
    for (; i + 32 <= total; i += 32) {
        const size_t at = 2 * i;
        const uint64_t any = load(at) | load(at + 8) | load(at + 16) | load(at + 24) | load(at + 32) |
                             load(at + 40) | load(at + 48) | load(at + 56);
        if (any == 0) continue;
        for (size_t k = i; k < i + 32; ++k) note(k);
    }
    for (; i < total; ++i) note(i);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    term.words.reserve(found.size());
    for (uint32_t index : found) {
        TermWord w;
        w.index = index;
        // All three vectors are stored at the index, including any that are zero there.
        for (int v = 0; v < 3; ++v) w.vec[v] = word(size_t(v) * width + index);
        term.words.push_back(w);
    }
}

int frmFirstOwner(const FrameTerm& term, int count) { return term.first(TermVector::var, count); }

int frmBindFrames(SectionContext& sec) {
    for (;;) {
        std::unique_ptr<FrameRecord> frame;
        try {
            // A new record each round; only a bound frame moves into `sec.frames`, so a marker or
            // a skipped frame is freed when the loop continues.
            frame = std::make_unique<FrameRecord>();
        } catch (const std::bad_alloc&) {
            errOutOfMemory("creating bit map");
        }
        int result = frmRead(sec, *frame);
        if (result < 1) return result;
        // A frame without terms (an output minimized to nothing) has no
        // owner bit to bind it by: its output keeps no frame.
        if (frame->header.cnt == 0) continue;
        // Only term 0 decides the owner. Its index is below `nvar`, which frmRead made equal to
        // `nsym`, the size of `bound`.
        int owner = frmFirstOwner(frame->term(0), frame->header.nvar);
        if (owner < 0) errFatal(1011, "");
        // A later frame of the same owner replaces this pointer, while the earlier record stays
        // owned by `frames`.
        sec.bound[size_t(owner)] = frame.get();
        sec.frames.push_back(std::move(frame));
    }
}

void frmCheckIndexes(const SectionContext& sec, const DeviceRecord& device) {
    const long inputs = long(device.inputs.size()), cells = long(device.cells.size());
    for (const SymbolEntry& e : sec.entries) {
        // -1 is allowed as "none"; any other value must lie inside the device's input or cell
        // table.
        if (e.lin < -1 || e.lin >= inputs || e.lcell < -1 || e.lcell >= cells || e.lptcell < -1 ||
            e.lptcell >= cells)
            invalidFile();
    }
}
