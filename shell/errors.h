// Numbered messages: line forms per pass, the per-source-line queue, the
// status-window notifications, the progress ticker and the fatal error.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "window.h"

constexpr UINT msgError = 104;
constexpr UINT msgWarning = 105;
constexpr UINT msgProgress = 106;
constexpr int errQueueSlots = 30;
constexpr int errCaretWidth = 256;      // pass A: one caret per column, printed after four blanks
constexpr int errSimCaretWidth = 1024;  // the simulator: printed after six blanks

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
// The simulator's waveform listing, where an immediate error (errReport)
// is copied in its own form (null: none).
void errSetWoListing(FILE* listing);
FILE* errListing();
int errCount();

void errReport(int code, const char* text);
void errWarn(int code, const char* text);
// Where many warnings of one kind would flood the output: a warning for the
// listing only (the status window is told as for errWarn), and a line in a
// warning's form for the output only (the status window is not told).
void errWarnListingOnly(int code, const char* text);
void errWarnOutputOnly(int code, const char* text);
void errReportSymbol(int code, const char* name, const char* ext);
// A symbol as its messages name it: "name.ext", or the name alone when the
// extension is empty or begins with a blank.
std::string errSymbolText(const char* name, const char* ext);
// Pass C: an error about two symbols, "from a.x to b.y".
void errReportPair(int code, const char* name1, const char* ext1, const char* name2, const char* ext2);
[[noreturn]] void errFatal(int code, const char* text);
[[noreturn]] void errOutOfMemory(const char* area);

// Queue of the current source line (pass A, simulator).
void errSetColumn(int column);  // column of the character last read
// Where a fatal message about to be printed stands: "file(line): " before it
// on the output (an empty file: nothing). The pass's end-of-line hook sets
// it; errFatalCode is the code of that message meanwhile.
void errSetFatalPlace(const std::string& file, int line);
int errFatalCode();
void errQueue(int code, const char* text);
void errQueueWarning(int code, const char* text);
void errQueueSymbol(int code, const char* name, const char* ext);
int errQueued();
// The queued messages with their carets as one text: equal for a line that
// repeats another's messages.
std::string errQueueKey();
// The simulator's queue form: a caret line of 1024 columns printed after
// six blanks, under a line printed with "%4d: " or "%04d: ", and an empty
// line after the messages. Kept until the next errReset.
void errSetSimQueueForm();
// The simulator's queued messages at a column of a vector line: an error,
// and the reports of an output that differs from its expected value (code
// 19: "user expected (%s) for %s") and of a test value the signal does not
// take (code 21: the table text, the value, " for " and the signal).
void errQueueAt(int code, int column, const char* text);
void errQueueExpected(int column, const char* expected, const char* signal);
void errQueueTestValue(int column, const char* value, const char* signal);
// Normal: the caret line and the message lines. Wo: the simulator's
// waveform listing, "#E %04d " and the texts, no caret line.
enum class ErrForm { Normal, Wo };
void errFlushQueue(FILE* stream, ErrForm form = ErrForm::Normal);
// The carets moved to stand under the same bytes of the line as it is
// listed (txtListed); a caret moved past the last column is lost.
void errCaretUnderListed(std::string_view line);
void errQueueClear();

// Progress ticker (passes B and M). It is called for every node and block
// the passes take, millions of times in a long expansion, so the call itself
// only counts down: the system clock is read on every 256th call, which puts
// a tick off by microseconds (a clock set by a test is read on every call).
extern unsigned errTicksToSkip;
void errProgressStart();
void errProgressCheck();
inline void errProgress() {
    if (errTicksToSkip) {
        --errTicksToSkip;
        return;
    }
    errProgressCheck();
}
// Ends a pending line of progress marks with "\n".
void errProgressEnd();

// The clock of the ticker; tests replace it (null restores the system clock).
void errSetClock(std::time_t (*clock)());
