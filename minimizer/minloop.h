// The improvement loop of level 4: expand, irredundant and essential cubes
// first, then reduce, expand and irredundant while the cost falls, the last
// gasp, and the sparse step that lowers output parts.
#pragma once

#include "cubes.h"

// F improved against the don't-cares D and the off-set R. F is consumed;
// D and R stay.
Cover* espressoLoop(Cover* F, const Cover* D, Cover* R);
// The same operators with the cost measured after every step: reduce,
// expand and irredundant while the cost falls, then the last gasp, again
// while that lowers the cost; the sparse step likewise. For the benchmark
// only; pass M runs espressoLoop.
Cover* espressoLoopMeasured(Cover* F, const Cover* D, Cover* R);
// Each cube of F reduced against the unreduced others and D; the cubes that
// changed, as a new cover. F stays.
Cover* reduceGasp(const Cover* F, const Cover* D);
// IRREDUNDANT of F followed by G when G has cubes; F unchanged otherwise.
// F and G are consumed.
Cover* irredGasp(Cover* F, const Cover* D, Cover* G);
