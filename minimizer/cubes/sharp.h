// The sharp product of cubes and covers and the intersection of covers; the
// all-primes step builds every prime of a function as full # off-set.
#pragma once

#include <functional>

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
// Every pairwise intersection of A's and B's sets, empty ones included, in
// the same blocks: the product of two families of column sets.
Cover* familyIntersect(const Cover* A, const Cover* B);
// The leveled merge of a binary counter: starting from `first` at the level
// of n's binary digits, each of the n covers item(i) is pushed at that level,
// and the two top entries are replaced by merge(x, y) one level lower while
// their levels are equal, or, after the last one, while more than one is
// left. Every cover pushed is consumed; the one left is the result.
Cover* leveledMerge(Cover* first, int n, const std::function<Cover*(int)>& item,
                    Cover* (*merge)(const Cover*, const Cover*));
