// The BLIF writer. Its columns and rows are those of the Berkeley PLA file
// of the same section; the names are listed eight to a line, every further
// line continued after a backslash, and the file ends with a Ctrl-Z.
#include "blif.h"

#include <new>

#include "berkeleypla.h"
#include "errors.h"
#include "road/jedec.h"
#include "road/messages.h"
#include "road/outfile.h"

namespace {

// After every eighth name the list continues on a new line: a backslash, then nine blanks. Nine
// blanks match the width of ".inputs  " and ".outputs ", so the names line up under the first
// line's names.
constexpr int namesPerLine = 8;
constexpr int endOfText = 26;

struct BlifState {
    // Holds one byte per symbol and is sized to sec.nsym in blifWrite. It must be sized before
    // plaMarkColumns writes into it.
    std::vector<uint8_t> usage;  // per symbol: plaUseInput, plaUseOutput
};
BlifState blif;

// ".inputs  " or ".outputs " and the names of the columns with the bit.
void writeNames(FILE* f, const SectionContext& sec, const DeviceRecord& d, uint8_t bit) {
    // n counts the names already written. For 9 input columns, names 1 to 8 go on the keyword's
    // line and name 9 goes after the continuation. With no column carrying the bit, only the
    // newline is written.
    int n = 0;
    for (int s = 0; s < sec.nsym; ++s) {
        if (!(blif.usage[size_t(s)] & bit)) continue;
        if (n == 0)
            std::fputs(bit == plaUseInput ? ".inputs  " : ".outputs ", f);
        else if (n % namesPerLine == 0)
            std::fputs("\\\n         ", f);
        ++n;
        // plaColumnName ends each name with a blank, so the names need no separator of their own.
        std::fputs(plaColumnName(sec, d, s, bit).c_str(), f);
    }
    std::fputs("\n", f);
}

// Visits, in symbol order, each symbol that has a frame and passes plaTakesPart. Marking and row
// writing both use it, so they walk the same frames in the same order.
template <class Fn>
void forEachFrame(const SectionContext& sec, Fn fn) {
    for (int s = 0; s < sec.nsym; ++s)
        if (const FrameRecord* f = sec.frameOf(s); f && plaTakesPart(sec.entries[size_t(s)])) fn(*f);
}

}  // namespace

// Called both before and after blifWrite. A run never sees the previous run's usage, and its
// memory is dropped afterwards.
void blifReset() { blif = BlifState{}; }

void blifHeader(FILE* f, const WriterView& v) {
    const SectionContext& sec = v.sec;
    const LibraryContext& lib = v.lib;
    std::fputs("# Berkeley Logic Interchange Format generated using ", f);
    std::fprintf(f, "%s v%s\n# \n# %-16s%s\n", "Vorn(QX)", "4.8a", "Serial#", v.serial.c_str());
    std::fprintf(f, "# %-16s%s  Library %s-%d-%d\n", "Device", sec.part.c_str(), lib.header.rev.c_str(),
                 int(lib.header.revnum), int(lib.device.general.devrev));
    std::fprintf(f, "# %-16s%s", "Created", jedCreatedText(v.started).c_str());
    for (int k = 0; k < jedLabels; ++k)
        std::fprintf(f, "# %-16s%s\n", jedLabelNames[k], jedHeaderText(sec.texts, k).c_str());
    std::fprintf(f, "#\n.module %s\n", jedHeaderText(sec.texts, 0).c_str());
}

void blifMarkColumns(const SectionContext& sec, const FrameRecord& frame) {
    plaMarkColumns(sec, frame, blif.usage);
}

void blifWriteRows(const SectionContext& sec, const FrameRecord& frame, FILE* f) {
    // Rows keep their frame order; plaLiveRow leaves out the rows that are not written.
    for (int r = 0; r < frame.count(); ++r)
        if (plaLiveRow(frame, r)) std::fputs((plaRowText(sec, frame, r, blif.usage) + "\n").c_str(), f);
}

void blifWrite(const WriterView& v) {
    blifReset();
    const SectionContext& sec = v.sec;
    outWriteFile(v.besideSource(".blf"), [&](FILE* f) {
        blifHeader(f, v);
        try {
            // Every symbol starts unmarked. A failed allocation becomes the fatal out-of-memory
            // message instead of an exception leaving outWriteFile.
            blif.usage.assign(size_t(sec.nsym), 0);
        } catch (const std::bad_alloc&) {
            errFatal(vcmsg::outOfMemory, "");
        }
        // All frames are marked before either list is written. The .inputs and .outputs lists hold
        // the union of every frame's columns, and each row is then printed over exactly those
        // columns.
        forEachFrame(sec, [&](const FrameRecord& fr) { blifMarkColumns(sec, fr); });
        writeNames(f, sec, v.device(), plaUseInput);
        writeNames(f, sec, v.device(), plaUseOutput);
        forEachFrame(sec, [&](const FrameRecord& fr) { blifWriteRows(sec, fr, f); });
        std::fputs(".end\n", f);
        // The text is flushed before the end-of-text byte 26 goes out as the last character.
        std::fflush(f);
        std::fputc(endOfText, f);
    });
    blifReset();
}
