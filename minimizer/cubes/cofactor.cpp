// Cofactors copy pointers, never cubes: a cube of a list counts as the cube
// OR-ed with the list's cof. The column analysis counts, per part, the cubes
// that lack it and chooses the most active variable to split.
#include "cofactor.h"

#include "errors.h"

namespace {

// Parts of var that c has, as a test against p.
bool sharesVarParts(CubeC p, CubeC c, int var) {
    const CubeC m = cubeInfo.varMask[var];
    for (int w = cubeInfo.firstWord[var]; w <= cubeInfo.lastWord[var]; ++w)
        if (p[w] & c[w] & m[w]) return true;
    return false;
}

CubeList* listWithCof(const CubeList* T, CubeC c) {
    CubeList* R = cubeListNew(cubeListCount(T));
    setDiff(R->cof, cubeInfo.fullSet, c);
    setOr(R->cof, R->cof, T->cof);
    return R;
}

}  // namespace

CubeList* cofactor(const CubeList* T, CubeC c) {
    CubeList* R = listWithCof(T, c);
    for (Cube* p = T->cubes; *p; ++p)
        if (*p != c && cubesIntersect(*p, c)) cubeListAdd(R, *p);
    return R;
}

CubeList* scofactor(const CubeList* T, CubeC c, int var) {
    CubeList* R = listWithCof(T, c);
    for (Cube* p = T->cubes; *p; ++p)
        if (*p != c && sharesVarParts(*p, c, var)) cubeListAdd(R, *p);
    return R;
}

void columnAnalysis(const CubeList* T) {
    CubeInfo& ci = cubeInfo;
    for (int i = 0; i < ci.size; ++i) ci.partZeros[i] = 0;
    const int words = setLoop(ci.fullSet);
    const CubeC full = ci.fullSet;
    for (Cube* p = T->cubes; *p; ++p) {
        for (int w = 1; w <= words; ++w) {
            for (uint32_t x = ~((*p)[w] | T->cof[w]) & full[w]; x; x &= x - 1)
                ci.partZeros[(w - 1) * 32 + __builtin_ctz(x)] += 1;
        }
    }
    int mostActive = 0, mostZeros = 0, smallestMax = 32000;
    ci.bestVar = 0;
    ci.varsActive = ci.varsUnate = 0;
    for (int v = 0; v < ci.numVars; ++v) {
        int zeros = 0, active = 0, max = 0;
        if (v < ci.numBinary) {
            int z0 = ci.partZeros[ci.firstPart[v]], z1 = ci.partZeros[ci.firstPart[v] + 1];
            zeros = z0 + z1;
            active = (z0 > 0) + (z1 > 0);
            max = z0 > z1 ? z0 : z1;
        } else {
            for (int i = ci.firstPart[v]; i <= ci.lastPart[v]; ++i) {
                zeros += ci.partZeros[i];
                active += ci.partZeros[i] > 0;
            }
            max = active;
        }
        ci.varZeros[v] = zeros;
        ci.partsActive[v] = active;
        ci.isUnate[v] = active == 1;
        ci.varsActive += active > 0;
        ci.varsUnate += active == 1;
        if (active > mostActive || (active == mostActive && (zeros > mostZeros ||
                                                             (zeros == mostZeros && max < smallestMax)))) {
            ci.bestVar = v;
            mostActive = active;
            mostZeros = zeros;
            smallestMax = max;
        }
    }
}

void unateReduce(CubeList* T) {
    const CubeInfo& ci = cubeInfo;
    // A cube stays when it (with cof) is full in every unate variable: it
    // holds all parts of one mask, tested once per cube.
    Cube m = setClear(cubeNew(), ci.size);
    for (int v = 0; v < ci.numVars; ++v)
        if (ci.isUnate[v]) setOr(m, m, ci.varMask[v]);
    const int words = setLoop(m);
    const CubeC cof = T->cof;
    Cube* out = T->cubes;
    for (Cube* p = T->cubes; *p; ++p) {
        const CubeC c = *p;
        bool keep = true;
        for (int w = 1; w <= words && keep; ++w) keep = ((c[w] | cof[w]) & m[w]) == m[w];
        if (keep) *out++ = *p;
    }
    *out = nullptr;
    T->slots = int(out - T->cubes) + 3;
    setFree(m);
}

int binateSplit(const CubeList* T, Cube cl, Cube cr) {
    const CubeInfo& ci = cubeInfo;
    const int v = ci.bestVar;
    setDiff(cl, ci.fullSet, ci.varMask[v]);
    setDiff(cr, ci.fullSet, ci.varMask[v]);
    int free = 0;
    for (int i = ci.firstPart[v]; i <= ci.lastPart[v]; ++i) free += !setHasPart(T->cof, i);
    int half = free / 2;
    for (int i = ci.firstPart[v]; i <= ci.lastPart[v]; ++i) {
        if (setHasPart(T->cof, i)) continue;
        if (half > 0) {
            setInsert(cl, i);
            --half;
        } else {
            setInsert(cr, i);
        }
    }
    return v;
}

int unateSplit(const CubeList* T, Cube cl, Cube cr) {
    const CubeInfo& ci = cubeInfo;
    Cube s = cubeNew();
    setOr(s, T->cof, largestCube(T));
    int best = -1, bestZeros = 0;
    for (int v = 0; v < ci.numVars; ++v)
        if (!varIsFull(s, v) && ci.varZeros[v] > bestZeros) {
            best = v;
            bestZeros = ci.varZeros[v];
        }
    setFree(s);
    if (best < 0) errFatal(1004, "");
    int j = ci.firstPart[best];
    while (j < ci.lastPart[best] && ci.partZeros[j] < 1) ++j;
    setDiff(cl, ci.fullSet, ci.emptySet);
    setRemove(cl, j);
    setDiff(cr, ci.fullSet, ci.varMask[best]);
    setInsert(cr, j);
    return best;
}

Cube largestCube(const CubeList* T) {
    if (!T->cubes[0]) errFatal(1005, "");
    Cube t = cubeNew();
    Cube best = nullptr;
    int most = -1;
    for (Cube* p = T->cubes; *p; ++p) {
        int n = setCount(setOr(t, *p, T->cof));
        if (n > most) {
            most = n;
            best = *p;
        }
    }
    setFree(t);
    return best;
}
