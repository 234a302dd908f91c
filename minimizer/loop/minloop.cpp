// The level-4 loop. Costs are measured three times only: the cover as read
// (the reference), after the first expand and irredundant, and after the
// essential cubes are put back; every test of the loop compares those
// records, and once the current cost is set to the reference the test stays
// false until the next measurement.
#include "minloop.h"

#include "operators/essential.h"
#include "operators/expand.h"
#include "operators/irredundant.h"
#include "minimize.h"
#include "operators/reduce.h"
#include "cubes/unravel.h"

namespace {

// The reference is better: fewer cubes, or as many with another literal count.
bool better(const CoverCost& cur, const CoverCost& ref) {
    return ref.cubes < cur.cubes || (ref.cubes == cur.cubes && ref.inLits + ref.outLits != cur.inLits + cur.outLits);
}

// a is cheaper than b: fewer cubes, or as many with fewer literals.
bool cheaper(const CoverCost& a, const CoverCost& b) {
    return a.cubes < b.cubes || (a.cubes == b.cubes && a.inLits + a.outLits < b.inLits + b.outLits);
}

// The first expand and irredundant; E := the essential cubes, out of F and
// into Dw.
Cover* firstPass(Cover* F, Cover** Dw, Cover* R, Cover** E) {
    F = coverRemoveContained(unravel(F, cubeOutputVar()));
    F = expand(F, R, false, false);
    F = irredundant(F, *Dw);
    // Only with the outputs as the one multiple-valued variable (always so
    // unless inputs were paired).
    if (cubeInfo.numVars - cubeInfo.numBinary == 1)
        *E = essential(F, *Dw);
    else
        *E = coverNew(0, cubeInfo.size);
    return F;
}

// The cubes of G that hold a point: a cube with an empty variable lies in
// every prime, so it would bring every prime of the function.
Cover* withPoints(const Cover* G) {
    Cover* A = coverNew(G->count, G->sfSize);
    for (int i = 0; i < G->count; ++i) {
        CubeC c = coverCube(G, i);
        bool empty = false;
        for (int v = 0; v < cubeInfo.numVars && !empty; ++v) empty = varIsEmpty(c, v);
        if (!empty) A = coverAddCube(A, c);
    }
    return A;
}

// The result, or the cover as read where the result costs more: a design
// must never stop fitting because it was minimized. Both are consumed.
Cover* noDearerThanInput(Cover* F, Cover* input) {
    if (cheaper(coverCost(input), coverCost(F))) {
        coverFree(F);
        return input;
    }
    coverFree(input);
    return F;
}

}  // namespace

LoopSettings loopSettings;

void minLoopReset() { loopSettings = LoopSettings{}; }

Cover* superGasp(Cover* F, const Cover* D, Cover* R) {
    Cover* G = reduceGasp(F, D);
    Cover* seeds = withPoints(G);
    coverFree(G);
    Cover* primes = coverRemoveDuplicates(allPrimesOfCubes(seeds, R));
    coverFree(seeds);
    return irredGasp(F, D, primes);
}

Cover* reduceGasp(const Cover* F, const Cover* D) {
    CubeList* FD = cubeListOf(F, D);
    Cover* G = coverNew(F->count > 0 ? F->count : 1, cubeInfo.size);
    for (int i = 0; i < F->count; ++i) {
        Cube c = reduceCube(FD, coverCube(F, i));
        if (!setpEqual(c, coverCube(F, i))) G = coverAddCube(G, c);
        setFree(c);
    }
    cubeListFree(FD);
    return G;
}

Cover* irredGasp(Cover* F, const Cover* D, Cover* G) {
    if (G->count == 0) {
        coverFree(G);
        return F;
    }
    return irredundant(coverAppend(F, G), D);
}

Cover* espressoLoop(Cover* F, const Cover* D, Cover* R) {
    Cover* input = coverSave(F);
    Cover* Dw = coverSave(D);
    const CoverCost refCost = coverCost(F);
    Cover* E = nullptr;
    F = firstPass(F, &Dw, R, &E);
    CoverCost curCost = coverCost(F);

    for (;;) {
        const int n = F->count;
        F = reduce(F, Dw);
        if (better(curCost, refCost)) {
            F = expand(F, R, false, false);
            if (better(curCost, refCost)) {
                F = irredundant(F, Dw);
                if (better(curCost, refCost)) {
                    curCost = refCost;
                    if (F->count < n) continue;
                }
            }
        }
        Cover* G = coverRemoveDuplicates(expand(reduceGasp(F, Dw), R, true, false));
        F = irredGasp(F, Dw, G);
        if (loopSettings.superGasp) F = superGasp(F, Dw, R);
        if (!better(curCost, refCost)) break;
        curCost = refCost;
    }

    F = coverAppend(F, E);
    curCost = coverCost(F);
    for (;;) {
        F = mvReduce(F, D);
        if (!better(curCost, refCost)) break;
        curCost = refCost;
        F = expand(F, R, false, true);
        if (!better(curCost, refCost)) break;
        curCost = refCost;
    }
    coverFree(Dw);
    return noDearerThanInput(F, input);
}

Cover* espressoLoopMeasured(Cover* F, const Cover* D, Cover* R) {
    Cover* input = coverSave(F);
    Cover* Dw = coverSave(D);
    Cover* E = nullptr;
    F = firstPass(F, &Dw, R, &E);
    for (CoverCost before = coverCost(F);;) {
        for (;;) {
            F = reduce(F, Dw);
            F = expand(F, R, false, false);
            F = irredundant(F, Dw);
            const CoverCost now = coverCost(F);
            if (!cheaper(now, before)) break;
            before = now;
        }
        Cover* G = coverRemoveDuplicates(expand(reduceGasp(F, Dw), R, true, false));
        F = irredGasp(F, Dw, G);
        const CoverCost now = coverCost(F);
        if (!cheaper(now, before)) break;
        before = now;
    }
    F = coverAppend(F, E);
    for (CoverCost before = coverCost(F);;) {
        F = mvReduce(F, D);
        F = expand(F, R, false, true);
        const CoverCost now = coverCost(F);
        if (!cheaper(now, before)) break;
        before = now;
    }
    coverFree(Dw);
    return noDearerThanInput(F, input);
}
