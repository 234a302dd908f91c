// Pin and node binding: the polarity variant of every output's cell, the pin
// map with the check of pins used as inputs, the merging of the two versions
// of a signal ("$demorg" twins, converted register pairs), and the ep1800
// check that product terms use feedback of their own quadrant only.
#pragma once

#include "section.h"

// Polarity variants and the pin map, then pinCheckInputs.
void pinBuildMap(SectionContext& sec, LibraryContext& lib);
// The cell with the cid, pin and type of the symbol's cell and the given
// polarity class, searched from the start of the table; -1 none.
int pinFindCellPol(int pol, const SymbolEntry& symbol, const LibraryContext& lib);
void pinCheckInputs(SectionContext& sec, LibraryContext& lib);
void pinMergeDemorg(SectionContext& sec, LibraryContext& lib);
// The first symbol from index 2 on with this name and extension and a
// `demorg` byte 0; -1 none.
int pinFindSymbol(const char* name, const char* ext, const SectionContext& sec);
// Exchanges the names and the `demorg` and `ff` bytes of two entries.
void pinSwapSymbols(SymbolEntry& first, SymbolEntry& second);

// The ep1800 quadrants: index of the pin in the quadrant table, -1 none;
// the letter of an index ('i' for -1: a pin outside the table is treated
// as one of the dedicated inputs).
int pinQuadrant(int pin);
char pinQuadrantLetter(int index);
// The invalid feedback uses in the entry's chain (errors 15, counted).
int pinCheckLocalFeedback(const LibraryContext& lib, const SectionContext& sec, const OrTermEntry& entry);
// Every entry of the OR-term table with a symbol and terms; when any error
// 15 was counted the pass ends as after a fatal error, without a message.
void pinCheckAllLocalFeedback(const LibraryContext& lib, const SectionContext& sec);
