// The minimizer as the driver calls it: one run over the term records of
// one level, and the state that lives from one run to the next.
#pragma once

#include <span>

#include "termframe.h"

// Once per call of the pass: every minimizer module and the row-group state.
void minResetCall();
// Before each run: the modules whose state points into the blocks that the
// driver sweeps after a run (cover free list, reduce order, irredundant and
// complement state). The row-group state stays.
void minResetRun();
// One run: records are the records of this level (2 to 4) that have rows,
// in file order: one record in the record path, every such record of the
// section in the joint path. Their bodies are rewritten in place, `cnt`
// following. Memory comes from MemNodes; the driver sweeps it afterwards.
void minimizeRun(std::span<TermFrame*> records, int level);
// Record path: the record just run holds a second row group that waits for
// a run of its own; the driver hands the same record out again.
bool minSecondGroupPending();
