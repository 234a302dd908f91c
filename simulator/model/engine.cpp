// The simulation engine: loads the design of the absolute file onto its
// device (the device check, the device record, one cell slot per cell with
// its product terms), sets up the model with its power-up values and runs
// each vector: the test values applied, the logic settled before, at and
// after the clock, the pins compared with what the user expects.
#include "engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "errors.h"
#include "evaluate.h"
#include "files/absfile.h"
#include "front/messages.h"
#include "front/order.h"
#include "front/run.h"
#include "front/tables.h"
#include "lookups.h"
#include "model.h"
#include "pass.h"
#include "settle.h"
#include "signals.h"
#include "solist.h"
#include "statements.h"
#include "virtual.h"

namespace {

constexpr int cellTypePtLimit = 14;  // the cell record that holds a cell's product-term rows

struct EngineState {
    LibraryContext lib;  // the device of the absolute file
    EngineModel model;
    bool preloadVector = false;   // the current vector loads the registers
    bool driveControl = false;    // a pin-drive control is asserted in it
};
EngineState eng;

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

void setFamilies(const char* device) {
    EngineModel& m = eng.model;
    if (startsWith(device, "p1016") || startsWith(device, "p1020"))
        m.famDualClock = true;
    else if (std::strcmp(device, "p7c331") == 0 || std::strcmp(device, "p7c330") == 0 || startsWith(device, "mach"))
        m.famSetResetD = true;
}

// The symbols' record indices must lie in the device's tables.
void checkBindings() {
    const DeviceRecord& d = eng.lib.device;
    auto fits = [](int16_t index, size_t size) { return index >= -1 && (index < 0 || static_cast<size_t>(index) < size); };
    for (int i = 0; i < absSymbolCount(); ++i) {
        const SymbolEntry& s = absSymbol(i);
        if (!fits(s.lin, d.inputs.size()) || !fits(s.lcell, d.cells.size()) || !fits(s.lptcell, d.cells.size()))
            absBadFormat();
    }
}

// The first owner column of a frame: the lowest bit of its first term's `var`.
int firstOwner(const TermFrame& frame) {
    if (frame.header.cnt == 0 || frame.body.empty()) return -1;
    for (unsigned col = 0; col < frame.header.nvar; ++col)
        if (tfTestBit(frame.row(0), col)) return static_cast<int>(col);
    return -1;
}

// A virtual device's cells are the design's frames: one slot for each
// symbol that carries one, and slot 0. The cells are numbered over the
// equations and the FIELD and GROUP symbols together, though the latter's
// frames are kept apart.
size_t cellCount() {
    if (!simVirtual()) return eng.lib.device.general.ncell;
    size_t framed = 0;
    for (int i = 0; i < absSymbolCount(); ++i) {
        const SymbolEntry& s = absSymbol(i);
        const int type = s.type & 0x0F;
        if (s.lcell >= 0 && ((s.flags & tfLhsv) || type == 1 || type == 14)) ++framed;
    }
    return framed + 1;
}

void bindEnabledOutputs();

void buildCells() {
    EngineModel& m = eng.model;
    m.cells.assign(cellCount(), CellSlot{});
    // FIELD frames are kept apart; their count is known only at the end.
    std::vector<std::pair<int, TermFrame>> fields;
    for (;;) {
        TermFrame frame;
        if (!absReadFrame(frame)) break;
        const size_t words = tfRowWords(frame.header.nvar);
        if (m.rowWords == 0) m.rowWords = words;
        // Frames of another width, FIELD frames without their symbol and
        // frames of a cell the device lacks: a damaged file.
        if (words != m.rowWords) absBadFormat();
        if (frame.header.fflags & tfFieldFrame) {
            const int owner = firstOwner(frame);
            if (owner < 0) absBadFormat();
            fields.emplace_back(owner, std::move(frame));
            continue;
        }
        if (frame.header.cell >= m.cells.size()) absBadFormat();
        CellSlot& slot = m.cells[frame.header.cell];
        slot.cnt = frame.header.cnt;
        slot.first = m.terms;
        slot.used = true;
        slot.frame = std::move(frame);
        m.terms += slot.cnt;
    }
    if (!simVirtual()) bindEnabledOutputs();
    m.ptForce.assign(static_cast<size_t>(m.terms), 0);
    m.fieldFrames.reserve(fields.size());
    for (auto& [owner, frame] : fields) {
        m.fieldFrames.push_back(std::move(frame));
        absAttachField(owner, &m.fieldFrames.back());
    }
}

// ---- outputs with an enable but no equation ----
//
// The part drives such a pin whenever its enable is on, at the level its
// macrocell gives a sum without a term; the compile leaves the macrocell in
// the configuration its fuses have without an equation of it: their
// defaults, the configurations of the pin's other cells, and that of the
// input record when the design reads the pin. The output is simulated as
// an equation of one term that is always false, on the cell of that
// configuration.

bool sameName(const SymbolEntry& a, const SymbolEntry& b) { return std::strncmp(a.name, b.name, sizeof a.name) == 0; }

// The fuses [first, first + count) as the compile leaves them.
struct ConfigFuses {
    uint32_t first = 0;
    std::vector<uint8_t> value;
    void set(uint32_t fuse, int bit) {
        if (fuse >= first && fuse - first < value.size()) value[fuse - first] = uint8_t(bit);
    }
    void setBits(uint32_t from, uint32_t bits, int count) {
        for (int i = 0; i < count; ++i) set(from + uint32_t(i), i < 32 ? (bits >> i) & 1 : 0);
    }
    uint32_t bits() const {
        uint32_t v = 0;
        for (size_t i = 0; i < value.size() && i < 32; ++i) v |= uint32_t(value[i]) << i;
        return v;
    }
};

constexpr uint8_t ctypePinCell = '%';   // an input read through its own output cell

// The fuses [first, first + count) as the compile leaves them where no cell
// writes them: the device's defaults and fixed ranges.
ConfigFuses defaultFuses(uint32_t first, uint32_t count) {
    const DeviceRecord& d = eng.lib.device;
    ConfigFuses f;
    f.first = first;
    f.value.assign(count, d.general.jval > 1 ? 0 : d.general.jval);
    for (const FuseRange& r : d.fuseRanges)
        if (r.value < 2)
            for (uint32_t n = std::max(r.first, f.first); n <= r.last && n - f.first < f.value.size(); ++n) f.set(n, r.value);
    return f;
}

// The cell record of the macrocell of `cell` whose configuration the fuses
// hold, or -1 when its configuration is fixed or no record has it.
int configuredCell(int s, const CellRecord& cell) {
    const DeviceRecord& d = eng.lib.device;
    if (cell.jwidth == 0 || cell.cfgval >= 256) return -1;
    ConfigFuses f = defaultFuses(cell.ajnum, cell.jwidth);
    const SymbolEntry& own = absSymbol(s);
    const int n = absSymbolCount();
    for (int t = 0; t < n; ++t) {
        const SymbolEntry& e = absSymbol(t);
        if (!(e.flags & tfLhsv) || e.pin != own.pin || e.lcell < 0) continue;
        const CellRecord& c = d.cells[size_t(e.lcell)];
        if (c.jwidth != 0 && c.cfgval < 256) f.setBits(c.ajnum, c.cfgval, c.jwidth);
        if (c.cfgcnt2 != 0) f.setBits(c.cfgfuse2, c.cfgval2, c.cfgcnt2);
    }
    for (int t = n - 1; t >= 0; --t) {
        const SymbolEntry& e = absSymbol(t);
        if (e.lin < 0 || size_t(e.lin) >= d.inputs.size() || !(e.flags & tfRhsv)) continue;
        const InputRecord& in = d.inputs[size_t(e.lin)];
        if (in.cfgcnt == 0) continue;
        uint32_t value = in.cfgval;
        if (in.ctype == ctypePinCell && in.selkey == 255 && in.cfgcnt < 3) {
            bool registered = false;
            for (int k = 0; k < n; ++k)
                registered = registered || (absSymbol(k).pin == e.pin && (absSymbol(k).extcode == 1 || absSymbol(k).extcode == 22));
            if (!registered) value = value == 1 ? 0 : 1;
        }
        f.setBits(in.cfgfuse, value, in.cfgcnt);
    }
    const uint32_t config = f.bits();
    for (size_t i = 0; i < d.cells.size(); ++i) {
        const CellRecord& c = d.cells[i];
        if (c.cid == cell.cid && c.pin == cell.pin && c.prim != 0 && c.ajnum == cell.ajnum && c.jwidth == cell.jwidth &&
            c.cfgval == config)
            return int(i);
    }
    return -1;
}

// Whether the output s has an enable equation and no equation of its own.
bool enabledWithoutEquation(int s) {
    const SymbolEntry& y = absSymbol(s);
    const DeviceRecord& d = eng.lib.device;
    if ((y.flags & tfLhsv) || y.ext[0] != '\0' || y.pin == 0 || y.lcell < 0 || d.cells[size_t(y.lcell)].prim == 0)
        return false;
    bool enabled = false;
    for (int t = 0; t < absSymbolCount(); ++t) {
        const SymbolEntry& e = absSymbol(t);
        if (!(e.flags & tfLhsv) || e.pin != y.pin || !sameName(e, y)) continue;
        if (e.lcell >= 0 && d.cells[size_t(e.lcell)].prim != 0) return false;   // an equation drives it
        enabled = enabled || std::strcmp(e.ext, "oe") == 0;
    }
    return enabled;
}

// Whether s is a pin declared on a macrocell that the design neither
// writes (no equation on the pin, no enable) nor reads.
bool unusedOutputPin(int s) {
    const SymbolEntry& y = absSymbol(s);
    const DeviceRecord& d = eng.lib.device;
    if ((y.flags & (tfLhsv | tfRhsv)) || y.ext[0] != '\0' || y.pin == 0 || y.lcell < 0 ||
        d.cells[size_t(y.lcell)].prim == 0)
        return false;
    for (int t = 0; t < absSymbolCount(); ++t)
        if ((absSymbol(t).flags & tfLhsv) && absSymbol(t).pin == y.pin) return false;
    return true;
}

constexpr uint16_t cellTypeEnable = 2;   // an enable term of a pin's output

// The output cell that an unused pin's macrocell is left in by the compile,
// or -1 when the pin is left an input or its output has an enable term,
// which the compile leaves off: in either case the part drives nothing.
int unusedPinCell(int s) {
    const DeviceRecord& d = eng.lib.device;
    const SymbolEntry& y = absSymbol(s);
    for (const CellRecord& c : d.cells)
        if (c.pin == y.pin && c.type == cellTypeEnable) return -1;
    const CellRecord& own = d.cells[size_t(y.lcell)];
    const int cell = own.jwidth == 0 ? y.lcell : configuredCell(s, own);
    if (cell < 0) return -1;
    const CellRecord& c = d.cells[size_t(cell)];
    // The second configuration field says whether the macrocell drives its pin.
    if (c.cfgcnt2 != 0 && defaultFuses(c.cfgfuse2, c.cfgcnt2).bits() != c.cfgval2) return -1;
    return cell;
}

void bindEnabledOutputs() {
    EngineModel& m = eng.model;
    const DeviceRecord& d = eng.lib.device;
    m.floating.assign(size_t(absSymbolCount()), 0);
    for (int s = 0; s < absSymbolCount(); ++s) {
        SymbolEntry& y = absSymbol(s);
        if (enabledWithoutEquation(s)) {
            const int configured = configuredCell(s, d.cells[size_t(y.lcell)]);
            if (configured >= 0) y.lcell = int16_t(configured);
        } else if (unusedOutputPin(s)) {
            // A pin the design leaves alone shows what its macrocell does
            // there: an empty sum through its buffer, or nothing.
            const int cell = unusedPinCell(s);
            if (cell < 0) {
                m.floating[size_t(s)] = 1;
                continue;
            }
            y.lcell = int16_t(cell);
        } else {
            continue;
        }
        const uint16_t cid = d.cells[size_t(y.lcell)].cid;
        if (cid >= m.cells.size() || m.cells[cid].used) continue;
        y.flags = uint8_t(y.flags | tfLhsv);
        // One term of the literal of column 0 (the constant 0).
        TermFrame frame;
        frame.header.cell = cid;
        frame.header.nvar = uint16_t(absSymbolCount());
        frame.header.cnt = 1;
        frame.header.ptmax = 1;
        if (m.rowWords == 0) m.rowWords = tfRowWords(frame.header.nvar);
        const size_t w = m.rowWords / 3;
        // Frames too narrow for the output's own column: a damaged file.
        if (size_t(s >> 4) + 1 >= w) absBadFormat();
        frame.body.assign(m.rowWords, 0);
        tfSetBit(frame.body.data(), unsigned(s));
        tfSetBit(frame.body.data() + w, 0);
        tfSetBit(frame.body.data() + 2 * w, 0);
        CellSlot& slot = m.cells[cid];
        slot.cnt = 1;
        slot.first = m.terms;
        slot.used = true;
        slot.frame = std::move(frame);
        m.terms += 1;
    }
}

}  // namespace

