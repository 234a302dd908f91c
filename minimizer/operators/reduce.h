// REDUCE: every cube of the on-set shrinks to the smallest cube that still
// covers what the other cubes and the don't-care set leave to it; and the
// multiple-valued reduce, which takes off output parts a cube does not need.
#pragma once

#include "cubes/cubes.h"

// The order toggle back to its start (the first REDUCE of a run sorts by
// distance to the largest cube).
void reduceReset();
// REDUCE of F against D; the order alternates between sortReduce and the
// column-count order, largest first. Emptied cubes leave F.
Cover* reduce(Cover* F, const Cover* D);
// Key of every cube := (variables minus its distance to the first largest
// cube) * 4096 + its part count, low 16 bits; F sorted largest key first. A
// new cover; F is freed.
Cover* sortReduce(Cover* F);
// The smallest cube inside p holding every point of p that no other cube of
// FD covers: sccc of the cofactor against p, intersected with p; PRIME off,
// ACTIVE on. A new cube.
Cube reduceCube(const CubeList* FD, CubeC p);
// The smallest cube containing the complement of T; T is consumed. A new cube.
Cube sccc(CubeList* T);
// Takes off every output part that a cube of F does not need for that
// output; cubes left without an output part leave F.
Cover* mvReduce(Cover* F, const Cover* D);
