// Cofactors copy pointers, never cubes: a cube of a list counts as the cube
// OR-ed with the list's cof. The column analysis counts, per part, the cubes
// that lack it and chooses the most active variable to split.
#include "cofactor.h"

#include <algorithm>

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
    // Locals throughout: the counts are written through pointers that the
    // compiler must otherwise assume may alias the structure's fields.
    int* const partZeros = ci.partZeros;
    int* const varZeros = ci.varZeros;
    int* const partsActive = ci.partsActive;
    int* const isUnate = ci.isUnate;
    const int numBinary = ci.numBinary, numVars = ci.numVars;
    const int words = setLoop(ci.fullSet);
    const CubeC full = ci.fullSet;
    const CubeC cof = T->cof;
    const Cube zeroParts = ci.zeroParts;
    std::fill(partZeros, partZeros + ci.size, 0);
    for (int w = 1; w <= words; ++w) zeroParts[w] = 0;
    for (Cube* p = T->cubes; *p; ++p) {
        const CubeC c = *p;
        for (int w = 1; w <= words; ++w) {
            const uint32_t zeros = ~(c[w] | cof[w]) & full[w];
            zeroParts[w] |= zeros;
            for (uint32_t x = zeros; x; x &= x - 1) partZeros[(w - 1) * 32 + __builtin_ctz(x)] += 1;
        }
    }
    std::fill(varZeros, varZeros + numVars, 0);
    std::fill(partsActive, partsActive + numVars, 0);
    std::fill(isUnate, isUnate + numVars, 0);
    int mostActive = 0, mostZeros = 0, smallestMax = 32000;
    int bestVar = 0, varsActive = 0, varsUnate = 0;
    auto consider = [&](int v, int zeros, int active, int max) {
        varZeros[v] = zeros;
        partsActive[v] = active;
        isUnate[v] = active == 1;
        varsActive += active > 0;
        varsUnate += active == 1;
        if (active > mostActive || (active == mostActive && (zeros > mostZeros ||
                                                             (zeros == mostZeros && max < smallestMax)))) {
            bestVar = v;
            mostActive = active;
            mostZeros = zeros;
            smallestMax = max;
        }
    };
    // A variable without zeros is passed over: its counts stay 0, and it
    // could only be chosen before any active variable, as variable 0, the
    // choice when none is active.
    for (int w = 1; w <= ci.inWord; ++w) {
        const uint32_t lacked = zeroParts[w];
        for (uint32_t x = (lacked | (lacked >> 1)) & (w == ci.inWord ? ci.inMask : 0x55555555u); x; x &= x - 1) {
            const int i = (w - 1) * 32 + __builtin_ctz(x);
            const int z0 = partZeros[i], z1 = partZeros[i + 1];
            consider(i >> 1, z0 + z1, (z0 > 0) + (z1 > 0), z0 > z1 ? z0 : z1);
        }
    }
    for (int v = numBinary; v < numVars; ++v) {
        const CubeC m = ci.varMask[v];
        int zeros = 0, active = 0;
        for (int w = ci.firstWord[v]; w <= ci.lastWord[v]; ++w) {
            for (uint32_t x = zeroParts[w] & m[w]; x; x &= x - 1) {
                zeros += partZeros[(w - 1) * 32 + __builtin_ctz(x)];
                active += 1;
            }
        }
        if (active) consider(v, zeros, active, active);
    }
    ci.bestVar = bestVar;
    ci.varsActive = varsActive;
    ci.varsUnate = varsUnate;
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
    const CubeC m = ci.varMask[v];
    setDiff(cl, ci.fullSet, m);
    setDiff(cr, ci.fullSet, m);
    // The free parts of v (those cof lacks) in order: the first half into
    // cl, the rest into cr.
    int free = 0;
    for (int w = ci.firstWord[v]; w <= ci.lastWord[v]; ++w) free += wordBitCount(m[w] & ~T->cof[w]);
    int half = free / 2;
    for (int w = ci.firstWord[v]; w <= ci.lastWord[v]; ++w) {
        uint32_t x = m[w] & ~T->cof[w];
        uint32_t low = 0;
        for (; x && half > 0; x &= x - 1, --half) low |= x & (0u - x);
        cl[w] |= low;
        cr[w] |= x;
    }
    return v;
}

int unateSplit(const CubeList* T, Cube cl, Cube cr) {
    const CubeInfo& ci = cubeInfo;
    // The variable with the most zeros among those in which the largest
    // cube (with cof) is not full.
    const CubeC big = largestCube(T);
    const CubeC cof = T->cof;
    int best = -1, bestZeros = 0;
    for (int v = 0; v < ci.numVars; ++v) {
        if (ci.varZeros[v] <= bestZeros) continue;
        bool full = true;
        if (v < ci.numBinary) {
            const int i = ci.firstPart[v];
            full = (setHasPart(big, i) || setHasPart(cof, i)) && (setHasPart(big, i + 1) || setHasPart(cof, i + 1));
        } else {
            const CubeC m = ci.varMask[v];
            for (int w = ci.firstWord[v]; w <= ci.lastWord[v] && full; ++w) full = ((big[w] | cof[w]) & m[w]) == m[w];
        }
        if (!full) {
            best = v;
            bestZeros = ci.varZeros[v];
        }
    }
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
    const CubeC cof = T->cof;
    Cube best = nullptr;
    int most = -1;
    for (Cube* p = T->cubes; *p; ++p) {
        const CubeC c = *p;
        int n = 0;
        for (int w = setLoop(c); w > 0; --w) n += wordBitCount(c[w] | cof[w]);
        if (n > most) {
            most = n;
            best = *p;
        }
    }
    return best;
}
