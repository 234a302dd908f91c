// The PLA of one minimization run: the on-set F, the don't-care set D and the
// off-set R over one cube structure, with rows in the text form of the
// Berkeley kind parsed into cubes and cubes printed back as rows.
#pragma once

#include <string>

#include "cubes.h"

// plaType bits: which covers the output characters of a row fill.
constexpr int plaTypeF = 1;  // '1' or '4'
constexpr int plaTypeD = 2;  // '-' or '2'
constexpr int plaTypeR = 4;  // '0' or '3'

struct Pla {
    Cover* F = nullptr;
    Cover* D = nullptr;
    Cover* R = nullptr;
    char name[8] = "temp";
    int plaType = plaTypeF | plaTypeD;
    // Output phases, one part per output: clear realises the output in
    // complemented form. Set only by the phase assignment, which no level runs.
    Cube phase = nullptr;
    // Binary inputs (numbered from 1) joined pairwise into four-valued
    // variables: never set in pass M.
    int pairCount = 0;
    int* pairA = nullptr;
    int* pairB = nullptr;
};

// A PLA with no covers yet, the name "temp" and the given type.
Pla* plaNew(int type);
void plaFree(Pla* pla);
// Creates the covers that do not exist yet, with room for capacity cubes.
void plaCreateCovers(Pla* pla, int capacity);

// One row text: a character per binary input ('0', '1', '-' or '2'), then the
// output part (see plaType); blanks, tabs and '|' are skipped. A text that
// ends early or holds a character its part does not allow is an internal
// error (1017 to 1020). The cube joins F, D or R as its output part says.
void rowParse(Pla* pla, const char* text);
// A cube as a row: per input "?", "0", "1" or "-"; then a blank and per
// output part the first character of pair when the part is clear, else the
// second ("01" for F; "~1", "~2", "~0" print F, D or R rows on their own).
std::string cubePrint(CubeC c, const char* pair = "01");
// cubePrint with "01" into one of three fixed buffers, one per printer, so
// that one message can show three cubes; a buffer holds the longest cube of
// any structure. Each text lasts until its own printer runs again.
const char* cubePrint1(CubeC c);
const char* cubePrint2(CubeC c);
const char* cubePrint3(CubeC c);

// After the rows are read: part sizes positive, F must exist (fatal 1007),
// and the cover that plaType leaves open is derived: R for types 1 and 3, D
// for type 5 (after F and R are merged at distance 1 on the outputs), F for
// types 4 and 6.
void plaDeriveCovers(Pla* pla);
