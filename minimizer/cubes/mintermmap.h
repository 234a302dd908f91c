// The minterm map of a cover: every minterm its cubes hold, printed per
// output part as 4 x 4 Karnaugh blocks in Gray-code order (a debugging aid
// that no path of the pass prints).
#pragma once

#include <string>

#include "cubes.h"

// The sixteen positions of a 4 x 4 block, row by row in Gray-code order.
extern const int mapOrder[16];
// The map as text: per output part "\nOutput space # %d\n", then for every
// 64 minterms of that output two blocks of four lines, each line four
// characters of the block at offset 0 (32), a blank, four of the block at
// offset 16 (48); '1' for a minterm of F, '.' otherwise. Input k is bit k of
// a minterm's number.
std::string mintermMapText(const Cover* F);
// mintermMapText on the standard output.
void printMintermMap(const Cover* F);
