// The signal declarations of the current design block: PIN, PINNODE and
// NODE give variables their pins and node numbers; MIN, DEMORGAN and
// REGISTER_SELECT give them a minimization level, a DeMorgan level and a
// register type.
#pragma once

#include "reader/pools.h"

void sigReset();  // per call: node numbers from the first, no MIN level seen
// The highest level MIN statements gave (for the VB header).
int sigHighestMinLevel();

// PIN and PINNODE: the keyword switches to decimal and opens the list of
// the pin numbers; the assignment follows the variable list.
void pinKeyword(TokenNode* token);
void pinAssign();
void pinNodeAssign();
void nodeAssign();
// MIN, DEMORGAN, REGISTER_SELECT: after the number that follows "=".
void minAssign();
void demorganAssign();
void regSelectAssign();
