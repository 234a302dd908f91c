// Pass M's message table with the exact texts, indexed by code, and its
// internal codes with the argument text each one prints.
#pragma once

extern const char* const vmMessages[];
extern const int vmMessageCount;

// Codes of the table that the driver and the minimizer raise.
enum VmCode {
    vmProgramError = 0,
    vmCannotOpen = 1,
    vmInvalidFile = 3,
    vmOutOfMemory = 4,
    vmDiskWrite = 5,
    vmBadInterface = 7,
    vmBadLibrary = 8,
    vmNotInLibrary = 9,
    vmTooComplex = 10,
    vmDiskRead = 11,
};

// Internal codes: 1002 to 1034. Each is fatal, or reported and counted
// where its row says so.
struct VmInternal {
    int code;
    const char* text;  // the argument printed after "program error:  "
    bool fatal;
};
const VmInternal* vmFindInternal(int code);  // null for a code not in the table
// Raises an internal code with its argument text: errFatal, or errReport
// for the reported ones.
void vmInternal(int code);

constexpr int vmUnknownLevel = 1021;
constexpr int vmVerification = 1009;