void engReset() {
    libClear(eng.lib);
    eng.model = EngineModel{};
}

void engLoadModel() {
    EngineModel& m = eng.model;
    absLoad();
    const std::string device = absDeviceName();
    setFamilies(device.c_str());
    const char* requested = passArg(argDeviceName);
    // A virtual device accepts no other name than its own; no variants.
    if (simVirtual() && requested && std::strcmp(requested, "&") != 0 && device != requested)
        errFatal(smExpectDevice, device.c_str());
    if (!simVirtual() && requested && requested[0] != '&' && device != requested &&
        !engCheckDevice(requested, device.c_str()))
        errFatal(smExpectDevice, device.c_str());
    libOpenDevice(eng.lib, device.c_str());
    if (device == "p7c330") m.famP7c330 = true;
    const uint8_t fpga = eng.lib.device.general.fpga;
    if (fpga == 1) simClearOption(optJedec);
    m.fpga = fpga != 0;
    if (!simVirtual()) checkBindings();
    buildCells();
}

int engCheckDevice(const char* requested, const char* absDevice) {
    LibraryContext other;
    libOpenDevice(other, requested);
    for (const VariantRecord& v : other.device.variants)
        if (v.name == absDevice) return 1;
    return 0;
}

namespace {

// Random test values: state x 22695477 + 1, the draw bits 16 to 30. The
// state serves every run of one loading of the library and is never seeded.
uint32_t randomState = 1;
// Set when the library is loaded; the first ORDER signal of a run after it
// resets the simulation state once.
bool resetOnOrder = true;

int drawRandom() {
    randomState = randomState * 22695477u + 1u;
    return static_cast<int>((randomState >> 16) & 0x7fff);
}

bool oneOf(int v, std::initializer_list<int> list) {
    for (int x : list)
        if (v == x) return true;
    return false;
}

const GeneralRecord& general() { return eng.lib.device.general; }
int traceLevel() { return stmtTraceLevel(); }
bool traceClocks() { return traceLevel() == 2 || traceLevel() == 3; }

// The input record of a signal's pin: its own, else the first of the pin.
const InputRecord* pinInput(int s) { return mdlView(s).pinInput; }
int pinType(int s) { return mdlView(s).itype; }

// Whether the design has registers: the clock phases, the before-clock
// banner and the power-up marking depend on it.
bool registersPresent() {
    if (simVirtual() && eng.model.fpga) return vrtRegistersPresent();
    return general().nffs != 0;
}

int8_t powerUpValue() {
    switch (general().pwrup) {
    case 1: return vL;
    case 2: return vH;
    default: return vX;
    }
}

uint16_t cellCode(int s) {
    const SignalModel* m = mdlModel(s);
    return m ? m->cellCode : 0;
}
uint16_t inputCode(int s) {
    const SignalModel* m = mdlModel(s);
    return m ? m->inCode : 0;
}

// Every signal whose input-side code passes the filter, at the phase, in
// the order of the signals; only those with a routine and its block run.
template <typename Filter>
void evalInputs(int phase, Filter filter) {
    for (const int s : mdl.inputSide) {
        const int code = inputCode(s);
        if (filter(code)) featureTable[code].eval(s, phase);
    }
}

void clearVectorState() {
    std::fill(engSig.cur.begin(), engSig.cur.end(), 0);
    std::fill(engSig.zMark.begin(), engSig.zMark.end(), 0);
    std::fill(engSig.out.begin(), engSig.out.end(), 0);
}

void shift() {
    engSig.prev = engSig.cur;   // same sizes: copies without allocating
    engSig.regPrev = engSig.reg;
}

void initValues() {
    const int8_t p = powerUpValue();
    const GeneralRecord& g = general();
    for (int s = 0; s < engSig.count; ++s) {
        const SignalModel* m = mdlModel(s);
        const bool invertedNode = m && m->pin > g.npins && g.outinv == 2 && m->outPol != 0;
        engSig.reg[s] = invertedNode ? valComplement(p) : p;
        // A virtual device fitted outside starts with no previous state.
        engSig.regPrev[s] = simVirtual() && eng.model.fpga ? int8_t(0) : p;
    }
    if (simVirtual() ? registersPresent() : g.noffs != 0) engMarkDone(0);
    for (int s = 0; s < engSig.count; ++s) {
        const int in = inputCode(s);
        engSig.inReg[s] = in == 23 || in == 24 ? p : vX;
        if (in == 51 || in == 52) engSig.reg[s] = p;
        engSig.regOld[s] = oneOf(cellCode(s), {1, 8, 9, 10, 11, 21, 22, 27, 28}) ? p : 0;
    }
}

// The lookups of the macrocell model over the signal table of the run.
void bindLookups() {
    ArchDesign d;
    d.symbols = &absSymbols();
    d.device = &eng.lib.device;
    d.deviceName = absDeviceName();
    const char* mode = passArg(argModeFlag);
    d.deviceIndependent = mode && std::strcmp(mode, "1") == 0;
    d.firstTerm = [](int cell, int& width) -> const uint16_t* {
        const EngineModel& m = eng.model;
        if (cell < 0 || static_cast<size_t>(cell) >= m.cells.size()) return nullptr;
        const CellSlot& slot = m.cells[static_cast<size_t>(cell)];
        if (!slot.used || slot.cnt == 0 || slot.frame.body.empty()) return nullptr;
        width = static_cast<int>(m.rowWords / 3);
        return slot.frame.row(0);
    };
    archBind(std::move(d));
}

// Every symbol of a virtual design that is neither assigned nor used counts
// as a used input of its own.
void markUnused() {
    vrtStartFreshInputs();
    for (int i = 0; i < absSymbolCount(); ++i) {
        SymbolEntry& e = absSymbol(i);
        if (e.flags & (tfLhsv | tfRhsv)) continue;
        e.flags = static_cast<uint8_t>(e.flags | tfRhsv);
        vrtFreshInput(i);
    }
}

}  // namespace

