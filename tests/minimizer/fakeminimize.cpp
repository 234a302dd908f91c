// The recording minimizer of fakeminimize.h behind the driver's hook.
#include "fakeminimize.h"

#include "cubes/memnodes.h"
#include "loop/minimize.h"

FakeMinimizer fakeMin;

namespace {
// Set between the two runs of a lone record holding a group end; minResetCall clears it so no call
// inherits it.
bool pending = false;

bool hasGroupEnd(const TermFrame& r) {
    for (size_t i = 0; i < r.header.cnt; ++i)
        if (r.row(i)[tfPtbase(r.header.nvar)] == tfRowGroupEnd) return true;
    return false;
}
}  // namespace

void minResetCall() {
    ++fakeMin.callResets;
    pending = false;
}
void minResetRun() { ++fakeMin.runResets; }

void minimizeRun(std::span<TermFrame*> records, int level) {
    std::string run = std::to_string(level) + ":";
    for (size_t i = 0; i < records.size(); ++i) {
        if (i) run += ',';
        run += std::to_string(records[i]->header.ptmax);
    }
    fakeMin.runs.push_back(run);
    fakeMin.held.push_back(memBlocksHeld());
    // Never freed here, so the next run's held count shows whether the driver swept in between.
    memAlloc(100, "fake cover");
    // Only the first run of a lone record with a group end sets the flag; the run after it finds
    // pending true and clears it.
    const bool firstOfTwo = !pending && records.size() == 1 && hasGroupEnd(*records[0]);
    for (TermFrame* r : records) {
        r->header.cnt = 1;
        r->body.resize(tfRowWords(r->header.nvar));
        r->row(0)[tfPtbase(r->header.nvar)] = tfRowLast;
    }
    pending = firstOfTwo;
}

bool minSecondGroupPending() { return pending; }
