// The JEDEC rewrite of option j. The design's JEDEC file is copied to a
// temporary <dir>tmpkest<pid>-<n>.im of the run's own without its earlier P,
// V and QV fields, the P field and every vector's V field are appended
// there, and at the end of the run a second temporary of the run's own
// beside the JEDEC file receives the copy with the QV field and a new
// transmission checksum; once it is complete it waits for the run's commit
// (simCommitOutputs), which renames it over the JEDEC file together with the
// listings. Runs at once in one directory so never share a file, and an
// interrupt removes both temporaries. Both are written as text: every
// newline as CR LF. The vectors go only into the file of the design that
// was simulated (its Name, device and fuse map as the absolute file gives
// them), only when its own checksums hold, and only when it is still the
// file that was read, or differs from it only in the vectors another run
// wrote meanwhile: from that last look through the rename the run holds the
// file's lock (jedlock), which pass C holds while it replaces the file.
#include "jedvectors.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "errors.h"
#include "files.h"
#include "front/messages.h"
#include "front/order.h"
#include "front/run.h"
#include "front/runfiles.h"
#include "front/tables.h"
#include "jedecfile.h"
#include "jedlock.h"
#include "library.h"
#include "passfile.h"
#include "sigguard.h"
#include "textformat.h"

namespace {

constexpr char stx = 2, etx = 3;
constexpr int codeNoPowerPins = 1037;

struct JedecState {
    std::string setup;  // the pin marks of the set-up: blank, then pins 1 to npins
    std::string pins;   // the vector being recorded
    // What the pin marks are made from: the device's pin count, its input
    // records and its fpga byte.
    int npins = 0;
    uint8_t fpga = 0;
    std::vector<InputRecord> inputs;
    // The pins the simulation took at a level though no signal stands for
    // them (an enable pin enabling): each V field drives them so.
    std::vector<std::pair<int, char>> assumed;
    std::string jedName, tmpName, newName;
    FILE* tmp = nullptr;  // the copy, while it is written
    FILE* out = nullptr;  // the new JEDEC file, while it is written
    bool prepared = false;  // the copy exists
    bool replacing = false;  // the new file exists
    std::unique_ptr<JedecLock> lock;  // from the last look through the rename
    int tmpGuard = -1, newGuard = -1;  // their slots for an interrupt
    uint32_t vectors = 0;
    bool expecting = false;  // the contents are compared with expected
    JedecExpected expected;
    RunFileId readId;     // the file as it was read
    std::string readBytes;  // its bytes then
    std::string refusal;  // why the file does not receive the vectors; empty: it does
};
JedecState jed;

[[noreturn]] void cannotWrite(const std::string& name) { errFatal(smWrite, name.c_str()); }

// Writes text with every newline as CR LF; a short write is fatal 24.
void put(FILE* f, std::string_view text, const std::string& name) {
    for (char c : text) {
        if (c == '\n' && std::fputc('\r', f) == EOF) cannotWrite(name);
        if (std::fputc(static_cast<unsigned char>(c), f) == EOF) cannotWrite(name);
    }
}

void flushChecked(FILE* f, const std::string& name) {
    if (std::fflush(f) != 0 || std::ferror(f)) cannotWrite(name);
}

// The whole file as text (CR LF, LF and a lone CR each one newline).
std::string readText(const std::string& name, int openCode) {
    FILE* f = fileOpen(name, "rt");
    if (!f) errFatal(openCode, name.c_str());
    std::string text;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    fileClose(f);
    if (failed) errFatal(23, name.c_str());
    return text;
}

// Bytes as a text stream reads them: CR LF and a lone CR each a newline.
std::string asText(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') {
            text += bytes[i];
            continue;
        }
        text += '\n';
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
    return text;
}

// The JEDEC file's bytes as they are, and its identity as it was opened: a
// regular file only, never waiting on a pipe.
std::string readJedec(const std::string& name, RunFileId* id) {
    FILE* f = runOpenInput(name, runJedecLimit, id);
    if (!f) errFatal(smOpen, name.c_str());
    std::string bytes;
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) errFatal(23, name.c_str());
    return bytes;
}

std::string hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

// Fuse counts beyond this are no device's: the map is not read.
constexpr uint32_t checkedFuses = 1u << 24;

