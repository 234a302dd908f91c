// Output phase assignment. The doubled PLA holds each output and its
// complement as twin parts; after the level-4 loop over it, each output's
// two phases are two sets of cubes of the result, and the combination of
// phases that needs the fewest cubes is found as in the exact minimum cover:
// the complements of those sets multiplied family by family.
#include "phase.h"

#include <vector>

#include "errors.h"
#include "minloop.h"
#include "cubes/sharp.h"

namespace {

// Adds to A every cube of B, its output part j moved to part shift + j (and
// kept at j as well with both).
Cover* addTwinned(Cover* A, const Cover* B, int base, int outputs, int shift, bool both) {
    Cube t = cubeNew();
    for (int i = 0; i < B->count; ++i) {
        CubeC c = coverCube(B, i);
        setClear(t, cubeInfo.size);
        for (int p = 0; p < base; ++p)
            if (setHasPart(c, p)) setInsert(t, p);
        for (int j = 0; j < outputs; ++j) {
            if (!setHasPart(c, base + j)) continue;
            setInsert(t, base + shift + j);
            if (both) setInsert(t, base + j);
        }
        A = coverAddCube(A, t);
    }
    setFree(t);
    return A;
}

// The cubes of F2 (as columns) that hold output part `part`.
Cube cubesWithPart(const Cover* F2, int part) {
    Cube s = setNew(F2->count);
    for (int i = 0; i < F2->count; ++i)
        if (setHasPart(coverCube(F2, i), part)) setInsert(s, i);
    return s;
}

}  // namespace

void applyPhase(Pla* pla) {
    const CubeInfo& ci = cubeInfo;
    const int out = cubeOutputVar();
    if (out < 0 || !pla->phase) return;
    plaCreateCovers(pla, 10);
    Cube keep = setCopy(cubeNew(), ci.fullSet);
    Cube give = setCopy(cubeNew(), ci.fullSet);
    for (int j = 0; j < ci.partSize[out]; ++j)
        setRemove(setHasPart(pla->phase, j) ? give : keep, ci.firstPart[out] + j);
    Cover* F = coverNew(pla->F->count, ci.size);
    Cover* R = coverNew(pla->R->count, ci.size);
    Cube t = cubeNew();
    auto split = [&](const Cover* A, Cover*& same, Cover*& other) {
        for (int i = 0; i < A->count; ++i) {
            if (!varIsEmpty(setAnd(t, coverCube(A, i), keep), out)) same = coverAddCube(same, t);
            if (!varIsEmpty(setAnd(t, coverCube(A, i), give), out)) other = coverAddCube(other, t);
        }
    };
    split(pla->F, F, R);
    split(pla->R, R, F);
    coverFree(pla->F);
    coverFree(pla->R);
    pla->F = F;
    pla->R = R;
    setFree(t);
    setFree(give);
    setFree(keep);
}

Cube phaseChoose(const Cover* F2, int outputs) {
    const int out = cubeOutputVar();
    const int base = cubeInfo.firstPart[out];
    const int m = F2->count;
    Cube full = setFill(setNew(m), m);
    std::vector<Cube> positive, negative;
    for (int j = 0; j < outputs; ++j) {
        positive.push_back(cubesWithPart(F2, base + j));
        negative.push_back(cubesWithPart(F2, base + outputs + j));
    }
    // Each output's family: the cubes either phase can do without.
    auto family = [&](int j) {
        Cover* C = coverNew(2, m);
        for (const std::vector<Cube>* phase : {&positive, &negative}) {
            Cube s = setClear(coverCube(C, C->count++), m);
            setDiff(s, full, (*phase)[size_t(j)]);
        }
        return C;
    };
    Cover* first = coverAddCube(coverNew(1, m), full);
    Cover* spared = leveledMerge(first, outputs, family, familyIntersect);
    int best = 0;
    for (int i = 1; i < spared->count; ++i)
        if (setCount(coverCube(spared, i)) > setCount(coverCube(spared, best))) best = i;
    Cube needed = setDiff(setNew(m), full, coverCube(spared, best));
    Cube phase = setNew(outputs);
    for (int j = 0; j < outputs; ++j) {
        if (setpImplies(positive[size_t(j)], needed)) setInsert(phase, j);
        // Neither phase of the output within the cubes chosen: the product
        // lost a combination it should have kept.
        else if (!setpImplies(negative[size_t(j)], needed)) errFatal(1014, "");
    }
    for (Cube s : positive) setFree(s);
    for (Cube s : negative) setFree(s);
    setFree(needed);
    setFree(full);
    coverFree(spared);
    return phase;
}

void phaseAssignment(Pla* pla) {
    const CubeInfo& ci = cubeInfo;
    const int out = cubeOutputVar();
    if (out < 0) return;
    plaCreateCovers(pla, 10);
    const int numBinary = ci.numBinary, outputs = ci.partSize[out], base = ci.firstPart[out];
    std::vector<int> mvSize, mvSparse;
    for (int v = numBinary; v < ci.numVars; ++v) {
        mvSize.push_back(ci.partSize[v]);
        mvSparse.push_back(ci.sparse[v]);
    }
    std::vector<int> doubled = mvSize;
    doubled.back() = 2 * outputs;
    cubeSetupVars(numBinary, doubled, mvSparse);
    const int fr = pla->F->count + pla->R->count;
    Cover* F2 = coverNew(fr, cubeInfo.size);
    Cover* R2 = coverNew(fr, cubeInfo.size);
    Cover* D2 = coverNew(pla->D->count, cubeInfo.size);
    F2 = addTwinned(addTwinned(F2, pla->F, base, outputs, 0, false), pla->R, base, outputs, outputs, false);
    R2 = addTwinned(addTwinned(R2, pla->R, base, outputs, 0, false), pla->F, base, outputs, outputs, false);
    D2 = addTwinned(D2, pla->D, base, outputs, outputs, true);
    F2 = espressoLoop(F2, D2, R2);
    Cube phase = phaseChoose(F2, outputs);
    coverFree(F2);
    coverFree(R2);
    coverFree(D2);

    cubeSetupVars(numBinary, mvSize, mvSparse);
    pla->phase = phase;
    applyPhase(pla);
    pla->F = espressoLoop(pla->F, pla->D, pla->R);
}
