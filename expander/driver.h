// Pass B's driver: the entry VornbProc, the main sequence, the option
// letters, the per-call reset, the section loop and the clean-up.
#pragma once

#include "reader/section.h"

int passOptions(const char* letters);
// Opens <dir><base>.lst for appending (error 1 when it cannot).
void lstOpenListing(const char* sourcePath);
void drvRun();
// The equations of one section: 1 when another section follows, 0 at the
// end of VB<id>.
int drvEquations(ExpandContext& ctx);

// Close and delete VB<id> (0 deleted, -1 not) and VM<id>.
int tmpRemoveInput();
void tmpRemoveOutput();
