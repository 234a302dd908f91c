// The minimizer as the driver calls it: one run over the term records of
// one level, the minimization levels 2 to 4 over the PLA of a run, and the
// state that lives from one run to the next.
#pragma once

#include <span>

#include "cubes/pla.h"
#include "termframe.h"

// Once per call of the pass: every minimizer module and the row-group state.
void minResetCall();
// Before each run: the modules whose state points into the blocks that the
// driver sweeps after a run (cover free list, reduce order, irredundant and
// complement state). The row-group state stays.
void minResetRun();
// One run: records are the records of this level (2 to 4) that have rows,
// in file order: one record in the record path, every such record of the
// section in the joint path (a record with two row groups among them is
// minimized alone, one run per group). Their bodies are rewritten in place,
// `cnt` following. Memory comes from MemNodes; the driver sweeps it afterwards.
void minimizeRun(std::span<TermFrame*> records, int level);
// Record path: the record just run holds a second row group that waits for
// a run of its own; the driver hands the same record out again.
bool minSecondGroupPending();


// Minimizes the PLA's F at the level: 0 and 1 nothing, 2 all primes and an
// irredundant cover, 3 literal raising and output lowering, 4 the loop of
// expand, reduce and irredundant. Levels 3 and 4 are verified against F as
// read; a failure ends the pass with 1009. Another level is fatal 1021.
void minimize(Pla* pla, int level);
// Test seam: when set, called on the PLA after the steps of level 3 or 4,
// before the verification, to damage F.
extern void (*minTestCorrupt)(Pla* pla);
// Level 3's steps; each returns whether it changed F.
bool raiseLiterals(Pla* pla, const Cover* D);
bool lowerOutputs(Pla* pla, const Cover* D);