// Why the file's fields or its own checksums show it damaged, its bytes as
// they are; empty when they hold (or it has no ETX, which the copy
// reports). The header and every field end with '*' before the ETX: a
// field left open would run into the fields the copy adds. The
// transmission checksum after the ETX is the sum of the bytes up to it; one
// of 0000, or none, stands for none, as the format allows, and anything
// else that is not four hex digits is damage (a file cut by a few bytes).
// The fuse checksum of the C field is the sum of the fuses the L fields set
// over the QF fuses; without a QF field there is no map to sum.
std::string damage(const std::string& bytes) {
    const JedecFacts f = jfRead(bytes, true, checkedFuses);
    if (!f.hasEtx) return "";
    if (!f.complete) return "no * ends its header";
    if (!f.fieldsEnded) return "no * ends its last field";
    if (f.transmitMalformed) return "transmission checksum not four hex digits";
    if (f.hasTransmit && f.transmit != 0 && f.transmit != f.transmitSum)
        return "transmission checksum " + hex4(f.transmit) + ", its bytes " + hex4(f.transmitSum);
    if (!f.hasChecksum || !f.hasFuseCount) return "";
    if (!f.mapRead) return "fuse checksum " + hex4(f.checksum) + ", its fuse map unreadable";
    if (f.checksum != f.fuseSum)
        return "fuse checksum " + hex4(f.checksum) + ", its fuses " + hex4(f.fuseSum);
    return "";
}

// Why the file is not the one the expected design was compiled into; empty
// when it is, the file's texts quoted whole (txtPrintable). A design whose
// map pass C does not make (one fitted outside) has nothing to compare.
std::string mismatch(const std::string& text, const JedecExpected& e) {
    if (e.mapKind == pfMapNone) return "";
    if (e.mapKind != pfMapFuses) return "the absolute file names no fuse map";
    const JedecFacts f = jfRead(text, true, e.nfuses);
    if (!jfLineIs(f, "Name", e.name)) {
        const std::string other = jfLineText(f, "Name");
        return other.empty() ? "no design named in it"
                             : "design " + other + ", not " + txtPrintable(jfHeaderSafe(e.name));
    }
    if (!jfDeviceIs(f, e.part)) {
        const std::string line = jfLineText(f, "Device");
        const std::string other = line.substr(0, line.find(' '));
        return other.empty() ? "no device named in it" : "device " + other + ", not " + txtPrintable(e.part);
    }
    if (f.hasChecksum && f.checksum != e.fuseSum)
        return "fuse checksum " + hex4(f.checksum) + ", the absolute file's " + hex4(e.fuseSum);
    if (!f.hasChecksum || !f.hasFuseCount || f.fuseCount != e.nfuses || !f.mapRead || f.fuseCrc != e.fuseCrc)
        return "fuse map not the absolute file's";
    return "";
}

[[noreturn]] void refuse(const std::string& why) {
    errFatal(smVectorsRefused, (jed.jedName + " (" + why + ")").c_str());
}

