// The checks of a minimized cover against the cover as read: the two-way
// verification after levels 3 and 4, and the consistency report of F, D and
// R that follows a failed level-4 verification.
#pragma once

#include "cubes/pla.h"

// Reports 1032 when a cube of Fnew lies outside Fold and D, 1033 when a
// cube of Fold lies outside Fnew and D (each scan stops at its first miss).
// True when the check failed.
bool verify(const Cover* Fnew, const Cover* Fold, const Cover* D);
// Four counted reports: F and D disjoint (1024) or not (1025), F and R
// (1026/1027), D and R (1028/1029), F, D and R together a tautology (1030)
// or not (1031).
void checkConsistency(const Pla* pla);
