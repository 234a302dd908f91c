// The documentation file <dir><base>.doc (option x): per section a title
// banner, the header block of the JEDEC file, the equations as expanded
// product terms, the symbol table with its legend, and the merge statistics.
#pragma once

#include <cstdio>
#include <string>

#include "road/view.h"

void docReset();
// Opens <dir><base>.doc after the source; an open failure is fatal 1.
void docOpen(const WriterView& view);
// Flushes and closes the stream when it is open (a write error is fatal 10).
void docClose();
FILE* docStream();
const std::string& docName();
// Flushes the stream; a write error is fatal 10 with the .doc name.
void docFlush();

// "\n", width characters, "\n", the text centred, "\n", width characters,
// "\n"; then a flush.
void docBanner(FILE* stream, const std::string& text, int width, char c);

// The sense in which an equation's left side names its target: true when
// the rows are the signal, false when they are its complement. On a cell of
// programmable polarity the cell's choice and the pin's declared polarity
// say it (a NOT at the root leaves the inverting cell with the rows
// uncomplemented); elsewhere the target's own NOT does.
bool docTargetSense(const SymbolEntry& target, const DeviceRecord& device);

// The section's part: banner, header block, expanded terms, symbol table.
void docWriteSection(const WriterView& view);
// After the term merging, devices of arch 3 and 5 only.
void docWriteStatistics(const WriterView& view);
