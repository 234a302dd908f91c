// Pass A's parse engine: interprets the grammar node table, fetches tokens
// from the pending list or the lexer, calls the node actions, and reports
// and recovers from syntax errors.
#pragma once

#include "reader/pools.h"

void prsReset();

// Runs a sub-grammar from its head on the current token; 1 success, 0 failure.
int prsRunGrammar(int head);
// Fetches the first token and runs "top" to the end of the source.
void prsParseTokens();

// The next token: from the pending list, else from the lexer's top mode.
TokenNode* prsFetchToken();
// The syntax-error recovery: ends the statement, skips the rest of it,
// resets the work stack and makes the open sub-grammars give up.
void prsRecover();

// Tokens read before any further token of the source. Generators put their
// streams in front of it or join them behind it.
TokenList* prsPending();
void prsPutBack(TokenNode* token);  // in front of the pending list
// The code of the token fetched last.
int prsLastToken();
bool prsAborting();
// Error 7 was given in the statement being read, which the grammar may read
// on past the refused token (a list it refused reaches the statement's
// action empty or not at all).
bool prsStatementRefused();

// Statistics.
long prsTokensFetched();
long prsNodesVisited();
