// FUNCTION definitions and calls. A definition keeps its body as tokens,
// with the function's name and its parameters replaced by ".P0", ".P1", ...;
// a call is read as a result intermediate ".<n>.<name>" in its place, and
// the body, with the result and the arguments put in, is parsed after the
// statement that made the call.
#pragma once

#include "reader/pools.h"

void fnReset();  // per call of the pass: no definition open, calls counted from 0

// Definition: the name, the parameter list, the braces and the body tokens.
void fnName(TokenNode* token);
void fnParams();
void fnOpenBrace(TokenNode* token);
void fnBodyIdent(TokenNode* token);
void fnBodyToken(TokenNode* token);
int fnCloseBrace(TokenNode* token);  // 1 when the body ends

// Call: "(" turns field expansion off, the arguments are read (none: no
// list), the ")" closes the call, then the call is expanded.
void fnCallOpen(TokenNode* token);
void fnCallArgs();
void fnCallClose(TokenNode* token);
void fnCall();

// Calls beyond this many in one run are refused: a chain of calls this long
// cannot come from a design, only from a function that calls itself.
constexpr int fnCallLimit = 100000;