// A temporary of the run's own in the JEDEC file's directory (so that the
// rename replaces the file in one step), guarded against interrupts from
// the moment it exists.
FILE* createTemporary(const char* ext, std::string* name, int* slot) {
    const size_t slash = jed.jedName.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : jed.jedName.substr(0, slash + 1);
    SigHeld held;
    FILE* f = runCreateUnique(dir, "tmpkest", ext, name);
    if (f) *slot = runGuard(*name);
    return f;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A field's identifier: its first character after blanks and line ends, and
// the one after it (a QV field is told by both).
struct FieldId {
    char first = 0, second = 0;
};
FieldId fieldId(std::string_view field) {
    size_t i = 0;
    while (i < field.size() && isBlank(field[i])) ++i;
    FieldId id;
    if (i < field.size()) id.first = upper(field[i]);
    if (i + 1 < field.size()) id.second = upper(field[i + 1]);
    return id;
}

bool isQv(FieldId id) { return id.first == 'Q' && id.second == 'V'; }
bool isVectorField(FieldId id) { return id.first == 'P' || id.first == 'V'; }

// The JEDEC text up to its ETX without its P, V and QV fields, wherever
// they stand; every other field is kept. The header runs to the first '*';
// every '*' after it ends a field.
std::string copyWithoutVectors(const std::string& text) {
    const size_t from = text.find(stx);
    const size_t end = text.find(etx, from == std::string::npos ? 0 : from);
    if (end == std::string::npos) errFatal(23, (jed.jedName + " (no ETX: the file ends early)").c_str());
    const std::string_view body(text.data(), end);
    const size_t star = body.find('*');
    if (star == std::string_view::npos) return std::string(body);
    std::string out(body.substr(0, star + 1));
    for (size_t p = star + 1;;) {
        const size_t next = body.find('*', p);
        const std::string_view field = body.substr(p, next == std::string_view::npos ? next : next - p);
        const FieldId id = fieldId(field);
        const bool kept = !isVectorField(id) && !isQv(id);
        if (next == std::string_view::npos) {
            // What stands between the last '*' and the ETX.
            if (kept) out.append(field);
            break;
        }
        if (kept) {
            out.append(field);
            out.push_back('*');
        }
        p = next + 1;
    }
    return out;
}

// The fields a run writes (P, V, QV) aside, the text it copies; empty for
// a file without ETX.
std::string withoutVectors(const std::string& bytes) {
    const std::string text = asText(bytes);
    const size_t from = text.find(stx);
    if (text.find(etx, from == std::string::npos ? 0 : from) == std::string::npos) return "";
    return copyWithoutVectors(text);
}

// Whether the file may be replaced: it is still the one read (the same
// file, size and times, and the same contents: a change within one tick of
// the file times keeps the times), or another run has only put its own
// vectors into it since (it is whole, and but for its P, V and QV fields
// it is the text read), so this run's vectors take their place.
bool unchanged() {
    RunFileId now;
    std::string bytes;
    if (!runFileIdOf(jed.jedName, &now) || !runReadRegular(jed.jedName, runJedecLimit, &bytes)) return false;
    if (now == jed.readId && bytes == jed.readBytes) return true;
    const std::string copied = withoutVectors(bytes);
    return !copied.empty() && damage(bytes).empty() && copied == withoutVectors(jed.readBytes);
}

// The position in front of which the QV field goes: the start of the first
// G field (and, in the virtual build, of the first X field), behind the
// header; npos when there is none.
size_t qvPosition(std::string_view body) {
    const size_t star = body.find('*');
    if (star == std::string_view::npos) return std::string_view::npos;
    for (size_t p = star + 1; p < body.size();) {
        const size_t next = body.find('*', p);
        if (next == std::string_view::npos) break;
        const char id = fieldId(body.substr(p, next - p)).first;
        if (id == 'G' || (simVirtual() && id == 'X')) return p;
        p = next + 1;
    }
    return std::string_view::npos;
}

// The final text from the copy: the '*' that ends its last field gives way
// to "*", ETX and the checksum, and the QV field goes before the G field
// (a file without one gets none).
std::string finalText(std::string copy) {
    if (!copy.empty() && copy.back() == '*') copy.pop_back();
    const std::string count = std::to_string(jed.vectors);
    const size_t at = qvPosition(copy);
    if (at == std::string::npos) {
        // no G field to stand before
    } else if (at < copy.size() && isBlank(copy[at])) {
        copy.insert(at, "\nQV" + count + "*");
    } else {
        copy.insert(at, "QV" + count + "\n*");
    }
    copy += '*';
    copy += etx;
    char sum[8];
    std::snprintf(sum, sizeof sum, "%04X", jedChecksum(copy));
    return copy + sum;
}

char vectorChar(int actual, bool polMatch, bool levelWritten) {
    switch (actual) {
    case tvH: return polMatch ? 'H' : 'L';
    case tvL: return polMatch ? 'L' : 'H';
    case tvZ: return 'Z';
    case tvX: return 'X';
    case tvP: return 'P';
    case tvC: return 'C';
    case tvK: return 'K';
    case tvN: return 'N';
    // kesta shows a 0 or 1 as the pin's level, which a register's preload
    // value is as written
    case tv0: return simVirtual() || polMatch || levelWritten ? '0' : '1';
    case tv1: return simVirtual() || polMatch || levelWritten ? '1' : '0';
    default: return 'X';
    }
}

// The power pins' marks; a device with fewer than two is reported.
void setUpPins() {
    const int npins = jed.npins;
    jed.setup.assign(static_cast<size_t>(npins) + 1, 'X');
    jed.setup[0] = ' ';
    int power = 0;
    for (const InputRecord& r : jed.inputs) {
        char mark = 0;
        switch (r.itype) {
        case 2:
        case 3:
        case 19: mark = 'N'; break;
        case 4: mark = simVirtual() && jed.fpga == 4 ? '1' : 'N'; break;
        case 25:
            if (!simVirtual()) mark = '0';
            break;
        default: break;
        }
        if (!mark) continue;
        ++power;
        if (r.pin >= 1 && r.pin <= npins) jed.setup[r.pin] = mark;
    }
    if (power < 2) errQueue(codeNoPowerPins, "no power pins");
    for (const auto& [pin, level] : jed.assumed)
        if (pin >= 1 && pin <= npins && jed.setup[pin] == 'X') jed.setup[pin] = level;
    jed.pins = jed.setup;
}

// The run's copy, read whole by now, removed.
void dropCopy() {
    if (jed.prepared) std::remove(jed.tmpName.c_str());
    jed.prepared = false;
    runUnguard(jed.tmpGuard);
}

}  // namespace

void jedReset() {
    jedAbandon();
    jed = JedecState{};
}

std::string jedFileName(const std::string& design) {
    return simOption(optSourceNames) ? simCompiledName(".jed") : simCompiledName(design, ".jed");
}

uint32_t jedVectorCount() { return jed.vectors; }

