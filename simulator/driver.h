// The simulator's entries KestaProc and PirlaProc, its main routine, option
// letters, per-call reset and the run sequence.
#pragma once

#include "front/run.h"

int passOptions(const char* letters);

void simRun();