void engInitModel() {
    EngineModel& m = eng.model;
    const int symbols = absSymbolCount();
    if (m.rowWords == 0) m.rowWords = tfRowWords(static_cast<unsigned>(symbols));
    const int width = static_cast<int>(m.rowWords / 3);
    try {
        ordInit(symbols);
        engAllocSignals(symbols, width);
        engSettleAlloc(m.terms, std::max(width, engSig.width));
        engSig.pinTests.reserve(static_cast<size_t>(symbols) + 1);
    } catch (const std::bad_alloc&) {
        errFatal(smMemory, "initialization");
    }
    bindLookups();
    if (simVirtual()) markUnused();
    mdlSetUp();
    if (simVirtual()) {
        AbsVirtualLookups v;
        v.inputHasCode = [](int s) { return mdlModel(s) && mdlModel(s)->inCode != 0; };
        v.hasRoutines = [](int s) { return mdlModel(s) && featureTable[mdlModel(s)->cellCode].init != nullptr; };
        v.extensionCode = vrtSymbolCode;
        v.inputCode = [](int s) { return mdlModel(s) ? int(mdlModel(s)->inCode) : 0; };
        absSetVirtualLookups(v);
    }
    absFeedbackPartners(engSig.fbColumn);
    initValues();
    std::fill(engSig.inDrive.begin(), engSig.inDrive.end(), vX);
    if (simVirtual()) vrtCheckRegisterTypes();
}

