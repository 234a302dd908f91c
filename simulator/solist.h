// The listings <base>.so and <base>.wo and the end-of-line processing that
// every scanner runs at each newline. For now a line with queued messages
// is printed with them to the output; the listing lines, the field listing,
// vector lines and traces are added by the listing writer.
#pragma once

#include <cstdio>

void lstListingsReset();
// Creates both listings (option l); failure is fatal 1 with the name.
void lstOpenListing();
// Flushes and closes both; a write error is fatal 24 with the listing's name.
void lstCloseListings();
FILE* lstSo();
FILE* lstWo();

// The end of the current input line: its queued messages are printed, the
// caret line is blanked and the next line begins. Nothing without an input.
void lstEndOfLine();
