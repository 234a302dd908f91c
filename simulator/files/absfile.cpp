// Reader of the absolute file through the term-frame records of the shell.
// Every count of the file is checked against the bytes left before anything
// is allocated for it; the lookups of the signal table answer for kesta from
// the device's tables, for pirla from the virtual model.
#include "absfile.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "errors.h"
#include "files.h"
#include "front/callouts.h"
#include "front/lists.h"
#include "front/messages.h"
#include "front/run.h"
#include "front/runfiles.h"
#include "front/tables.h"
#include "front/tokens.h"
#include "library.h"
#include "pass.h"

namespace {

// Compared against the low four bits of a symbol's type in absBuildFields.
constexpr int typeField = 1;

// The open file and the virtual-model lookups; absReset replaces both, so lookups set before a
// reset are lost.
struct AbsState {
    AbsFile file;
    AbsVirtualLookups lookups;
};
AbsState af;

[[noreturn]] void shortRead() { errFatal(smShortRead, af.file.name.c_str()); }

// size comes from absOpen and pos is advanced only by readBytes, so this holds only while every
// read goes through readBytes.
long bytesLeft() { return af.file.size - af.file.pos; }

// Reads exactly size bytes; a short read is fatal 31.
void readBytes(void* out, size_t size) {
    // A zero-length block never touches the stream, even when none is open.
    if (size == 0) return;
    if (!af.file.stream || std::fread(out, 1, size, af.file.stream) != size) shortRead();
    af.file.pos += static_cast<long>(size);
}

// A block whose size the file declares: more than the file still holds is
// a damaged file, not a reason to allocate.
void checkDeclared(size_t size) {
    // Example: with 100 bytes left, a declared block of 120 is fatal before anything of 120 bytes
    // is allocated.
    if (size > static_cast<size_t>(bytesLeft())) absBadFormat();
}

// ftell gives -1 on failure; that is clamped to 0, so any later non-empty declared block fails
// checkDeclared.
void absOpen() {
    AbsFile& f = af.file;
    f.name = simCompiledName(".abs");
    // A regular file of bounded size only, closed by absClose and the reset.
    f.stream = runOpenInput(f.name, runAbsoluteLimit);
    if (std::fseek(f.stream, 0, SEEK_END) == 0) f.size = std::ftell(f.stream);
    if (f.size < 0) f.size = 0;
    std::fseek(f.stream, 0, SEEK_SET);
    f.pos = 0;
}

// A wrong magic is a damaged file, while a right magic with another version is reported as an old
// format; the texts block is checked against the bytes left before it is read in one piece.
void absReadHeader() {
    AbsFile& f = af.file;
    uint8_t raw[passHeaderSize];
    readBytes(raw, sizeof raw);
    f.header = pfDecodeHeader(std::span<const uint8_t, passHeaderSize>(raw, passHeaderSize));
    if (f.header.magic != tfAbsMagic) absBadFormat();
    if (f.header.version != tfAbsVersion) errFatal(smOldFormat, f.name.c_str());
    if (f.header.textlen != 0) {
        checkDeclared(f.header.textlen);
        f.texts.assign(f.header.textlen, '\0');
        readBytes(f.texts.data(), f.texts.size());
    }
}

// The symbol types that kesta requires to have a pin.
bool pinBound(uint8_t type) { return type == 2 || type == 5 || type == 9 || type == 10; }

// The table's size is checked before resize, and fieldFrames gets one null per symbol for
// absAttachField to fill. In the virtual build only types 2 and 5 need a pin, and only when JEDEC
// output is on; _CLOCK and _COE are given pins 1 and 2; a pinless symbol with no cell or with
// tfRhsv gets input 0, and an input without a cell loses tfDpol.
void absReadSymbols() {
    AbsFile& f = af.file;
    f.nsym = f.header.nsym;
    checkDeclared(static_cast<size_t>(f.nsym) * tfEntrySize);
    f.symbols.resize(f.nsym);
    f.fieldFrames.assign(f.nsym, nullptr);
    for (SymbolEntry& s : f.symbols) {
        uint8_t raw[tfEntrySize];
        readBytes(raw, sizeof raw);
        s = tfDecodeEntry(std::span<const uint8_t, tfEntrySize>(raw, tfEntrySize));
    }
    if (!simVirtual()) {
        for (const SymbolEntry& s : f.symbols)
            if (s.pin == 0 && pinBound(s.type)) errFatal(smPinUndefined, s.name);
        return;
    }
    const bool jedec = simOption(optJedec);
    for (SymbolEntry& s : f.symbols) {
        if (jedec && s.pin == 0 && (s.type == 2 || s.type == 5)) errFatal(smPinUndefined, s.name);
        if (std::strcmp(s.name, "_CLOCK") == 0) s.pin = 1;
        if (std::strcmp(s.name, "_COE") == 0) s.pin = 2;
        if (s.pin == 0 && (s.lcell == -1 || (s.flags & tfRhsv))) s.lin = 0;
        if (s.lin >= 0 && s.lcell == -1) s.flags = static_cast<uint8_t>(s.flags & ~tfDpol);
    }
}

bool sameText(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool isIo(const SymbolEntry& s) { return std::strcmp(s.ext, "io") == 0; }

// kesta: an input pin of the device, or an output whose cell carries state.
bool kestaQualifies(const SymbolEntry& s) {
    const DeviceRecord& d = simCallouts().device();
    if (s.lin >= 0 && (s.flags & tfRhsv) && static_cast<size_t>(s.lin) < d.inputs.size() &&
        d.inputs[s.lin].ctype != 0 && !isIo(s))
        return true;
    if (s.lcell >= 0 && (s.flags & tfLhsv) && static_cast<size_t>(s.lcell) < d.cells.size()) {
        const CellRecord& c = d.cells[s.lcell];
        if (c.prim != 0 && c.type != 9 && c.type != 11) return true;
    }
    return false;
}

// A lookup that is not set counts as a no, except extensionCode, whose absence gives code 0, which
// qualifies.
bool virtualQualifies(int index) {
    const SymbolEntry& s = af.file.symbols[index];
    const AbsVirtualLookups& v = af.lookups;
    if (s.lin >= 0 && (s.flags & tfRhsv) && v.inputHasCode && v.inputHasCode(index) && !isIo(s)) return true;
    if (s.lcell >= 0 && (s.flags & tfLhsv) && v.hasRoutines && v.hasRoutines(index)) {
        const int code = v.extensionCode ? v.extensionCode(index) : 0;
        if (code != 9 && code != 11) return true;
    }
    return false;
}

bool holdsState(const SymbolEntry& s) {
    const DeviceRecord& d = simCallouts().device();
    return s.lcell >= 0 && (s.flags & tfLhsv) && static_cast<size_t>(s.lcell) < d.cells.size() &&
           d.cells[s.lcell].prim != 0;
}

}  // namespace

// The stream is closed before the state is replaced, since the reset drops the only pointer to it.
void absReset() {
    if (af.file.stream) std::fclose(af.file.stream);
    af = AbsState{};
}

// The header must be read before the symbols, whose count it gives; the term frames that follow
// are read by the caller through absReadFrame.
void absLoad() {
    absOpen();
    absReadHeader();
    absReadSymbols();
}

void absBadFormat() { errFatal(smFormat, af.file.name.c_str()); }

// Returns 0 with an empty body at an end-of-section or end-of-file frame, 1 otherwise. The body is
// cnt rows of tfRowWords(nvar) words, each stored low byte first: bytes 0x34, 0x12 give 0x1234. In
// the virtual build a frame with no rows returns before reading a body.
int absReadFrame(TermFrame& frame) {
    uint8_t raw[tfFrameHeaderSize];
    readBytes(raw, sizeof raw);
    frame.header = tfDecodeFrameHeader(std::span<const uint8_t, tfFrameHeaderSize>(raw, tfFrameHeaderSize));
    frame.body.clear();
    if (frame.header.fflags & (tfEndOfSection | tfEndOfFile)) return 0;
    // A frame's columns are symbols of the table; more is a damaged file.
    if (frame.header.nvar > af.file.nsym) absBadFormat();
    if (simVirtual() && frame.header.cnt == 0) return 1;
    const size_t words = frame.header.cnt * tfRowWords(frame.header.nvar);
    checkDeclared(words * 2);
    std::vector<uint8_t> bytes(words * 2);
    readBytes(bytes.data(), bytes.size());
    frame.body.resize(words);
    for (size_t i = 0; i < words; ++i)
        frame.body[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return 1;
}

// The stream is set to null so that a later absReset does not close it again.
void absClose() {
    if (af.file.stream) std::fclose(af.file.stream);
    af.file.stream = nullptr;
}

const std::string& absName() { return af.file.name; }
const AbsFile& absFile() { return af.file; }
int absSymbolCount() { return af.file.nsym; }
SymbolEntry& absSymbol(int index) { return af.file.symbols[static_cast<size_t>(index)]; }
std::vector<SymbolEntry>& absSymbols() { return af.file.symbols; }
const char* absDeviceName() { return af.file.header.part; }
const char* absDesignName() { return af.file.header.design; }

// The texts are NUL-separated; index i skips i NULs. Example: "ab\0cd\0" with index 1 starts at 3,
// ends at 5 and gives "cd"; index 2 starts at 6, which is the size, and gives "".
std::string absHeaderText(int index) {
    const std::string& t = af.file.texts;
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t end = t.find('\0', start);
        if (end == std::string::npos) return "";
        start = end + 1;
    }
    if (start >= t.size()) return "";
    const size_t end = t.find('\0', start);
    return t.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// An out-of-range symbol is ignored. Only the pointer is stored, so the frame must outlive every
// absFieldFrame call.
void absAttachField(int symbol, const TermFrame* frame) {
    if (symbol >= 0 && symbol < af.file.nsym) af.file.fieldFrames[symbol] = frame;
}

const TermFrame* absFieldFrame(int symbol) {
    return symbol >= 0 && symbol < af.file.nsym ? af.file.fieldFrames[symbol] : nullptr;
}

// Each FIELD symbol gets a field entry, and its frame is required. In a row, the word block after
// tfPtbase(nvar) words marks member columns and the block after that gives their polarity; each
// marked column appends an identifier token named after that symbol, with tokPositive when its
// polarity bit is set.
void absBuildFields() {
    AbsFile& f = af.file;
    for (int i = 0; i < f.nsym; ++i) {
        const SymbolEntry& s = f.symbols[i];
        if ((s.type & 0x0F) != typeField) continue;
        FieldEntry* field = fldNew(s.name);
        const TermFrame* frame = f.fieldFrames[i];
        if (!frame) absBadFormat();  // a FIELD symbol without its frame
        const size_t words = tfPtbase(frame->header.nvar);
        const unsigned columns = std::min<unsigned>(frame->header.nvar, static_cast<unsigned>(f.nsym));
        for (size_t r = 0; r < frame->header.cnt; ++r) {
            const uint16_t* dat = frame->row(r) + words;
            const uint16_t* pol = dat + words;
            for (unsigned col = 0; col < columns; ++col) {
                if (!tfTestBit(dat, col)) continue;
                const uint8_t flags = tfTestBit(pol, col) ? tokPositive : 0;
                tokListAppend(tokMake(tcIdent, f.symbols[col].name, flags), &field->members);
            }
        }
    }
}

// Returns the first symbol of that name that qualifies for the running build, else the first of
// that name, else -1 (also for a null name).
int absFindSignal(const char* name) {
    if (!name) return -1;
    const AbsFile& f = af.file;
    int first = -1;
    for (int i = 0; i < f.nsym; ++i) {
        const SymbolEntry& s = f.symbols[i];
        if (!sameText(s.name, name)) continue;
        if (first < 0) first = i;
        if (simVirtual() ? virtualQualifies(i) : kestaQualifies(s)) return i;
    }
    return first;
}

// Each entry is the feedback partner's index or the symbol's own; symbols skipped by a continue
// keep the 0 set by assign. When several candidates match, the last one wins. In kesta a candidate
// is a same-name tfRhsv symbol whose input has itype 7, 16, 11 or 23 and ctype 0; in the virtual
// build it is one whose input code is 0, where the code comes from inputCode for an FPGA and from
// the input's ctype otherwise.
void absFeedbackPartners(std::vector<int16_t>& table) {
    const AbsFile& f = af.file;
    const DeviceRecord& d = simCallouts().device();
    table.assign(f.nsym, 0);
    const AbsVirtualLookups& v = af.lookups;
    for (int i = 0; i < f.nsym; ++i) {
        const SymbolEntry& s = f.symbols[i];
        int partner = -1;
        if (!simVirtual()) {
            if (!holdsState(s)) continue;
            for (int j = 0; j < f.nsym; ++j) {
                const SymbolEntry& c = f.symbols[j];
                if (!sameText(c.name, s.name) || !(c.flags & tfRhsv)) continue;
                if (c.lin < 0 || static_cast<size_t>(c.lin) >= d.inputs.size()) continue;
                const InputRecord& in = d.inputs[c.lin];
                const int it = in.itype;
                if ((it == 7 || it == 16 || it == 11 || it == 23) && in.ctype == 0) partner = j;
            }
        } else {
            if (s.lcell < 0 || !(s.flags & tfLhsv) || !v.hasRoutines || !v.hasRoutines(i)) continue;
            for (int j = 2; j < f.nsym; ++j) {
                const SymbolEntry& c = f.symbols[j];
                if (!sameText(c.name, s.name) || !(c.flags & tfRhsv)) continue;
                int code = 0;
                if (simCallouts().device().general.fpga != 0)
                    code = v.inputCode ? v.inputCode(j) : 0;
                else if (c.lin >= 0 && static_cast<size_t>(c.lin) < d.inputs.size())
                    code = d.inputs[c.lin].ctype;
                if (code == 0) partner = j;
            }
        }
        table[i] = static_cast<int16_t>(partner >= 0 ? partner : i);
    }
}

// kesta takes the first device cell with the current cell's cid and pin and the given type; the
// virtual build copies lcell from the first same-name tfLhsv symbol whose extension code equals
// type. With no match, lcell stays as it was.
void absRebindCell(int symbol, int type) {
    AbsFile& f = af.file;
    if (symbol < 0 || symbol >= f.nsym) return;
    SymbolEntry& s = f.symbols[symbol];
    if (!simVirtual()) {
        const std::vector<CellRecord>& cells = simCallouts().device().cells;
        if (s.lcell < 0 || static_cast<size_t>(s.lcell) >= cells.size()) return;
        const CellRecord& cur = cells[s.lcell];
        for (size_t i = 0; i < cells.size(); ++i)
            if (cells[i].cid == cur.cid && cells[i].pin == cur.pin && cells[i].type == type) {
                s.lcell = static_cast<int16_t>(i);
                return;
            }
        return;
    }
    const AbsVirtualLookups& v = af.lookups;
    for (int i = 0; i < f.nsym; ++i) {
        const SymbolEntry& c = f.symbols[i];
        if ((c.flags & tfLhsv) && sameText(c.name, s.name) && v.extensionCode && v.extensionCode(i) == type) {
            s.lcell = c.lcell;
            return;
        }
    }
}

// Returns 0 when the texts match once spaces and tabs are ignored wherever they stand, and 1
// otherwise; a null counts as empty. Example: "A B" against "AB\t" gives 0.
int hdrTextsEqual(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    for (;;) {
        while (*a == ' ' || *a == '\t') ++a;
        while (*b == ' ' || *b == '\t') ++b;
        if (*a != *b) return 1;
        if (*a == '\0') return 0;
        ++a, ++b;
    }
}

// The lookups are copied into the state, which absReset clears, so they must be set after each
// reset.
void absSetVirtualLookups(const AbsVirtualLookups& lookups) { af.lookups = lookups; }
