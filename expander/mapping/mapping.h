// Device mapping: the resource maps of a device load, the polarity decision
// of each output, the variant choice, the usage checks and the exclusive
// use of a cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/section.h"

// A bit map of n entries: n/16 + 3 words, entry k in bit (k & 15) of word
// (k >> 4) + 1. Entries beyond it read as clear and are not set.
struct BitMap {
    std::vector<uint16_t> words;
    void alloc(size_t n);
    bool test(long k) const;
    void set(long k);
};

struct ResourceMaps {
    BitMap builtMap;              // frame columns whose frame was written
    std::vector<uint8_t> ffCount; // per pin or node: flip-flop inputs assigned on it
    BitMap inputUsed;             // per input record
    BitMap cellUsed;              // per cell record
    BitMap sharedCell;            // per cell record: claimed by derived items of kind 9
    BitMap assignedPin;           // per pin or node: an assigned output
    BitMap noFeedback;            // per pin or node: its output cannot feed the array
};
ResourceMaps& mapMaps();

void mapFreeMaps();
void mapAllocMaps(ExpandContext& ctx, const DeviceState& device);

// Polarity class of a cell's pol: 0 fixed as written, 1 fixed complemented
// (the usual), 2 programmable.
int mapPolarityClass(int pol);
// Pins and nodes whose function is the output itself: no extension, or a
// register input.
bool mapIsOutputFunction(const SymbolEntry& s);

// The demorg values of fixed-polarity outputs, before the entries are written.
void mapPolarityPrepass(ExpandContext& ctx);
// The polarity decision of the current target (ctx.target): sets its demorg
// and ctx.polarityChoice. rootIsNot: the tree's root is a NOT with a child.
// Returns true when the tree's root is to be complemented.
bool mapPolarity(ExpandContext& ctx, bool rootIsNot);

// The first thing in a design that asked for a variant kind: a register, an
// enable, an input that some variants cannot read (or, declared and not
// written, would drive), an output read back (readBackOnly: through a
// column only the variant with registers has), or, for the variant with
// registers, an input the others cannot all read (inputNotComplex: through
// a column the variants of kinds 2 and 3 lack) together with what asked
// for one of those (with).
struct VariantAsk {
    enum Why { none, reg, enable, input, readBack, readBackOnly, other, nothing, undriven, inputNotComplex, control };
    Why why = none;
    std::string name;  // the symbol, with its extension
    int pin = 0;
    int32_t line = 0;  // the first equation that reads it, or its declaration
    Why with = none;   // inputNotComplex: the need of kind 2 or 3 beside it
    std::string withName;
    int withPin = 0;
};

void mapResetCounts();
// Counts what the symbol asks of the device's variants: an assigned register
// (kind 1), enable (kind 2) or other cell of type 43 (kind 5); an output read
// back (kind 3, or kind 1 through a column of itype 11); a pin only read
// through a column of itype 7 (kind 3). On a device with variants, also an
// input only read through a column of itype 11 (no variant of kind 2 or 3
// reads it) and a read of a pin that clocks or enables its registers (the
// variant with registers keeps it out of the array).
void mapCountKinds(const SymbolEntry& s);
// Whether an equation writes the pin (any symbol on it assigned).
bool mapPinWritten(const ExpandContext& ctx, int pin);
// After every symbol is counted: a pin declared on a column of itype 7 and
// never written, which the variants without that column drive (kind 3).
void mapCountUnwritten(const ExpandContext& ctx);
// What asked for a kind in the last count (kind 4: nothing).
VariantAsk mapVariantAsk(int kind);
// The variant the design needs, or none: the variant of the highest
// priority whose kind was asked, and the one of kind 1 in place of kind 2
// or 3 when the design reads an input those lack. Error 37 (and the end of
// the pass) when that need meets a read of a pin the variant of kind 1 keeps
// for its registers; fatal 1033 on an unknown kind.
const VariantRecord* mapChooseVariant();
void mapCheckUsage(ExpandContext& ctx, SymbolEntry& s);
void mapCheckFlipFlops(ExpandContext& ctx);
// After the section's device is loaded: the reset (.ar) and preset (.sp)
// equation that reaches each register, warning 29 for each register that
// another register's equation reaches through a row they share.
void mapCheckSharedControls(ExpandContext& ctx);
// Warning 31 for each pin with an enable equation (.oe) but no equation of
// its output: the part drives the pin whenever the enable is on, at the
// level its macrocell gives a sum without a term.
void mapCheckEnables(ExpandContext& ctx);
// After the polarity decision of a register: its pin's level after
// power-up, reset and preset in the listing, and warning 30 when a NOT at
// the root (rootIsNot) chose a programmable polarity that those levels
// follow. demorgGiven: the target's DeMorgan level before the decision.
void mapReportRegister(ExpandContext& ctx, bool rootIsNot, int demorgGiven);

// Before a frame is written for the target at ctx.column: 1 when the frame
// is to be empty (errors 13 and 25).
int mapExclusive(ExpandContext& ctx, SymbolEntry& target);
// The first symbol entry whose cell is the same output as the target's
// (same cid and ofuse), or whose cell has the same pin, type and ofuse;
// its column, or -1.
int mapFindSameCell(const ExpandContext& ctx, const SymbolEntry& target);
int mapFindSamePinCell(const ExpandContext& ctx, const SymbolEntry& target);

void mapReset();
