// REDUCE. Each cube p, in the order of the turn, becomes the supercube of
// the points of p that the rest of F and D do not cover, which is sccc (the
// smallest cube containing the complement) of the cofactor against p. The
// cube list points into F, so later cubes see earlier reductions.
#include "reduce.h"

#include "cubes/cofactor.h"
#include "expand.h"
#include "irredundant.h"
#include "cubes/memnodes.h"

namespace {

struct ReduceState {
    bool byDistance = true;  // this turn sorts by distance to the largest cube
};
ReduceState red;

// A cube that holds no point: some variable without a part.
bool coversNothing(CubeC c) {
    for (int v = 0; v < cubeInfo.numVars; ++v)
        if (varIsEmpty(c, v)) return true;
    return false;
}

Cube fullCopy() {
    Cube r = cubeNew();
    return setCopy(r, cubeInfo.fullSet);
}

// When p lacks parts in exactly one variable v: r := r minus p's parts of v.
void scccCube(Cube r, CubeC p) {
    const CubeInfo& ci = cubeInfo;
    int lacking = -1;
    for (int v = 0; v < ci.numVars; ++v) {
        if (varIsFull(p, v)) continue;
        if (lacking >= 0) return;
        lacking = v;
    }
    if (lacking < 0) return;
    Cube m = cubeNew();
    setAnd(m, p, ci.varMask[lacking]);
    setDiff(r, r, m);
    setFree(m);
}

// (left & cl) | (right & cr) into a new cube; left and right are freed.
Cube scccMerge(Cube left, Cube right, CubeC cl, CubeC cr) {
    Cube r = cubeNew();
    setAnd(left, left, cl);
    setAnd(right, right, cr);
    setOr(r, left, right);
    setFree(left);
    setFree(right);
    return r;
}

Cube scccOf(CubeList* T) {
    const CubeInfo& ci = cubeInfo;
    if (cubeListCount(T) == 0) return fullCopy();
    for (Cube* p = T->cubes; *p; ++p)
        if (isFullRow(*p, T->cof)) return cubeNew();
    columnAnalysis(T);
    if (ci.varsUnate != ci.varsActive && cubeListCount(T) > 1) {
        Cube ceil = cubeNew();
        setCopy(ceil, T->cof);
        for (Cube* p = T->cubes; *p; ++p) setOr(ceil, ceil, *p);
        if (!setpFull(ceil)) {
            // Outside the ceiling nothing is covered: when that region is a
            // cube (the ceiling lacks parts of one variable only) it joins
            // the supercube of what the cubes leave open inside.
            Cube r = fullCopy();
            scccCube(r, ceil);
            if (!setpFull(r)) {
                Cube inner = sccc(cofactor(T, ceil));
                Cube merged = scccMerge(inner, fullCopy(), ceil, r);
                setFree(r);
                r = merged;
            }
            setFree(ceil);
            return r;
        }
        setFree(ceil);
        if (ci.varsActive == 1) return cubeNew();
        Cube cl = cubeNew(), cr = cubeNew();
        const int v = binateSplit(T, cl, cr);
        Cube left = sccc(scofactor(T, cl, v));
        Cube r = scccMerge(left, sccc(scofactor(T, cr, v)), cl, cr);
        setFree(cl);
        setFree(cr);
        return r;
    }
    Cube r = fullCopy();
    Cube u = cubeNew();
    for (Cube* p = T->cubes; *p; ++p) scccCube(r, setOr(u, *p, T->cof));
    setFree(u);
    return r;
}

}  // namespace

void reduceReset() { red = ReduceState{}; }

Cube sccc(CubeList* T) {
    Cube r = scccOf(T);
    cubeListFree(T);
    return r;
}

Cube reduceCube(const CubeList* FD, CubeC p) {
    Cube c = sccc(cofactor(FD, p));
    setAnd(c, c, p);
    resetFlag(c, PRIME);
    setFlag(c, ACTIVE);
    return c;
}

Cover* sortReduce(Cover* F) {
    if (F->count == 0) return F;
    Cube largest = coverCube(F, 0);
    int most = setCount(largest);
    for (int i = 1; i < F->count; ++i)
        if (int n = setCount(coverCube(F, i)); n > most) {
            most = n;
            largest = coverCube(F, i);
        }
    for (int i = 0; i < F->count; ++i) {
        Cube p = coverCube(F, i);
        putKey(p, unsigned((cubeInfo.numVars - cubeDistance(largest, p)) * 4096 + setCount(p)) & 0xFFFFu);
    }
    Cube* array = coverToArray(F);
    cubeSortArray(array, F->count, orderDescending);
    Cover* R = arrayToCover(array, F->count, F->sfSize);
    memFree(array);
    coverFree(F);
    return R;
}

Cover* reduce(Cover* F, const Cover* D) {
    coverActivateAll(F);
    F = red.byDistance ? sortReduce(F) : miniSort(F, orderDescending);
    red.byDistance = !red.byDistance;
    CubeList* FD = cubeListOf(F, D);
    for (int i = 0; i < F->count; ++i) {
        Cube p = coverCube(F, i);
        Cube c = reduceCube(FD, p);
        if (!setpEqual(c, p)) {
            setCopy(p, c);
            if (coversNothing(p)) resetFlag(p, ACTIVE);
        }
        setFree(c);
    }
    cubeListFree(FD);
    return coverDropInactive(F);
}

Cover* mvReduce(Cover* F, const Cover* D) {
    const CubeInfo& ci = cubeInfo;
    CubeList* Fl = cubeListOf(F);
    CubeList* Dl = cubeListOf(D);
    Cube d = cubeNew();
    for (int v = ci.numBinary; v < ci.numVars; ++v) {
        for (int j = ci.firstPart[v]; j <= ci.lastPart[v]; ++j) {
            // The cubes of part j alone: those markIrredundant leaves
            // inactive there do not need j.
            setDiff(d, ci.fullSet, ci.varMask[v]);
            setInsert(d, j);
            CubeList* F1 = scofactor(Fl, d, v);
            CubeList* D1 = scofactor(Dl, d, v);
            markIrredundant(F1, D1);
            for (Cube* p = F1->cubes; *p; ++p)
                if (!testFlag(*p, ACTIVE)) {
                    setRemove(*p, j);
                    resetFlag(*p, PRIME);
                }
            cubeListFree(F1);
            cubeListFree(D1);
        }
    }
    setFree(d);
    cubeListFree(Fl);
    cubeListFree(Dl);
    coverActivateAll(F);
    bool lost = false;
    for (int i = 0; i < F->count; ++i) {
        Cube p = coverCube(F, i);
        for (int v = ci.numBinary; v < ci.numVars; ++v)
            if (testFlag(p, ACTIVE) && varIsEmpty(p, v)) {
                resetFlag(p, ACTIVE);
                lost = true;
            }
    }
    return lost ? coverDropInactive(F) : F;
}
