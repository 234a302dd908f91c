// Conditions (IF, ELSE, ENDIF, WHILE, ENDW, DO, UNTIL), FOR loops,
// variables with SET and COMP, OUT, and macros with CALL and MEND.
#pragma once

#include <cstdint>

void ctlReset();
// Whether statements take effect at the current nesting.
bool stmtActive();
int nestDepth();  // open IF, DO, WHILE and FOR frames
// ORDER: variables, macros, calls and nesting are emptied; at its end one
// variable per field and one per ORDER signal.
void ctlOrderReset();
void ctlOrderVariables();
// Where the body of the macro defined last begins in the input.
uint32_t ctlLastBodyPosition();
