// The device lookups of the macrocell set-up: the symbols that share a pin,
// the connection records from a signal's macrocell to its peers, and the
// control signal a control product term reads. They search and change nothing
// but a symbol's cell when a feature re-binds it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "library.h"
#include "termframe.h"

// What the lookups search: the design's symbols (index = signal = column),
// the device record, its name and the mode of the compile.
struct ArchDesign {
    std::vector<SymbolEntry>* symbols = nullptr;
    const DeviceRecord* device = nullptr;
    std::string deviceName;
    bool deviceIndependent = false;   // argument slot 8 is "1"
    // The first term (var, dat, pol of `width` words each) of the frame bound
    // to a cell number, or null when the cell has no frame or no term.
    std::function<const uint16_t*(int cell, int& width)> firstTerm;
};

void archReset();
void archBind(ArchDesign design);
const ArchDesign& archDesign();
int archSignalCount();

// The records of a signal; null when it has none or its index is out of range.
const SymbolEntry* archSymbol(int s);
// Whether two symbols carry the same name (all 32 characters of the field);
// false when either is none.
bool archSameName(const SymbolEntry* a, const SymbolEntry* b);
bool archSameName(int s, int t);
const CellRecord* archCell(int s);
const InputRecord* archInput(int s);
bool archAssigned(int s);
bool archUsedNotAssigned(int s);   // rhsv set, lhsv clear

// Searches over the symbols of the signal's pin: the first match in symbol
// order, -1 when there is none or the signal lacks the record searched from.
int archFindOwner(int s);
int archFindCellOfType(int s, int code);
int archFindOtherCellOfType(int s, int code);
int archFindCellOfTypeFromInput(int s, int code);
int archFindInputOfType(int s, int code);

// Connection searches: the signal connected to the signal's macrocell through
// a connection of the given type, or -1.
int archFindConnected(int s, int type);
int archFindSecondConnected(int s, int type);
int archFindConnectedFromInput(int s, int type);
int archFindConnectedAtPin(int s, int type, int pin);

// The pins the model takes at a fixed level because a connection search
// reached them and no signal of the design stands for them: an enable pin
// at the level that enables, a clock, reset or preset pin at 0. Each pin
// once, in the order met; the virtual build notes none.
std::vector<std::pair<int, char>> archAssumedPins();

// Readers of a control product term: t's cell names the frame whose first
// literal is the control.
struct ArchControl {
    int signal = -1;
    int kind = 0;
};
ArchControl archPtClock(int s, int t);     // kind 15 true, 39 complemented
ArchControl archPtLatch(int s, int t);     // kind 29 true, 30 complemented
ArchControl archPtReset(int s, int t);     // kind 7, 40 or 41
ArchControl archPtPreset(int s, int t);    // kind 5, 40 or 41
ArchControl archPtEnable(int s, int t);    // kind 17, 40 or 41

// The signal takes the cell record of its macrocell (same cid and pin) with
// the given type; without one its cell stays.
void archRebindCell(int s, int type);
