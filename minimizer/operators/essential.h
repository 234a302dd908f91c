// ESSENTIAL: the cubes of the on-set that every cover of it with the
// don't-care set must hold; the level-4 loop takes them out and treats them
// as don't-cares until its end.
#pragma once

#include "cubes/cubes.h"

// The essential cubes of F (those not marked NONESSEN by EXPAND are tried,
// in order). They leave F, the order of the rest kept, and D gains copies of
// them; F and D may be replaced by new covers.
Cover* essential(Cover*& F, Cover*& D);
// c, a cube of F, is essential: the consensus cubes of c with every other
// cube of F and with every cube of D do not cover it.
bool isEssential(const Cover* F, const Cover* D, CubeC c);
