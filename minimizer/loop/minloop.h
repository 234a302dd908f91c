// The improvement loop of level 4: expand, irredundant and essential cubes
// first, then reduce, expand and irredundant while the cost falls, the last
// gasp, and the sparse step that lowers output parts.
#pragma once

#include "cubes/cubes.h"

// The switches of the loop, set for every run by minLoopReset and turned on
// by no level.
struct LoopSettings {
    // After the last gasp: every prime containing a reduced cube joins F
    // before another IRREDUNDANT.
    bool superGasp = false;
};
extern LoopSettings loopSettings;
void minLoopReset();

// F improved against the don't-cares D and the off-set R; where the result
// costs more than F as given (more cubes, or as many with more literals),
// F as given stands. F is consumed; D and R stay.
Cover* espressoLoop(Cover* F, const Cover* D, Cover* R);
// The same operators with the cost measured after every step: reduce,
// expand and irredundant while the cost falls, then the last gasp, again
// while that lowers the cost; the sparse step likewise; F as given stands
// where the result costs more. For the benchmark only; pass M runs
// espressoLoop.
Cover* espressoLoopMeasured(Cover* F, const Cover* D, Cover* R);
// Each cube of F reduced against the unreduced others and D; the cubes that
// changed, as a new cover. F stays.
Cover* reduceGasp(const Cover* F, const Cover* D);
// IRREDUNDANT of F followed by G when G has cubes; F unchanged otherwise.
// F and G are consumed.
Cover* irredGasp(Cover* F, const Cover* D, Cover* G);
// The super gasp: every prime (against R) that contains a cube of
// reduceGasp (F, D) that holds a point, without duplicates, offered to
// irredGasp. F is consumed.
Cover* superGasp(Cover* F, const Cover* D, Cover* R);
