// Cofactors of cube lists and the column analysis that picks the variable a
// recursive operator splits on (complement, tautology, reduce, irredundant).
#pragma once

#include "cubes.h"

// The cubes of T, other than c itself (the same cube, not an equal one),
// that intersect c; cof := T's cof | (full minus c). A new list.
CubeList* cofactor(const CubeList* T, CubeC c);
// For c full outside var: the cubes of T other than c that have a part of
// var among c's parts of var; cof := (full minus c) | T's cof.
CubeList* scofactor(const CubeList* T, CubeC c, int var);
// Fills the count scratch of cubeInfo: partZeros, varZeros, partsActive,
// isUnate, varsActive, varsUnate and the splitting variable bestVar.
void columnAnalysis(const CubeList* T);
// After the column analysis of T: keeps the cubes that are full (with cof)
// in every unate variable, in order. Those dropped never decide whether a
// region is covered (tautology, covering rows).
void unateReduce(CubeList* T);
// Splits bestVar's free parts: the first half (rounded down) into cl, the
// rest into cr; both full outside the variable. Returns the variable.
int binateSplit(const CubeList* T, Cube cl, Cube cr);
// For a list whose active variables are all unate: cl := full minus one
// part j of the chosen variable, cr := only j there. No variable: fatal 1004.
int unateSplit(const CubeList* T, Cube cl, Cube cr);
// The first cube with the most parts (with cof). An empty list: fatal 1005.
Cube largestCube(const CubeList* T);