uint16_t jedChecksum(const std::string& text) {
    size_t from = text.find(stx);
    if (from == std::string::npos) from = 0;
    uint16_t sum = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        sum = static_cast<uint16_t>(sum + (c == '\n' ? 13 + 10 : (c & 127)));
    }
    return sum;
}

void jedExpect(const JedecExpected& expected) {
    jed.expected = expected;
    jed.expecting = true;
}

void jedAssumePins(std::vector<std::pair<int, char>> levels) { jed.assumed = std::move(levels); }

void jedPrepare(const DeviceRecord& device, const std::string& design) {
    jed.npins = device.general.npins;
    jed.fpga = device.general.fpga;
    jed.inputs = device.inputs;
    setUpPins();
    jed.jedName = jedFileName(design);
    jed.readBytes = readJedec(jed.jedName, &jed.readId);
    const std::string text = asText(jed.readBytes);
    jed.refusal = damage(jed.readBytes);
    if (jed.refusal.empty() && jed.expecting) jed.refusal = mismatch(text, jed.expected);
    jed.tmp = createTemporary(".im", &jed.tmpName, &jed.tmpGuard);
    if (!jed.tmp) errFatal(smOpen, jed.tmpName.c_str());
    jed.prepared = true;
    put(jed.tmp, copyWithoutVectors(text), jed.tmpName);
    std::string field = "P";
    for (int pin = 1; pin < static_cast<int>(jed.setup.size()); ++pin) field += ' ' + std::to_string(pin);
    put(jed.tmp, field + "\n*", jed.tmpName);
    flushChecked(jed.tmp, jed.tmpName);
}

void jedResetPins() {
    if (jed.tmp) setUpPins();
}

void jedVectorRecord() {
    if (!jed.tmp) return;
    jed.pins = jed.setup;
    for (int i = 0; i < ordCount(); ++i) {
        const OrderEntry& e = ordEntry(i);
        // A test value the simulation refused is neither driven nor
        // compared: the programmer must not drive or check it either.
        if (e.pin >= 1 && static_cast<size_t>(e.pin) < jed.pins.size())
            jed.pins[e.pin] = e.refused ? 'X' : vectorChar(e.actual, e.polMatch != 0, e.levelWritten);
    }
    char number[16];
    std::snprintf(number, sizeof number, "V%04u", static_cast<unsigned>(jed.vectors + 1));
    put(jed.tmp, std::string(number) + jed.pins + "\n*", jed.tmpName);
    flushChecked(jed.tmp, jed.tmpName);
    ++jed.vectors;
}

void jedFinish() {
    if (!jed.tmp) return;
    flushChecked(jed.tmp, jed.tmpName);
    const bool closed = std::fclose(jed.tmp) == 0;
    jed.tmp = nullptr;
    if (!closed) cannotWrite(jed.tmpName);
    if (!jed.refusal.empty()) refuse(jed.refusal);
    const std::string text = finalText(readText(jed.tmpName, smWrite));
    jed.out = createTemporary(".new", &jed.newName, &jed.newGuard);
    if (!jed.out) cannotWrite(jed.jedName);
    jed.replacing = true;
    put(jed.out, text, jed.jedName);
    flushChecked(jed.out, jed.jedName);
    const bool written = std::fclose(jed.out) == 0;
    jed.out = nullptr;
    if (!written) cannotWrite(jed.jedName);
    // The copy goes before the commit, so that a run killed after its
    // renames leaves no temporary beside the files the commit kept.
    dropCopy();
    // Another compile or run may have replaced or changed the file since it
    // was read: its contents, not this run's copy of older ones, stay. From
    // this last look through the rename the file's lock keeps every compile
    // and run from writing it.
    jed.lock = std::make_unique<JedecLock>(std::vector<std::string>{jed.jedName});
    if (!jed.lock->held()) errFatal(smOpen, jed.lock->failedName().c_str());
    if (!unchanged()) refuse("changed while the simulation ran");
}

bool jedReplacement(FileRename* replacement) {
    if (!jed.replacing || jed.out) return false;
    *replacement = FileRename{jed.newName, jed.jedName};
    return true;
}

void jedReplaced() {
    jed.replacing = false;
    runUnguard(jed.newGuard);
    jed.lock.reset();
}

const std::string& jedTemporaryName() { return jed.tmpName; }

void jedAbandon() {
    // Neither temporary is one of the pass's streams.
    if (jed.tmp) std::fclose(jed.tmp);
    if (jed.out) std::fclose(jed.out);
    jed.tmp = jed.out = nullptr;
    if (jed.replacing) std::remove(jed.newName.c_str());
    jed.replacing = false;
    runUnguard(jed.newGuard);
    dropCopy();
    jed.lock.reset();
}
