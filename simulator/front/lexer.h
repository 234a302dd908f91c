// The lexer of the simulation input: five modes, each a token routine and a
// skip routine for error recovery, kept on a stack of 20 entries, and the
// scanners behind them.
#pragma once

#include <string>

enum LexMode { modeNull, modeMain, modeVector, modeHeader, modeString, modeLine };

struct LexerMode {
    bool actions;                           // the grammar engine runs actions in this mode
    int (*token)(std::string& text);        // scans one token, returns its code
    void (*skip)();                         // skips the rest of the statement
};

constexpr int lexModeDepth = 20;

void lexReset();  // the stack at its first entry
// The next entry, holding the null mode until the caller stores its own
// mode; beyond the 20th entry internal 1011.
void lexPushMode();
void lexSetMode(LexMode mode);
void lexPushModeOf(LexMode mode);  // push and store
void lexPopMode();                 // popping the first entry is internal 1012
void lexResetModes();              // the main mode in the current entry
LexMode lexCurrentMode();
LexMode lexModeBelow();   // of the entry under the current one; the null mode under the first
const LexerMode& lexMode();
int lexModeLevel();

// What recovery skips: main mode up to and including ';', the other modes to
// the end of the line, which is left to be read.
void lexSkip();
