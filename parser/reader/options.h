// The option letters of one call as pass A reads them: set by the driver
// from the options slot, read by the listing, ranges and state machines.
#pragma once

#include <string>

struct PassAOptions {
    bool listing = false;
    bool qForm = false;
    bool oneHot = false;
    bool yFlag = false;
    int minLevel = 1;   // default minimization level, 0 to 4
    int demorgan = 0;   // default DeMorgan level, 0 to 2
    std::string qName;  // <base>.pld for the file(line) form
};
extern PassAOptions vaOptions;
