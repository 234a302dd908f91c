// What the front end and the file readers ask of the stages that run the
// test: the end of each input line (the listing), the number base and the
// statement state at the start of a parse (the statements), the size of the
// signal table (the absolute file) and the device of the run (the engine).
// The entry hands these in with every reset, so no earlier stage depends on
// a later one.
#pragma once

struct DeviceRecord;

struct SimCallouts {
    // The end of the current input line; at the end of the file an empty
    // line after the last newline is not listed.
    void (*endOfLine)(bool atEndOfFile);
    void (*parseReset)();  // the statement state at the start of a parse
    int (*numberBase)();   // keyword code of the number base (hex after a reset)
    int (*symbolCount)();  // the symbols of the absolute file
    const DeviceRecord& (*device)();  // the device, once the engine has loaded it
    int (*findSignal)(const char* name);  // a symbol of the design of that name, or -1
};

void simSetCallouts(const SimCallouts& callouts);
const SimCallouts& simCallouts();
