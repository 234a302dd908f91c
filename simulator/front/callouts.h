// What the front end and the file readers ask of the modules that run the
// test: the end of each input line (the listing), the number base and the
// statement state at the start of a parse (the statements of a test), the
// size of the signal table (the absolute file) and the device of the run
// (the engine). Declared here, apart from the rest of their modules, so that
// an earlier stage needs no header of a later one.
#pragma once

struct DeviceRecord;

// The end of the current input line: the field listing before the first
// ORDER line, the line itself with its queued messages, the next line.
// Nothing without an input. At the end of the file an empty line after the
// last newline is not listed.
void lstEndOfLine(bool atEndOfFile = false);

void stmtParseReset();  // the statement state at the start of a parse
int stmtBase();         // keyword code of the number base (hex after a reset)

int absSymbolCount();   // the symbols of the absolute file

// The device of the absolute file, once the engine has loaded it.
const DeviceRecord& engDevice();
