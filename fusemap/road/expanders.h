// The expander pool of the max5 family: two shared expander rows per
// macrocell, requested by the term-limit check and taken by the programming
// of chains of four or more terms. Every call starts from the pool as
// delivered.
#pragma once

#include <cstdint>

#include "section.h"

constexpr int xpEntries = 32;

struct ExpanderEntry {
    uint32_t pin, w1, w2, w3;
    uint32_t firstRow, secondRow;  // free expander rows, 0 once taken
    uint32_t requested;            // terms requested
    uint32_t groupFuse;            // first fuse set when the first row is taken
    uint32_t further;
};

void xpReset();
const ExpanderEntry& xpEntry(int index);
uint32_t xpLastRequested();
// The entry of a pin; any other pin is fatal 1027 "corrupt pin number".
int xpIndex(int pin);
void xpRequest(int pin, uint32_t count);
// The pin's macrocell uses its expanders itself: its free rows leave the pool.
void xpRelease(SectionContext& sec, int pin);

// Sets fuses first .. first + count - 1 to 1 (the fuse map's routine).
using XpBlowFn = void (*)(uint32_t first, int count);
// The next free expander row in table order, or 0 when none is left. The
// first row of a node's entry sets rowWidth fuses from its group fuse on.
uint32_t xpTake(SectionContext& sec, const GeneralRecord& general, int rowWidth, XpBlowFn blow);

// Programs one term into the row given (inputs and owners).
using XpProgramFn = void (*)(void* context, FrameRecord& frame, int term, uint32_t row);
// A max5 frame of a chain of four or more terms: the chain's first three
// terms on consecutive rows from *row, every later one on an expander row;
// a frame that another follows in the chain leaves *row at the next free
// row. Fatal 16 when the pool cannot hold the terms requested. *counter
// counts the chain's terms.
void xpProgramChain(SectionContext& sec, const GeneralRecord& general, FrameRecord& frame, uint32_t* row,
                    int rowWidth, int* counter, XpProgramFn program, void* context, XpBlowFn blow);
