// The parse engine of the simulation input: the token fetch with its
// pending list, the grammar interpreter with its error recovery, and the
// parse of a whole input file.
#pragma once

#include "tokens.h"

void prsReset();

// Opens <dir><base>.si, parses and executes it to its end, closes it.
void simParse();
bool prsRunning();

// The next token: from the pending list, else scanned in the current mode.
SimToken* prsFetchToken();
// Runs a sub-grammar from its head on the token in hand. On success the
// token has been consumed (tok is null, or, once the parse is aborting,
// still in hand); on failure tok is the token it failed on.
bool prsRunGrammar(int head, SimToken*& tok);
// After a syntax error: skips the rest of the statement and runs the
// failing node's action on the token.
void prsRecover(int node, SimToken*& tok);

SimList* prsPending();
void prsPutBack(SimToken* tok);          // in front of the pending list
void prsPutListBack(SimList* list);      // its nodes, in order, in front; list left empty
void prsSetAbort();                      // EXIT: the parse ends
bool prsAborting();
