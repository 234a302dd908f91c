// The simulation engine's steps of a run: loading the design and its device,
// setting up the model and the simulation state, and one step per complete
// test vector.
#pragma once

#include <cstdint>
#include <vector>

#include "library.h"
#include "termframe.h"

// One slot per cell of the device, indexed by the frame's `cell` number.
struct CellSlot {
    TermFrame frame;       // the product terms read from the absolute file
    bool used = false;     // a frame went into the slot
    uint16_t cnt = 0;      // its number of terms
    int first = 0;         // index of its first term in the per-term arrays
};

// The loaded model of a run.
struct EngineModel {
    std::vector<CellSlot> cells;   // ncell slots
    std::vector<TermFrame> fieldFrames;  // FIELD frames, attached to their owners
    size_t rowWords = 0;           // 3W: words per term, fixed by the first frame
    int terms = 0;                 // terms of all frames, numbered in file order
    std::vector<int8_t> ptForce;   // per term: 0, or the level a stuck-at fault holds it at
    bool anyForced = false;        // some term was given a level
    bool famDualClock = false;     // p1016..., p1020...
    bool famSetResetD = false;     // p7c331, p7c330, mach...
    bool famP7c330 = false;
    bool fpga = false;             // the device's `fpga` byte is not 0
    std::vector<uint8_t> floating; // per signal: a pin left alone that the part does not drive
};

void engReset();
// Reads the absolute file, checks and loads the device, builds the cell slots.
void engLoadModel();
// Whether the requested device lists the absolute file's device among its
// variants; loading the requested device that is not in the library is fatal 7.
int engCheckDevice(const char* requested, const char* absDevice);
// Allocates the simulation state and the ORDER table, sets up the macrocell
// model on the signal table and puts the registers into their power-up values.
void engInitModel();
// Clears the columns, sets the power-up values again and the vector state.
void engResetState();
// The first ORDER signal of a run: the first one after the library was
// loaded resets the state (true when it did).
bool engOrderStarted();
// Simulates the current vector: fills `actual` of every ORDER entry and
// queues the messages of the comparison.
void engStep();
// What each ORDER signal shows, with message 19 for a difference when asked.
void engCompare(bool messages);
// The text of a test token, or null.
const char* engTokenText(int code);
// The term whose first fuse is the fault id, or -1.
int engFaultTerm(uint32_t faultId);
// Holds a term at L (2) or H (3) for the rest of the run.
void engForceTerm(int term, int8_t level);
// The state a vector drives onto a signal's pin (X until the model runs).
int engDriveState(int sym);

const EngineModel& engModel();
// The device of the absolute file, once loaded (the absolute file reads it
// through the front end's callouts).
const DeviceRecord& engDevice();
