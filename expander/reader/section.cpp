// The state of the section being converted: the context, the device loaded
// for it and the call's options, with the lookups every stage shares.
#include "section.h"

#include <cstring>

#include "errors.h"
#include "pass.h"

namespace {

// A single section state lives here; every stage reaches it through the accessors below, so only
// one section is converted at a time.
SectionState sec;

}  // namespace

ExpandContext& secContext() { return sec.ctx; }
DeviceState& secDevice() { return sec.device; }
PassBOptions& secOptions() { return sec.options; }

bool secModeOne() {
    const char* m = passArg(argModeFlag);
    // A slot that is unset, or set to anything other than "1", gives false.
    return m && std::strcmp(m, "1") == 0;
}

void secSetLine(int32_t line) {
    sec.ctx.firstLine = line;
    // The equation's line is kept in the context and also handed to the message line, so both
    // change together.
    errSetLine(line);
}

namespace {

int32_t lineOf(const std::vector<int32_t>& lines, const SymbolEntry& s) {
    const auto& symbols = sec.ctx.symbols;
    // The entry is found by its address, so only entries stored in ctx.symbols count; items,
    // copies or a symbol table that has been rebuilt give 0.
    if (symbols.empty() || &s < symbols.data() || &s >= symbols.data() + symbols.size()) return 0;
    const size_t i = size_t(&s - symbols.data());
    // A table shorter than the symbols, for example before vbReadLines has filled it, gives 0.
    return i < lines.size() ? lines[i] : 0;
}

}  // namespace

int32_t secAssignLine(const SymbolEntry& s) { return lineOf(sec.ctx.assignLine, s); }
int32_t secReadLine(const SymbolEntry& s) { return lineOf(sec.ctx.readLine, s); }
int32_t secDeclLine(const SymbolEntry& s) { return lineOf(sec.ctx.declLine, s); }

const CellRecord* secCell(int index) {
    const auto& cells = sec.device.dev().cells;
    return index >= 0 && size_t(index) < cells.size() ? &cells[index] : nullptr;
}

const InputRecord* secInput(int index) {
    const auto& inputs = sec.device.dev().inputs;
    return index >= 0 && size_t(index) < inputs.size() ? &inputs[index] : nullptr;
}

void secReset() {
    // The library is emptied through libClear rather than reassigned, then the options, context
    // and device numbers go back to their defaults.
    libClear(sec.device.lib);
    sec.options = PassBOptions{};
    sec.ctx = ExpandContext{};
    sec.device.name.clear();
    sec.device.nodeCount = sec.device.pinLimit = sec.device.firstNode = sec.device.firstBuried13 = 0;
}
