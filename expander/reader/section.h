// The state of the section being converted, shared by pass B's modules:
// the symbol entries and derived items of the section, the current
// equation's target, the device loaded for it, and the option settings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "library.h"
#include "passfile.h"
#include "termframe.h"

struct ExprNode;  // a node of the expression tree

struct ExpandContext {
    // Symbol entries of the section: the two pseudo-symbols and the symbols,
    // without VB's end record. Entry i is frame column i.
    uint16_t nsym = 0;
    std::vector<SymbolEntry> symbols;
    // Derived items; item k is frame column nsym + k.
    int32_t itemCount = 0;
    std::vector<SymbolEntry> items;
    // By symbol: the source line of its first equation and of the first
    // equation that reads it (0: none), read ahead of the equations for the
    // messages given before them (vbReadLines); the line of a pin's or
    // node's declaration, from its symbol record.
    std::vector<int32_t> assignLine, readLine, declLine;

    FILE* vbFile = nullptr;
    FILE* vmFile = nullptr;
    std::string vbName, vmName;

    // The section's VB header and its header texts (header.textlen bytes).
    PassFileHeader header;
    std::vector<char> texts;

    // The equation being read: its first record's token kind, the target's
    // ordinal and entry, and the frame column the frame is built for.
    uint16_t targetTok = 0;
    int32_t targetOrd = 0;
    SymbolEntry* target = nullptr;
    int column = 0;
    ExprNode* root = nullptr;
    int32_t depth = 0;      // group nesting while an expression is read
    int32_t firstLine = 0;  // source line of the equation's first line record (secSetLine)
    int32_t termCount = 0;  // terms added to the frame being built
    int minLevel = 0;       // the output's minimization level (minl of the target)
    // 1 when the polarity decision chose the programmable-polarity setting:
    // the frame header's fflags 0x1000.
    int32_t polarityChoice = 0;

    int frameColumns() const { return nsym + itemCount; }
};

// Option settings of the call.
struct PassBOptions {
    bool listing = false;    // l
    bool quickForm = false;  // q: the file(line) form
    bool xorKeep = false;    // k x: exclusive-or nodes stay in mode 1
};

// The device of the section.
struct DeviceState {
    LibraryContext lib;
    std::string name;        // current device name: the VB header's part, or a variant's
    int nodeCount = 0;       // nbregs + nbcas + nbcoms + nbins
    int pinLimit = 0;        // npins + nodeCount + 1: pin and node numbers run below it
    int firstNode = 0;       // next node number handed out (npins + 1 upwards)
    int firstBuried13 = 0;   // next node number of a buried register (nbregs + npins + 1 upwards)

    const DeviceRecord& dev() const { return lib.device; }
    const GeneralRecord& general() const { return lib.device.general; }
};

// The section's state, owned here so every stage reads it without calling
// up into the driver: the driver fills it, the reset clears it.
struct SectionState {
    PassBOptions options;
    ExpandContext ctx;
    DeviceState device;
};

ExpandContext& secContext();
DeviceState& secDevice();
PassBOptions& secOptions();
// Slot 8 is "1": the device-independent paths (set for architectures 8 and 9).
bool secModeOne();
// The line the file(line) form prints while equations are converted.
void secSetLine(int32_t line);
// The source line of the symbol's first equation, of the first equation
// that reads it, and of its declaration as a pin or node; 0 when none.
int32_t secAssignLine(const SymbolEntry& s);
int32_t secReadLine(const SymbolEntry& s);
int32_t secDeclLine(const SymbolEntry& s);

// The cell record at an index, or null for -1 or an index beyond the table.
const CellRecord* secCell(int index);
const InputRecord* secInput(int index);

// Back to an empty section: no device, no symbols, default options.
void secReset();
