// The PROM word map of an arch 4 device: one data word per address, each
// output a bit of it, set from the product terms of the outputs; written as
// the ASCII-hex download file and printed by op 21 of the fuse plot.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "library.h"
#include "road/section.h"
#include "road/view.h"

void promReset();
// The map of a section: `npts` words, inverted outputs starting at 1, then
// every non-deleted term of every OR-term chain.
void promBuild(SectionContext& sec, LibraryContext& lib);
// One term: the addresses its literals select get the bits of its owners
// (cleared for an inverted output). The literals' pol bits become the
// address values they ask for.
void promTerm(LibraryContext& lib, SectionContext& sec, FrameTerm& term, uint16_t inverted);
// The ASCII-hex file <name>.hex: STX, a row "$Aaaaa," of up to 16 words,
// ETX and the sum of the words written "$Sssss,". Only an arch 4 section
// has a map of its own (internal error 1024 otherwise): the map of an
// earlier section is never written for a later one.
void promWriteHex(const WriterView& view);
// The words four to a line, each bit a '1' or '0' from the highest down.
void promPrintWords(FILE* stream);

// The map as built (empty before).
std::span<const uint16_t> promWords();
