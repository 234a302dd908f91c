// The listings <base>.so (the simulation input with its vector header,
// every simulated vector and the messages) and <base>.wo (the same run as
// tagged lines for other tools), the end-of-line processing that every
// scanner runs at each newline, the vector lines and the trace printers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files.h"
#include "front/tokens.h"

constexpr size_t lstLineWidth = 1024;  // a vector line, a message line

void lstListingsReset();
// Creates both listings (option l) with their heads; failure is fatal 1
// with the name, a write error fatal 24. Until the run ends they are
// written under names of the run's own beside their own names, so that an
// earlier run's listings stay until they are replaced whole (and a link
// under either name is replaced, never written through).
void lstOpenListing();
// Flushes and closes both; a write error is fatal 24 with the listing's
// name. They take their names at the run's commit (simCommitOutputs).
void lstCloseListings();
// The closed listings written under temporaries, with their names, added
// to outputs (a name written directly, a character device, has none).
void lstListingRenames(std::vector<FileRename>* outputs);
// After the commit: renamed, the temporaries are the listings now;
// otherwise they are removed.
void lstListingsPlaced(bool renamed);
// The fatal path: once a line of the input has been listed the listings
// are the run's report and take their names, both or neither (they end
// with the fatal message); before that, or after a write error, they are
// removed and the earlier ones stay as they were.
void lstAbandonListings();
FILE* lstSo();
FILE* lstWo();
// A line to a listing; a write error is fatal 24 with its name.
void lstPutSo(const std::string& text);
void lstPutWo(const std::string& text);

// The end of the current input line: the field listing before the first
// ORDER line, the line itself with its queued messages, the next line.
// Nothing without an input. At the end of the file an empty line after the
// last newline is not listed. The front end reaches it through its callouts.
void lstEndOfLine(bool atEndOfFile = false);

// The columns of the ORDER entries (their strings and spacings laid out).
void lstColumns();
// The vector just simulated, numbered, with the messages it raised.
void lstVectorLine();
// At the end of a run whose vectors raised messages, one line on the output:
// how many of the vectors did, and the listing that shows them.
void lstReportFailedVectors();
// The messages that were not listed because they came too often: how many.
void lstReportRepeats();
// The strings and spacings of a MSG or EXIT list as one line.
void lstMessageLine(const SimList* list);

// Traces of the engine.
void lstTraceText(const char* text);
// One letter a column: mode 0 the state of the column's value, taken high
// or low by the high mask (so a term's literal shows 1 when it is true, 0
// when false, X when its column is unknown; '-' outside the shown mask),
// after the names of the signals in the named mask; mode 1 the register
// values (one state code a symbol).
void lstTraceSignals(const uint16_t* named, const uint16_t* shown, const uint16_t* high, int valueCode, int mode,
                     const int8_t* regs = nullptr);
void lstTraceVector();
// The letter of a simulation state (0 to 7): "??01C?XZ".
char lstStateLetter(int state);