void engResetState() {
    engClearColumns();
    initValues();
    clearVectorState();
}

bool engOrderStarted() {
    if (!resetOnOrder || simVirtual()) return false;
    resetOnOrder = false;
    engResetState();
    return true;
}

const char* engTokenText(int code) { return lexValueText(code); }

namespace {

uint16_t tokenOf(int8_t v) {
    switch (v) {
    case vL: return tvL;
    case vH: return tvH;
    case vX: return tvX;
    case vZ: return tvZ;
    default: return 0;
    }
}

const char* nameOf(const OrderEntry& e) { return e.symbol ? e.symbol->name : ""; }

// A pin whose output a vector may drive while it is disabled.
bool ioPin(int s) {
    const SignalModel* m = mdlModel(s);
    return m && (m->modelKind == 1 || m->modelKind == 3);
}

// The value an input column took in the vector: its test value, X where it
// was refused, the level drawn for an R.
uint16_t appliedValue(const OrderEntry& e) {
    if (e.refused) return tvX;
    if (e.test != tvR) return e.test;
    const int drive = engDriveState(e.sym);
    return drive == vL ? uint16_t(tv0) : drive == vX ? uint16_t(tvX) : uint16_t(tv1);
}

// Message 21 at the entry's column; the vector then takes the value as X,
// and the comparison says nothing more about the column.
void invalidTestValue(OrderEntry& e, uint16_t written) {
    e.refused = true;
    const char* text = engTokenText(written);
    if (simVirtual())
        errQueueTestValue(e.col, text ? text : "", nameOf(e));
    else
        errQueueAt(smTestValue, e.col, text ? text : "");
}

// A level driven onto a pin: through its "io" partner when it has one.
void drivePin(int s, int8_t level, int8_t inputLevel) {
    const int partner = mdlView(s).ioPartner;
    if (partner > 0) {
        engSetColumn(level, partner);
        engSetInputValue(partner, level);
    } else {
        engSetColumn(level, s);
        engSetInputValue(s, inputLevel);
    }
}

// The register value that a preload of "0" or "1" gives: plpol 1 the level
// written, 2 the level that the signal's output buffer turns into the level
// written (so the pin shows what the vector wrote, whichever polarity the
// compile chose for the macrocell), any other the complement of it.
int8_t preloadValue(int s, bool one) {
    const int8_t level = one ? vH : vL;
    switch (general().plpol) {
    case 1: return level;
    case 2: {
        const SignalModel* m = mdlModel(s);
        return m && mdlBufferInverts(s, mdlRegisterFlag(m->cellCode)) ? valComplement(level) : level;
    }
    default: return valComplement(level);
    }
}

// Whether a clock value (after the polarity exchange) is one the signal
// takes: "C", "K" and "P" on a clock-capable pin; a preload control pin
// takes "K" in its declared sense and "C" written inverted.
bool takesClockValue(const OrderEntry& e, uint16_t t) {
    const int s = e.sym;
    if (simVirtual()) return vrtHasInput(s);
    const InputRecord* in = pinInput(s);
    if (!in || !oneOf(in->itype, {5, 12, 16, 17, 22, 23})) return false;
    return in->itype != 17 || t == (e.polMatch ? tvK : tvC);
}

void vectorKind() {
    eng.preloadVector = eng.driveControl = false;
    for (int i = 0; i < ordCount(); ++i) {
        const OrderEntry& e = ordEntry(i);
        // A "P" the pin refuses counts as X: no preload.
        if (e.test == tvP && engHasSignal(e.sym) && takesClockValue(e, tvP)) {
            eng.preloadVector = true;
            return;
        }
        if (simVirtual()) continue;   // only P preloads a virtual device
        const bool match = e.polMatch != 0;
        const uint16_t t = e.test;
        const bool low = (t == tv0 && match) || (t == tv1 && !match);
        const bool high = (t == tv0 && !match) || (t == tv1 && match);
        switch (pinType(e.sym)) {
        case 17:
            if (low || (t == tvK && match) || (t == tvC && !match)) eng.preloadVector = true;
            break;
        case 18:
            if (low) eng.driveControl = true;
            break;
        case 24:
            if (high) eng.driveControl = true;
            break;
        default: break;
        }
    }
}

// Whether the signal refuses the test value t (after the polarity
// exchange): message 21, and the vector takes it as X.
bool refuses(const OrderEntry& e, uint16_t t, bool present, int kind) {
    switch (t) {
    case tvH:
    case tvL:
        // An expected level needs something to compare it with: in a preload
        // the input-side feature, in an ordinary vector a macrocell output
        // (on an input it would pass unseen).
        return eng.preloadVector ? !present : kind != 2 && kind != 3;
    case tvP:
    case tvC:
    case tvK: return !takesClockValue(e, t);
    case tvN:
    case tvStar: return kind != 2 && kind != 3;
    case tv0:
    case tv1: return !present && !eng.preloadVector && kind != 1 && kind != 3;
    default: return false;
    }
}

void applyEntry(OrderEntry& e) {
    const int s = e.sym;
    e.refused = false;
    e.levelWritten = false;
    if (!engHasSignal(s)) return;
    const bool preload = eng.preloadVector;
    uint16_t t = e.test;
    const SignalModel* sm = mdlModel(s);
    const bool exchange = simVirtual() ? e.polMatch == 0 || (sm && sm->outPol == 0) : e.polMatch == 0;
    if (!preload && exchange) {
        if (t == tv0) t = tv1;
        else if (t == tv1) t = tv0;
        else if (t == tvC) t = tvK;
        else if (t == tvK) t = tvC;
    }
    if (t == tvR) {
        t = (drawRandom() & 1) ? tv1 : tv0;
        // The drawn value stands in the test for every later use.
        if (simVirtual()) e.test = t;
    }
    const SignalModel* m = mdlModel(s);
    const bool present = m && m->inCode != 0;
    const int kind = m ? m->modelKind : 0;
    const InputRecord* in = pinInput(s);
    const int itype = in ? in->itype : -1;
    // A refused value drives, loads, clocks and enables nothing: the pin is
    // X, and so is every output that depends on it.
    if (refuses(e, t, present, kind)) {
        invalidTestValue(e, e.test);
        t = tvX;
    }
    int8_t& drive = engSig.drive[s];
    switch (t) {
    case tvH:
    case tvL: drive = t == tvH ? vH : vL; break;
    case tvZ:
        engSig.zMark[s] = 1;
        drive = vX;
        break;
    case tvX:
        drive = vX;
        if (present) engSig.inDrive[s] = vX;
        if (preload) engSig.reg[s] = vX;
        if ((present || preload) && !eng.driveControl) break;
        if (const int partner = mdlView(s).ioPartner; partner > 0) {
            engSetColumnX(partner);
            engSetInputValue(partner, vX);
        }
        engSetColumnX(s);
        engSetInputValue(s, vX);
        break;
    case tvP:
    case tvC:
    case tvK:
        if (!preload) {
            engSetInputValue(s, t == tvC ? vL : vH);
        } else if (t == tvC && itype == 17 && !simVirtual()) {
            t = e.test = tvK;
        }
        if (simVirtual() || oneOf(itype, {12, 16, 17, 22, 23})) engSetColumn(t == tvC ? vL : vH, s);
        break;
    case tvN:
    case tvStar: drive = engSig.reg[s]; break;
    case tv0:
    case tv1: {
        const bool one = t == tv1;
        drive = one ? vH : vL;
        if (present) {
            engSig.inDrive[s] = drive;
            break;
        }
        if (preload) {
            engSig.reg[s] = preloadValue(s, one);
            // A macrocell output's preload value is the level of its pin.
            e.levelWritten = kind == 2 || kind == 3;
            if (!one || !eng.driveControl) break;
        }
        const int8_t level = one ? vH : vL;
        drivePin(s, level, itype == 18 ? valComplement(level) : level);
        break;
    }
    default: errFatal(1022, simVirtual() ? "module CONVERT" : "");
    }
}

void applyVector() {
    vectorKind();
    for (int i = 0; i < ordCount(); ++i) applyEntry(ordEntry(i));
}

// The clock pulses of a phase on the clock-capable pins, by the test as written.
void applyClock(int phase) {
    for (int i = 0; i < ordCount(); ++i) {
        const OrderEntry& e = ordEntry(i);
        const int s = e.sym;
        if (!engHasSignal(s) || e.refused) continue;
        const InputRecord* in = pinInput(s);
        if (simVirtual()) {
            if (!mdlView(s).hasInput) continue;
        } else if (!in || !oneOf(in->itype, {5, 12, 16, 22, 23})) {
            continue;
        }
        int8_t v;
        if ((e.test == tvC && phase == 2) || (e.test == tvK && phase == 3))
            v = vH;
        else if ((e.test == tvK && phase == 2) || (e.test == tvC && phase == 3))
            v = vL;
        else
            continue;
        engSig.cur[s] = v;
        if (!in || in->itype != 5) engSetColumn(v, s);
        if (e.test == tvC && phase == 2 && (simVirtual() || engSig.prev[s] == vX)) engSig.prev[s] = vL;
    }
}

bool clockRising(int s) { return engSig.isClock[s] && engSig.cur[s] == vH && engSig.prev[s] == vL; }

// The clock iterations of a phase: while a clock signal rises the registers
// see the edge again; a design whose registers keep clocking each other is
// stopped after the bound with message 20 for each clock still rising.
void clockIterations(int phase) {
    const auto iteration = [phase] {
        evalInputs(phase, [](int code) { return code != 0; });
        shift();
        // A virtual device settles with the phase of the clock.
        engSettle(simVirtual() ? phase : 1);
    };
    iteration();
    for (int round = 1;; ++round) {
        bool rising = false;
        for (int s = 0; s < engSig.count && !rising; ++s) rising = clockRising(s);
        if (!rising) return;
        if (round >= engSettleLimit) break;
        engMarkDone(phase);
        iteration();
    }
    for (int s = 0; s < engSig.count; ++s) {
        if (!clockRising(s)) continue;
        // At the clock's test value; a clock outside the ORDER list has
        // none, and its message stands without a caret.
        int column = errSimCaretWidth;
        for (int i = 0; i < ordCount(); ++i)
            if (ordEntry(i).sym == s) {
                column = ordEntry(i).col;
                break;
            }
        const SymbolEntry* e = archSymbol(s);
        errQueueAt(smUnstable, column, e ? e->name : "");
    }
}

void traceVector() {
    engCompare(false);
    lstTraceVector();
}

void clockPhases() {
    if (traceClocks()) lstTraceText("****** At Clock ******");
    for (int s = 0; s < engSig.count; ++s)
        if (engSig.isClock[s] && engSig.prev[s] != engSig.clockLast[s]) engSig.prev[s] = engSig.clockLast[s];
    evalInputs(0, [](int code) { return code != 0; });
    engSettle(1);
    applyClock(2);
    engMarkDone(2);
    clockIterations(2);
    if (traceClocks()) lstTraceSignals(nullptr, nullptr, nullptr, 0, 1, engSig.reg.data());

    std::fill(engSig.out.begin(), engSig.out.end(), 0);
    if (traceClocks()) lstTraceText("****** After Clock ******");
    if (simVirtual()) engSettle(3);
    applyClock(3);
    engMarkDone(3);
    clockIterations(3);
    engSig.clockLast = engSig.cur;
    if (traceClocks()) traceVector();
}

void ordinaryVector() {
    const bool registers = registersPresent();
    if (traceClocks() && registers) lstTraceText("****** Before Clock ******");
    std::fill(engSig.out.begin(), engSig.out.end(), 0);
    if (!simVirtual()) evalInputs(0, [](int code) { return code == 46; });
    engSettle(1);
    evalInputs(1, [](int code) { return code != 0 && code != 23 && code != 24; });
    engSettle(1);
    shift();
    if (traceLevel() == 2) traceVector();
    if (registers) clockPhases();
}

// The test values at the pins, for the model's pin-drive lookups: a
// refused one drives nothing.
void notePinTests() {
    engSig.pinTests.clear();
    for (int i = 0; i < ordCount() && engSig.pinTests.size() < engSig.pinTests.capacity(); ++i) {
        const OrderEntry& e = ordEntry(i);
        engSig.pinTests.push_back(PinTest{e.pin, e.refused ? uint16_t(tvX) : e.test, e.polMatch});
    }
}

}  // namespace

