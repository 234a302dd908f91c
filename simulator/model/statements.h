// The statements that describe a test and its vectors: header items,
// ORDER, BASE, the VECTORS section with its values, quoted numbers and '$'
// lines, and the simple statements (REPEAT, TRACE, SIMON, SIMOFF, STUCKH,
// STUCKL, MSG, EXIT).
#pragma once

#include <cstdint>

#include "front/tokens.h"

// Header-item bits: bit i for the header text of index i.
enum HeaderItem { hdrName, hdrPartno, hdrRev, hdrDate, hdrDesigner, hdrCompany, hdrAssy, hdrLocation };

void stmtReset();       // the per-call state
// Read by the front end through its callouts:
void stmtParseReset();  // the statement state at the start of a parse
int stmtBase();         // keyword code of the number base (hex after a reset)

uint8_t stmtHeaderBits();
bool stmtWithinVectors();
bool stmtCompleting();     // a complete vector line is being simulated
bool stmtVectorsEntered(); // a vectors section has begun in this run
// The line of the input file that holds the vector being completed; 0
// while none is.
uint32_t stmtVectorLine();
int stmtTraceLevel();      // 0 to 4
bool stmtSimulationOn();   // cleared by SIMOFF

// The test values of a number written between quotes for a column group of
// the given width: between single quotes 0 and 1, between double quotes L
// and H, zeros in front up to the width; a number starting with a value
// letter other than 0, 1 and C is that value width times.
SimList* vecNumberValues(const char* text, int baseCode, int quote, int width);
