// The minimizer's entry for the driver. Until the cube operators are built
// a run leaves its records as they were read, so levels 2 to 4 reach VC<id>
// unchanged.
#include "minimize.h"

void minResetCall() {}
void minResetRun() {}
void minimizeRun(std::span<TermFrame*> records, int level) {
    (void)records;
    (void)level;
}
bool minSecondGroupPending() { return false; }
