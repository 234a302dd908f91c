// Output phases: an output may be realised in complemented form, its on-set
// and off-set exchanged. The phase assignment finds the phases that need the
// fewest cubes by minimizing every output in both phases at once.
#pragma once

#include "cubes/pla.h"

// Exchanges, for every output whose bit of pla->phase is clear, its parts
// between F and R: each cube of F keeps the outputs whose bit is set and
// gives the others to R, each cube of R the other way round; D stays.
void applyPhase(Pla* pla);
// Minimizes the function and its complement together (every output part
// gets a twin holding the off-set, D takes both), chooses per output the
// phase whose cubes of that result make the smallest set for all outputs
// together, sets pla->phase, applies it and minimizes the phased PLA.
void phaseAssignment(Pla* pla);
// The phase of every output (bit j for output part j) from a cover whose
// output parts are twinned: part j the output, part outputs + j its
// complement. Per output the cubes of each phase are a choice; the choices
// of all outputs are combined by a leveled product, and the combination
// needing the fewest cubes wins (the positive phase where both would do).
Cube phaseChoose(const Cover* F2, int outputs);
