// COMPLEMENT: the complement of a cube list by unate recursive splitting,
// used to derive the off-set R of a PLA from F and D.
#pragma once

#include "cubes.h"

// The complement keeps nothing between calls; the driver's reset list names it.
void complementReset();
// A cover of the complement of T (with its cof); T is consumed.
Cover* complement(CubeList* T);
// For every variable in which p is not full, in variable order: one cube full
// elsewhere holding the parts of that variable that p lacks.
Cover* complementCube(CubeC p);