void engStep() {
    clearVectorState();
    applyVector();
    notePinTests();
    if (stmtSimulationOn()) {
        if (eng.preloadVector) {
            ordShowTestValues();
            // Nothing is evaluated: the outputs have no simulated value.
            for (int i = 0; i < ordCount(); ++i) {
                OrderEntry& e = ordEntry(i);
                e.simulated = e.symbol && (e.symbol->flags & tfLhsv) ? uint16_t(tvX) : appliedValue(e);
            }
            engMarkDone(0);
            if (traceClocks()) lstTraceText("****** Preload ******");
            return;
        }
        ordinaryVector();
    }
    if (traceLevel() == 4) {
        lstTraceText("\n****** before output buffer ******");
        for (int i = 0; i < ordCount(); ++i) {
            OrderEntry& e = ordEntry(i);
            e.actual = engHasSignal(e.sym) ? tokenOf(engSig.bufVal[e.sym]) : 0;
        }
        lstTraceVector();
    }
    engCompare(true);
}

void engCompare(bool messages) {
    const std::vector<uint8_t>& floating = eng.model.floating;
    const bool simulated = stmtSimulationOn();
    for (int i = 0; i < ordCount(); ++i) {
        OrderEntry& e = ordEntry(i);
        int8_t v = engHasSignal(e.sym) ? engSig.out[e.sym] : vNone;
        // A pin that nothing drives floats: it takes what the vector drives
        // into it and matches X and Z.
        if (v == vNone && simulated && size_t(e.sym) < floating.size() && floating[size_t(e.sym)]) v = vZ;
        if (v == vNone) {
            e.actual = e.test;
            e.simulated = appliedValue(e);
            continue;
        }
        if (v >= 9) errReport(1024, simVirtual() ? "module CONVERT" : "");
        uint16_t t = tokenOf(v);
        if (e.polMatch == 0 && (t == tvH || t == tvL)) t = t == tvH ? uint16_t(tvL) : uint16_t(tvH);
        // A disabled output: the 0, 1 or X driven into an I/O pin is what
        // the pin shows; an X expected on any other output (or a Z) matches
        // and the column shows the Z.
        if (t == tvZ && oneOf(e.test, {tv0, tv1, tvX, tvZ})) {
            e.actual = e.simulated = e.test == tvX && !ioPin(e.sym) ? uint16_t(tvZ) : e.test;
            continue;
        }
        if (messages && !e.refused && t != e.test && e.test != tvStar && e.test != tvN) {
            const char* expected = engTokenText(e.test);
            errQueueExpected(e.col, expected ? expected : "", nameOf(e));
        }
        e.simulated = t;
        e.actual = e.test == tvN ? uint16_t(tvN) : t;
    }
}

int engFaultTerm(uint32_t faultId) {
    const EngineModel& m = eng.model;
    const std::vector<CellRecord>& records = eng.lib.device.cells;
    for (size_t c = 0; c < m.cells.size(); ++c) {
        const CellSlot& slot = m.cells[c];
        if (!slot.used || slot.cnt == 0) continue;
        const CellRecord* rows = nullptr;
        for (const CellRecord& r : records)
            if (r.cid == c && r.type == cellTypePtLimit) {
                rows = &r;
                break;
            }
        if (!rows) continue;
        for (uint64_t j = 0; j < slot.cnt; ++j)
            if (uint64_t(rows->ajnum) + j * rows->jwidth == faultId) return slot.first + static_cast<int>(j);
    }
    return -1;
}

void engForceTerm(int term, int8_t level) {
    if (term < 0 || static_cast<size_t>(term) >= eng.model.ptForce.size()) return;
    eng.model.ptForce[term] = level;
    if (level) eng.model.anyForced = true;
}

int engDriveState(int sym) { return engHasSignal(sym) ? engSig.drive[sym] : vX; }

const EngineModel& engModel() { return eng.model; }
const DeviceRecord& engDevice() { return eng.lib.device; }
