// The ORDER table: one entry per column of a test vector (one per symbol of
// the absolute file and a trailing one for the items after the last
// signal), the counts of the current vector, and the vector header that
// stands above the vector lines of the listing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lists.h"
#include "termframe.h"
#include "tokens.h"

struct OrderEntry {
    FieldEntry* field = nullptr;    // set on the first member of a field named in ORDER
    uint16_t pin = 0;
    int16_t index = 0;              // the entry's own number
    int16_t sym = 0;                // index in the absolute file's symbol table
    SymbolEntry* symbol = nullptr;
    uint8_t polMatch = 0;           // 1: written in the sense the signal was declared with
    uint16_t actual = 0;            // value code the column shows after simulation
    uint16_t test = 0;              // value code of the current vector's test value
    uint16_t simulated = 0;         // value code the simulation gave (conditions read it)
    bool refused = false;           // the test value drew message 21: taken as X, not compared
    bool levelWritten = false;      // its 0 or 1 preloaded a register: the pin's level as written
    int16_t width = 0;              // 1; on a field's first member the field's member count
    int16_t col = 0;                // position of the value in a vector line
    SimList items;                  // strings and spacings written before this entry
};

constexpr int ordHeaderLines = 15;

struct OrderState {
    std::vector<OrderEntry> entries;  // symbols + 1, allocated by the engine's set-up
    int count = 0;                    // entries (columns) of the current ORDER
    int values = 0;                   // test values given in the current vector line
    int vectors = 0;                  // vectors simulated so far
    std::vector<std::string> header;  // the vector header: rule, then the name lines
    // The engine's reset of the simulation state to its power-up values,
    // named by the engine once it has allocated the table. ORDER runs it:
    // kesta at the first signal of a run's first ORDER, the virtual build
    // at every ORDER after the run's first.
    void (*stateReset)() = nullptr;
};

extern OrderState ordTable;

void ordReset();
// The table for a design of that many symbols, cleared.
void ordInit(int symbols);
inline OrderState& ordState() { return ordTable; }
// 0 .. symbols (the trailing entry)
inline OrderEntry& ordEntry(int index) { return ordTable.entries[static_cast<size_t>(index)]; }
inline int ordCount() { return ordTable.count; }
// Every column shows its test value (no evaluation).
void ordShowTestValues();
// Lays out the vector header from the entries' columns and widths.
void vecHeaderBuild();
