// Header items (NAME, PARTNO, REV, ..., DEVICE, FORMAT): the actions of
// their statements on the current block. The signal declarations are in
// signals.h, FIELD and GROUP with the variable lists in equation.h.
#pragma once

#include "reader/pools.h"

void hdrReset();

// Header items: the keyword switches the lexer to the header text up to ";".
void hdrKeyword(TokenNode* token);
void hdrText(TokenNode* token);
void hdrName(TokenNode* token);
void hdrDevice(TokenNode* token);
void hdrFormat(TokenNode* token);
