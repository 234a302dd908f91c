// The fuse plot (option f, into the .doc file) and the HL download file
// (option i): each is a small program of the device's format-op table that
// prints the fuse map in the device's own layout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "library.h"
#include "road/view.h"

constexpr int plotKindHl = 1;    // the HL download program
constexpr int plotKindPlot = 9;  // the fuse-plot program
constexpr int plotRegisters = 10;

void plotReset();
// Runs the program of the kind for a section over its fuse map, which the
// driver builds first: nothing at all without it (slot 8 "1"); the fuse
// plot is followed by the chip diagram; the HL file is closed at the end.
void plotRun(const WriterView& view, const char* extension, int kind);
// Closes the program's own stream when one is still open (flushed first).
void plotClose();

// The interpreter over a table and a fuse array, writing to a stream that
// is open. Fuses at or beyond the array's count read as 0. False when the
// table has no program of the kind (internal error 1017).
struct PlotTarget {
    std::span<const FormatOp> ops;
    std::span<const uint8_t> fuses;  // fuse n is bit n & 7 of byte n >> 3
    uint32_t nfuses = 0;
    FILE* stream = nullptr;
};
int plotFindType(std::span<const FormatOp> ops, int kind);
int plotFindId(std::span<const FormatOp> ops, int label);
// The loop of the program that starts after op first; writes its output.
void plotInterpret(const PlotTarget& target, int first);
// The legend that closes a fuse plot, by the device's arch.
void plotLegend(FILE* stream, int arch);
uint32_t plotRegister(int r);
