// The absolute file for the simulator, written with option a or s in the
// term-frame container: magic 23333, version 5, the entries after binding
// and the term bodies with the polarities the fuse map was programmed with.
#include "absfile.h"

#include <cstring>
#include <strings.h>

#include "errors.h"
#include "files.h"
#include "jedec.h"
#include "jedecfile.h"
#include "messages.h"
#include "outfile.h"

namespace {

struct AbsState {
    FILE* stream = nullptr;
    std::string name;
    FrameHeader merged;  // the header of the chain being written
};
AbsState absf;

// Every record is flushed as it is written; a failure is a disk write error.
void check(bool written) {
    if (!written) errFatal(vcmsg::diskWrite, absf.name.c_str());
}

void writeBodies(const FrameRecord& f) {
    const std::vector<uint16_t> words = f.words();
    check(tfWriteFrameBody(absf.stream, words.data(), words.size()));
}

// A FIELD or GROUP symbol: the low four bits of its type.
bool isGroup(const SymbolEntry& s) { return symKind(s) == 1 || symKind(s) == 14; }

// The extensions of a register or latch whose plain name refers to it.
bool isStateExtension(const char* ext) {
    static const char* const kinds[] = {"d", "l", "j", "k", "s", "r", "t", "dq", "lq"};
    for (const char* k : kinds)
        if (strcasecmp(ext, k) == 0) return true;
    return false;
}

// One frame per OR-term chain in cell-id order: the first frame's header
// with the chain's term count, then the bodies in chain order.
void writeChains(const SectionContext& sec) {
    for (const OrTermEntry& e : sec.orTable) {
        if (!e.first) continue;
        uint32_t cnt = 0;
        for (const FrameRecord* f = e.first; f; f = f->next) cnt += uint32_t(f->count());
        if (cnt > 0xFFFF) errFatal(1029, "");  // no frame header can count the chain
        absf.merged = e.first->header;
        absf.merged.cnt = uint16_t(cnt);
        absf.merged.xorflag = 0;
        check(tfWriteFrameHeader(absf.stream, absf.merged));
        for (const FrameRecord* f = e.first; f; f = f->next) writeBodies(*f);
    }
}

// Arch 9: one frame per symbol with a frame, except internal names (a
// leading '.') and FIELD and GROUP symbols, numbered as the entries say.
void writeSymbolFrames(const SectionContext& sec, const std::vector<uint16_t>& cells) {
    for (size_t i = 0; i < sec.entries.size() && i < sec.bound.size(); ++i) {
        const FrameRecord* f = sec.bound[i];
        const SymbolEntry& s = sec.entries[i];
        if (!f || s.name[0] == '.' || isGroup(s)) continue;
        absf.merged = f->header;
        absf.merged.cell = cells[i];
        absf.merged.xorflag = 0;
        check(tfWriteFrameHeader(absf.stream, absf.merged));
        writeBodies(*f);
    }
}

// The FIELD and GROUP frames after the term frames, marked with 0x80. A
// group without a frame has nothing to write.
void writeGroupFrames(const SectionContext& sec, const std::vector<uint16_t>* cells) {
    for (size_t i = 0; i < sec.entries.size() && i < sec.bound.size(); ++i) {
        const FrameRecord* f = sec.bound[i];
        if (!f || !isGroup(sec.entries[i])) continue;
        FrameHeader h = f->header;
        h.fflags = uint16_t(h.fflags | tfFieldFrame);
        if (cells) h.cell = (*cells)[i];
        check(tfWriteFrameHeader(absf.stream, h));
        writeBodies(*f);
    }
}

}  // namespace

void absReset() { absf = AbsState{}; }
const std::string& absName() { return absf.name; }

void absCreate(const WriterView& v) {
    if (absf.stream) return;
    absf.name = v.besideSource(".abs");
    absf.merged = FrameHeader{};
    absf.stream = fileOpen(absf.name, "wb");
    if (!absf.stream) errFatal(vcmsg::couldNotOpen, absf.name.c_str());
}

void absNumberArch9(std::vector<SymbolEntry>& entries, const std::vector<FrameRecord*>& bound, int fpga,
                    std::vector<uint16_t>& cells) {
    cells.assign(entries.size(), 0);
    int16_t frameNo = 0, inputNo = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        SymbolEntry& s = entries[i];
        if (i < bound.size() && bound[i]) {
            cells[i] = uint16_t(++frameNo);
            s.lcell = frameNo;
        } else {
            s.lcell = -1;
        }
        if (fpga == 1)
            s.lin = (s.flags & tfRhsv) ? ++inputNo : int16_t(-1);
        else if (s.lin == 0)
            s.lin = -1;
    }
    for (SymbolEntry& s : entries) {
        if (s.ext[0] != '\0' || s.lcell != -1) continue;
        for (const SymbolEntry& t : entries) {
            if (std::strcmp(t.name, s.name) != 0 || !isStateExtension(t.ext)) continue;
            if (t.lcell >= 0) s.lcell = t.lcell;
            break;
        }
    }
}

void absWriteSection(const WriterView& v) {
    if (!absf.stream) absCreate(v);
    const SectionContext& sec = v.sec;
    const GeneralRecord& g = v.device().general;

    PassFileHeader h;
    h.magic = tfAbsMagic;
    h.version = tfAbsVersion;
    h.nsym = uint16_t(sec.entries.size());
    std::strncpy(h.design, sec.design.c_str(), sizeof h.design - 1);
    std::memcpy(h.part, sec.header.part, sizeof h.part);
    h.libFlags = sec.header.libFlags;
    h.libSize = sec.header.libSize;
    h.libOffset = sec.header.libOffset;
    h.textlen = uint16_t(sec.texts.size());
    // The map this compile programs, so that the simulator writes vectors
    // only into a JEDEC file that holds it.
    if (v.mapBuilt()) {
        h.mapKind = pfMapFuses;
        h.nfuses = v.map.nfuses;
        h.fuseSum = jedFuseChecksum(v.fuseBytes(), v.map.nfuses);
        h.fuseCrc = jfFuseCrc(v.fuseBytes(), v.map.nfuses);
    } else {
        h.mapKind = pfMapNone;
    }
    check(tfWriteHeader(absf.stream, h, sec.texts.data()));

    if (g.arch == 9) {
        std::vector<SymbolEntry> entries = sec.entries;
        std::vector<uint16_t> cells;
        absNumberArch9(entries, sec.bound, g.fpga, cells);
        check(tfWriteEntries(absf.stream, entries));
        writeSymbolFrames(sec, cells);
        writeGroupFrames(sec, &cells);
    } else {
        check(tfWriteEntries(absf.stream, sec.entries));
        writeChains(sec);
        writeGroupFrames(sec, nullptr);
    }
}

void absWriteMarker(uint16_t flags) { check(tfWriteMarker(absf.stream, flags)); }

void absClose() { outCloseStream(absf.stream, absf.name); }
