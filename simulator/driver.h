// The simulator's entries KestaProc and PirlaProc, its main routine, option
// letters, per-call reset and the run sequence.
#pragma once

#include "front/run.h"

int passOptions(const char* letters);

void simRun();
// The end of a run: every output it completed, the listings .so and .wo and
// the JEDEC file with its vectors, takes its name in one step of the shell's
// commit (fileRenameAll), all or none; when one cannot be replaced, every
// name keeps what it held, the temporaries go and the run ends with fatal
// 24 naming it.
void simCommitOutputs();
