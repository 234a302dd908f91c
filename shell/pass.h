// What a pass library tells the shared frame about itself, and the frame's
// entry: wait cursor, per-call reset, fatal escape, the argument table and
// the option-letter scan.
#pragma once

#include <cstdio>

#include "window.h"

enum class PassKind { A, B, M, C, Sim };

// Argument vector slots.
enum ArgSlot { argToolDir = 1, argLibPath = 2, argJobId = 3, argDeviceName = 4, argSourcePath = 5,
               argOptions = 6, argSerialText = 7, argModeFlag = 8 };

// Each pass library defines one of these (as `thePass`) and the three
// routines below.
struct PassInfo {
    PassKind kind;
    char tag[3];                    // message tag letters: "va", "vb", ...
    const char* const* messages;    // message texts indexed by code
    int messageCount;
    int outOfMemoryCode;            // code of "out of memory:  "
    int tooManyCode;                // code that ends a line with 30 queued messages
    const char* argsTitle;          // "VORNA": heading of the argument dump
    void (*cleanup)();              // removes the pass's files after a fatal error
    void (*endLine)();              // ends the source line being read (pass A, simulator)
    void (*listingLine)();          // counts a message line written to the listing
};
extern PassInfo thePass;

int passMain(int argc, char** argv);
void passReset();

// The frame of every exported entry. checkArgc: fewer than 3 entries is a
// fatal error without a message. after: run after the main routine returns.
int passEntry(HWND listWnd, HWND statusWnd, int argc, char** argv, bool checkArgc, void (*after)());

// The pass's own copy of the caller's pointers, slots 0 to 8 and the null.
constexpr int passArgSlots = 10;
void passCopyArgs(char** argv);
char* passArg(int slot);                // null when the slot is absent
void passSetArg(int slot, char* text);  // changes only the pass's table
void passDumpArgs();

// Option-letter frame: letters left to right; handle() gets the letter and
// the text after it and returns how many of those letters it consumed.
// Unknown letters are the handler's to ignore (return 0). Every letter a
// pass knows is lower-case: with noteSkipped, the upper-case letters the
// scan reached (not consumed by the letter before) are named on the output
// in one note, "Please note: option letters are lower-case; skipped:  LJA".
void passScanOptions(const char* letters, int (*handle)(char letter, const char* rest), bool noteSkipped = true);

char* strUpper(char* text);

// Thrown by errFatal and caught by passEntry: nothing crosses the C entry.
struct PassFatal {};
