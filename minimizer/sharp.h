// The sharp product of cubes and covers and the intersection of covers; the
// all-primes step builds every prime of a function as full # off-set.
#pragma once

#include "cubes.h"

// a # b: when they intersect, for every variable in which a minus b is not
// empty, a with that variable narrowed to a minus b; otherwise a copy of a.
Cover* sharp(CubeC a, CubeC b);
// a # B by a leveled merge of the covers a # b; an empty B gives a copy of a.
Cover* cubeSharpCover(CubeC a, const Cover* B);
// The union over the cubes a of A of a # B.
Cover* coverSharpCover(const Cover* A, const Cover* B);
// All pairwise intersections of A's and B's cubes, gathered in blocks of 500
// that are reduced by containment and joined by union. A and B stay.
Cover* coverIntersect(const Cover* A, const Cover* B);
