// Variable pairs: two binary inputs of a PLA joined into one four-valued
// variable whose parts are the four value combinations of the pair, so that
// a cube of the paired PLA holds exactly the points it held before.
#pragma once

#include <cstdint>

#include "cubes/pla.h"

// Entry [x parts + 4 * y parts][combined value]: the parts of one binary
// variable as bit 0 (may be 0) and bit 1 (may be 1); the combined values in
// the order 00, 01, 10, 11 (x the high digit). 1 when x's value and y's value
// are both allowed.
extern const uint8_t pairTable[16][4];

// Joins the pla's pairs (pairA[k], pairB[k], numbered from 1): a first member
// below 1 or above numBinary, or one already paired, is fatal 1015; such a
// second member, or one equal to the first, fatal 1016. The structure becomes
// the unpaired binary inputs in their order, one four-valued variable per
// pair (not sparse), then the multiple-valued variables as they were; F, D
// and R are rewritten over it.
void pairVariables(Pla* pla);
