// What the stand-in drivers share: a line into the caller's list box, and one
// call of a pass library's entry.
#pragma once

#include <string>
#include <vector>

#include "window.h"

// Adds the line to the list box and selects it.
void drvPrint(HWND listWnd, const std::string& line);

// Loads the pass library (a name as the module rule maps it), binds entry and
// calls it once with the texts as its argument vector (null-terminated);
// then unloads it. A library or entry that is not there is reported in the
// list box and gives 1; otherwise the pass's result.
int drvRunPass(HWND listWnd, HWND statusWnd, const std::string& library, const char* entry,
               std::vector<std::string>& args);

// The texts the launcher hands the compile and simulate drivers after their
// first entry: device library, option letters, the device (only when the
// count is 5; else "&", the source's DEVICE item), the design source, the
// serial text and the mode flag.
struct DriverTexts {
    std::string libPath, options, device, sourcePath, serialText, modeFlag;
};

// Reads them from vector; false when the count is neither 4 nor 5 or an
// entry is missing. extra: entries that must follow the mode flag.
bool drvReadTexts(int count, char** vector, int extra, DriverTexts* texts);
