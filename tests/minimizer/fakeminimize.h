// A minimizer for the driver's tests: it notes every run (level and record
// ids), notes the registry blocks still held, takes a block of its
// own, and rewrites each record to its first row. A record with a row of
// kind 2 asks, in a run of its own, for a second run of the same record.
#pragma once

#include <string>
#include <vector>

struct FakeMinimizer {
    std::vector<std::string> runs;  // "2:4,5": a run of level 2 over the records 4 and 5
    std::vector<int> held;          // registry blocks held when each run started
    int callResets = 0;
    int runResets = 0;
};
extern FakeMinimizer fakeMin;
