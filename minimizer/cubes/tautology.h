// TAUTOLOGY: whether a cube list covers the whole space, by unate reduction,
// a split into independent components and binate recursion; and the covered
// test of one cube against a list built on it.
#pragma once

#include "cubes.h"

// True when the cubes of T (each with T's cof) cover every part combination;
// T is consumed.
bool tautology(CubeList* T);
// The component test of a list with no unate variable: the cubes that share
// an active variable with the largest cube, transitively, against the rest.
// 1 or 0 when decided, -1 when every cube joined one component (the caller
// splits instead). T stays.
int componentTautology(const CubeList* T);
// c lies inside the union of T's cubes other than c itself.
bool cubeIsCovered(const CubeList* T, CubeC c);
