// The simulation engine: loads the design of the absolute file onto its
// device (the device check, the device record, one cell slot per cell with
// its product terms) and answers the fault ids of STUCKH and STUCKL. Until
// the macrocell model exists a vector changes nothing.
#include "engine.h"

#include <cstring>

#include "absfile.h"
#include "driver.h"
#include "errors.h"
#include "messages.h"
#include "pass.h"
#include "order.h"

namespace {

constexpr int cellTypePtLimit = 14;  // the cell record that holds a cell's product-term rows

struct EngineState {
    LibraryContext lib;  // the device of the absolute file
    EngineModel model;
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

void buildCells() {
    EngineModel& m = eng.model;
    m.cells.assign(eng.lib.device.general.ncell, CellSlot{});
    // FIELD frames are kept apart; their count is known only at the end.
    std::vector<std::pair<int, TermFrame>> fields;
    for (;;) {
        TermFrame frame;
        if (!absReadFrame(frame)) break;
        const size_t words = tfRowWords(frame.header.nvar);
        if (m.rowWords == 0) m.rowWords = words;
        if (words != m.rowWords) errFatal(1020, nullptr);
        if (frame.header.fflags & tfFieldFrame) {
            const int owner = firstOwner(frame);
            if (owner < 0)
                errReport(1004, "unreferenced field");
            else
                fields.emplace_back(owner, std::move(frame));
            continue;
        }
        if (frame.header.cell >= m.cells.size()) {
            errReport(1003, nullptr);
            continue;
        }
        CellSlot& slot = m.cells[frame.header.cell];
        slot.cnt = frame.header.cnt;
        slot.first = m.terms;
        slot.used = true;
        slot.frame = std::move(frame);
        m.terms += slot.cnt;
    }
    m.ptForce.assign(static_cast<size_t>(m.terms), 0);
    m.fieldFrames.reserve(fields.size());
    for (auto& [owner, frame] : fields) {
        m.fieldFrames.push_back(std::move(frame));
        absAttachField(owner, &m.fieldFrames.back());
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
    if (requested && requested[0] != '&' && device != requested && !engCheckDevice(requested, device.c_str()))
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

void engInitModel() { ordInit(absSymbolCount()); }

void engStep() { ordShowTestValues(); }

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
    if (term >= 0 && static_cast<size_t>(term) < eng.model.ptForce.size()) eng.model.ptForce[term] = level;
}

bool engPreloadVector() { return false; }

int engDriveState(int) { return 6; }

const EngineModel& engModel() { return eng.model; }
const DeviceRecord& engDevice() { return eng.lib.device; }
