// MemNodes: the registry of heap blocks every minimizer allocation goes
// through, so that one sweep releases all a minimization run took; each
// allocation ticks the progress display.
#pragma once

#include <cstddef>

// Empties the registry; room for 256 slots. Once per call of the pass.
void memInit();
// A zero-filled block of size bytes in an empty slot (a new slot only when
// none is empty); none (null) for a size of 0 or less. Ticks the progress first. A heap without room
// is fatal 4 "out of memory:  " with area (the caller's name of the data).
void* memAlloc(long size, const char* area = "MemNodes");
// memAlloc without the zero fill, for a caller that writes every byte it
// reads.
void* memAllocRaw(long size, const char* area = "MemNodes");
// memAlloc of count * size; count is stored in *capacity.
void* memAllocArray(long count, long size, int* capacity, const char* area = "MemNodes");
// Returns a block of the registry to the heap (a small one is kept for the
// next allocation of its size until the sweep); anything else is left alone.
void memFree(void* block);
// Returns every block still held, and those kept, to the heap; the slots
// stay for reuse from slot 0.
void memFreeAll();
// Slots handed out so far, the room of the tables, and the blocks held.
int memNodeCount();
int memCapacity();
int memBlocksHeld();
