// TAUTOLOGY of a cube list. A full row decides at once; a ceiling below the
// full cube or a list unate in every active variable cannot be one; a single
// active variable with a full ceiling always is. Cubes that are not full in a
// unate variable never decide and are dropped; with no unate variable a split
// into independent components is tried when the splitting variable is sparse
// enough, else the list splits on that variable, the right half tried only
// when the left half holds.
#include "tautology.h"

#include "cofactor.h"

namespace {

// With fewer zeros than this share of the cubes in the splitting variable,
// the component test comes before a split.
constexpr double componentShare = 0.4;

bool hasFullRow(const CubeList* T) {
    for (Cube* p = T->cubes; *p; ++p)
        if (isFullRow(*p, T->cof)) return true;
    return false;
}

bool ceilingIsFull(const CubeList* T) {
    Cube ceil = cubeNew();
    setCopy(ceil, T->cof);
    for (Cube* p = T->cubes; *p; ++p) setOr(ceil, ceil, *p);
    const bool full = setpFull(ceil);
    setFree(ceil);
    return full;
}

CubeList* listOfFlag(const CubeList* T, bool covered) {
    CubeList* R = cubeListNew(cubeListCount(T));
    setCopy(R->cof, T->cof);
    for (Cube* p = T->cubes; *p; ++p)
        if (testFlag(*p, COVERED) == covered) cubeListAdd(R, *p);
    return R;
}

// -1 open (split), else the decision.
int reduceOrDecide(CubeList* T) {
    const CubeInfo& ci = cubeInfo;
    if (hasFullRow(T)) return 1;
    for (;;) {
        if (!ceilingIsFull(T)) return 0;
        columnAnalysis(T);
        if (ci.varsUnate == ci.varsActive) return 0;
        if (ci.varsActive == 1) return 1;
        if (ci.varsUnate == 0) {
            if (ci.varZeros[ci.bestVar] >= componentShare * cubeListCount(T)) return -1;
            return componentTautology(T);
        }
        unateReduce(T);
    }
}

}  // namespace

int componentTautology(const CubeList* T) {
    for (Cube* p = T->cubes; *p; ++p) resetFlag(*p, COVERED);
    Cube seed = cubeNew();
    Cube c = cubeNew();
    setOr(seed, T->cof, largestCube(T));
    int k = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (Cube* p = T->cubes; *p; ++p) {
            if (testFlag(*p, COVERED)) continue;
            setOr(c, *p, T->cof);
            if (!shareActiveVar(c, seed)) continue;
            setFlag(*p, COVERED);
            setAnd(seed, seed, c);
            ++k;
            changed = true;
        }
    }
    setFree(c);
    setFree(seed);
    if (k == cubeListCount(T)) return -1;
    // Both lists are taken before either recursion: it may reuse the flag.
    CubeList* A = listOfFlag(T, true);
    CubeList* B = listOfFlag(T, false);
    if (tautology(A)) {
        cubeListFree(B);
        return 1;
    }
    return tautology(B) ? 1 : 0;
}

bool tautology(CubeList* T) {
    int decided = reduceOrDecide(T);
    if (decided < 0) {
        Cube cl = cubeNew(), cr = cubeNew();
        const int v = binateSplit(T, cl, cr);
        decided = tautology(scofactor(T, cl, v)) && tautology(scofactor(T, cr, v));
        setFree(cl);
        setFree(cr);
    }
    cubeListFree(T);
    return decided == 1;
}

bool cubeIsCovered(const CubeList* T, CubeC c) { return tautology(cofactor(T, c)); }
