// VC<id> read section by section: each record through the field tables of
// the term-frame format, every count checked against the bytes the file
// still holds before anything is allocated for it.
#include "vcread.h"

#include <cctype>
#include <cstring>
#include <new>

#include "errors.h"
#include "files.h"
#include "messages.h"
#include "pass.h"
#include "paths.h"

namespace {

struct ReaderState {
    std::string name;     // VC<id>
    long long size = 0;   // bytes of the file
};
ReaderState rd;

[[noreturn]] void shortRead() { errFatal(vcmsg::diskRead, rd.name.c_str()); }

[[noreturn]] void invalidFile() {
    errReport(vcmsg::invalidFile, "intermediate file");
    errFatal(-1, nullptr);
}

long long bytesLeft(FILE* f) {
    long pos = std::ftell(f);
    return pos < 0 ? 0 : rd.size - pos;
}

void readExact(FILE* f, void* buf, size_t n) {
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
    std::memcpy(sec.libent, bytes + pfh::part.offset, libEntrySize);
    if (sec.header.magic != tfMagic) {
        errReport(vcmsg::invalidFile, "intermediate file");
        return 0;
    }
    sec.texts.clear();
    if (sec.header.textlen != 0) {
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
    for (size_t i = 0; i < design.size(); ++i)
        if (std::isspace(static_cast<unsigned char>(design[i]))) {
            design.resize(i);
            break;
        }
    sec.design = design;
    sec.fmt = sec.header.fmt;
    sec.entries.clear();
    sec.bound.clear();
    sec.frames.clear();
    if (bytesLeft(sec.vc) < static_cast<long long>(sec.nsym) * tfEntrySize) shortRead();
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
        if (e.demorg != 0) e.flags ^= tfLpol;
    }
}

int frmRead(SectionContext& sec, FrameRecord& frame) {
    uint8_t bytes[tfFrameHeaderSize];
    readExact(sec.vc, bytes, sizeof bytes);
    frame.header = tfDecodeFrameHeader(std::span<const uint8_t, tfFrameHeaderSize>(bytes, tfFrameHeaderSize));
    if (frame.header.fflags & tfEndOfSection) return 0;
    if (frame.header.fflags & tfEndOfFile) return -1;
    // Every frame has one column per symbol of its section; any other width
    // would make the owner and literal columns name entries that are not there.
    if (frame.header.nvar != sec.nsym) invalidFile();
    frame.ptbase = tfPtbase(frame.header.nvar);
    frame.termWords = 3 * frame.ptbase;
    frame.totalWords = size_t(frame.header.cnt) * frame.termWords;
    frame.fileSize = tfFrameHeaderSize + 2 * frame.totalWords;
    if (bytesLeft(sec.vc) < static_cast<long long>(2 * frame.totalWords)) shortRead();
    try {
        frame.matrix.assign(frame.totalWords, 0);
    } catch (const std::bad_alloc&) {
        errOutOfMemory("frame allocation");
    }
    std::vector<uint8_t> body(2 * frame.totalWords);
    readExact(sec.vc, body.data(), body.size());
    for (size_t i = 0; i < frame.totalWords; ++i)
        frame.matrix[i] = static_cast<uint16_t>(body[2 * i] | body[2 * i + 1] << 8);
    return 1;
}

int frmFirstOwner(int first, int count, const uint16_t* var) {
    for (int i = first < 0 ? 0 : first; i < count; ++i)
        if (tfTestBit(var, unsigned(i))) return i;
    return -1;
}

int frmBindFrames(SectionContext& sec) {
    for (;;) {
        std::unique_ptr<FrameRecord> frame;
        try {
            frame = std::make_unique<FrameRecord>();
        } catch (const std::bad_alloc&) {
            errOutOfMemory("creating bit map");
        }
        int result = frmRead(sec, *frame);
        if (result < 1) return result;
        // A frame without terms (an output minimized to nothing) has no
        // owner bit to bind it by: its output keeps no frame.
        if (frame->header.cnt == 0) continue;
        int owner = frmFirstOwner(0, frame->header.nvar, frame->var(0));
        if (owner < 0) errFatal(1011, "");
        sec.bound[size_t(owner)] = frame.get();
        sec.frames.push_back(std::move(frame));
    }
}

void frmCheckIndexes(const SectionContext& sec, const DeviceRecord& device) {
    const long inputs = long(device.inputs.size()), cells = long(device.cells.size());
    for (const SymbolEntry& e : sec.entries) {
        if (e.lin < -1 || e.lin >= inputs || e.lcell < -1 || e.lcell >= cells || e.lptcell < -1 ||
            e.lptcell >= cells)
            invalidFile();
    }
}
