// Header items (NAME, PARTNO, REV, ..., DEVICE, FORMAT) and the signal
// declarations PIN, PINNODE, NODE, FIELD, GROUP, MIN, DEMORGAN and
// REGISTER_SELECT: the actions of their statements on the current block.
#pragma once

#include "pools.h"

void hdrReset();
// The highest level MIN statements gave (for the VB header).
int hdrHighestMinLevel();

// Header items: the keyword switches the lexer to the header text up to ";".
void hdrKeyword(TokenNode* token);
void hdrText(TokenNode* token);
void hdrName(TokenNode* token);
void hdrDevice(TokenNode* token);
void hdrFormat(TokenNode* token);

// Declarations. Each ends with its variable list on the work list; the
// action empties and pops it, with the number list, and returns to
// hexadecimal where the statement switched to decimal.
void pinKeyword(TokenNode* token);
void pinAssign();
void pinNodeAssign();
void nodeAssign();
void fieldName(TokenNode* token);
void fieldList();
void groupName(TokenNode* token);
void groupList();
void minAssign();
void demorganAssign();
void regSelectAssign();
