// Numbered messages: line forms per pass, the per-source-line queue, the
// status-window notifications, the progress ticker and the fatal error.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "window.h"

constexpr UINT msgError = 104;
constexpr UINT msgWarning = 105;
constexpr UINT msgProgress = 106;
constexpr int errQueueSlots = 30;
constexpr int errCaretWidth = 256;

void errReset();
void errSetStatusWindow(HWND statusWnd);
LRESULT errNotify(UINT message);

// Option q: the file(line) form on the output stream.
void errSetQForm(bool on, const std::string& file);
void errSetQFile(const std::string& file);
// The line number of the q head and of "line(%d), " (0: none known).
void errSetLine(int line);
int errLine();
// Pass B: the pin a message names (negative: none).
void errSetPin(int pin);
// The listing stream that messages are copied to (null: listing off).
void errSetListing(FILE* listing);
FILE* errListing();
int errCount();

void errReport(int code, const char* text);
void errWarn(int code, const char* text);
void errReportSymbol(int code, const char* name, const char* ext);
// Pass C: an error about two symbols, "from a.x to b.y".
void errReportPair(int code, const char* name1, const char* ext1, const char* name2, const char* ext2);
[[noreturn]] void errFatal(int code, const char* text);
[[noreturn]] void errOutOfMemory(const char* area);

// Queue of the current source line (pass A, simulator).
void errSetColumn(int column);  // column of the character last read
void errQueue(int code, const char* text);
void errQueueWarning(int code, const char* text);
void errQueueSymbol(int code, const char* name, const char* ext);
int errQueued();
void errFlushQueue(FILE* stream);
void errQueueClear();

// Progress ticker (passes B and M).
void errProgressStart();
void errProgress();
// Ends a pending line of progress marks with "\n".
void errProgressEnd();

// The clock of the ticker; tests replace it (null restores the system clock).
void errSetClock(std::time_t (*clock)());
