// Conditions (IF, ELSE, ENDIF, WHILE, ENDW, DO, UNTIL), FOR loops,
// variables with SET and COMP, OUT, and macros with CALL and MEND.
#pragma once

#include <cstdint>

void ctlReset();
// Where the body of the macro defined last begins in the input.
uint32_t ctlLastBodyPosition();
