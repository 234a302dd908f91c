// COMPLEMENT of a cube list. Special cases end the recursion: no cube (the
// full cube), one cube (De Morgan on it), a full row (empty), a ceiling below
// the full cube (its complement added, cof widened), a single active variable
// (empty). Otherwise the list is split on a variable v into the halves cl and
// cr, both cofactors are complemented, and the halves L and R are merged:
// cubes equal outside v are joined, and a cube of one half whose lift into
// the other half lies inside a cube there gains that half of v.
#include "complement.h"

#include <algorithm>
#include <cstring>

#include "cofactor.h"
#include "memnodes.h"

namespace {

Cover* emptyCover() { return coverNew(1, cubeInfo.size); }

// Raises every ACTIVE cube a of `from` by `other`'s parts of v when a lifted
// to those parts lies inside some cube of `into`. Only whether such a cube
// exists matters, so the cubes of `into` are looked at largest first, and
// none smaller than the lifted cube.
void liftInto(Cover* from, const Cover* into, CubeC other, int v) {
    const CubeInfo& ci = cubeInfo;
    if (into->count == 0) return;
    Cube lift = cubeNew();
    Cube half = cubeNew();
    setAnd(half, other, ci.varMask[v]);
    struct Sized {
        int count;
        CubeC cube;
    };
    auto* bySize = static_cast<Sized*>(memAlloc(long(into->count) * long(sizeof(Sized)), "complement"));
    for (int j = 0; j < into->count; ++j) bySize[j] = {setCount(coverCube(into, j)), coverCube(into, j)};
    std::sort(bySize, bySize + into->count, [](const Sized& x, const Sized& y) { return x.count > y.count; });
    for (int i = 0; i < from->count; ++i) {
        Cube a = coverCube(from, i);
        if (!testFlag(a, ACTIVE)) continue;
        cubeReplaceVar(lift, a, other, v);
        const int need = setCount(lift);
        for (int j = 0; j < into->count && bySize[j].count >= need; ++j) {
            if (setpImplies(lift, bySize[j].cube)) {
                setOr(a, a, half);
                break;
            }
        }
    }
    memFree(bySize);
    setFree(half);
    setFree(lift);
}

Cover* mergeHalves(Cover* L, Cover* R, CubeC cl, CubeC cr, int v) {
    for (int i = 0; i < L->count; ++i) setFlag(setAnd(coverCube(L, i), coverCube(L, i), cl), ACTIVE);
    for (int i = 0; i < R->count; ++i) setFlag(setAnd(coverCube(R, i), coverCube(R, i), cr), ACTIVE);
    setCopy(cubeInfo.temp[0], cubeInfo.varMask[v]);
    Cube* l = coverToArray(L);
    Cube* r = coverToArray(R);
    cubeSortArray(l, L->count, orderIgnoringVar);
    cubeSortArray(r, R->count, orderIgnoringVar);
    for (int i = 0, j = 0; i < L->count && j < R->count;) {
        int c = orderIgnoringVar(l[i], r[j]);
        if (c < 0) {
            ++i;
        } else if (c > 0) {
            ++j;
        } else {
            setOr(l[i], l[i], r[j]);
            resetFlag(r[j], ACTIVE);
            ++j;
        }
    }
    memFree(l);
    memFree(r);
    liftInto(L, R, cr, v);
    liftInto(R, L, cl, v);
    int active = 0;
    for (int i = 0; i < R->count; ++i) active += testFlag(coverCube(R, i), ACTIVE);
    Cover* result = coverNew(L->count + active, cubeInfo.size);
    for (int i = 0; i < L->count; ++i) std::memcpy(coverCube(result, result->count++), coverCube(L, i), size_t(L->wsize) * 4);
    for (int i = 0; i < R->count; ++i)
        if (testFlag(coverCube(R, i), ACTIVE))
            std::memcpy(coverCube(result, result->count++), coverCube(R, i), size_t(R->wsize) * 4);
    coverFree(L);
    coverFree(R);
    return result;
}

}  // namespace

void complementReset() {}

Cover* complementCube(CubeC p) {
    const CubeInfo& ci = cubeInfo;
    int n = 0;
    for (int v = 0; v < ci.numVars; ++v) n += !varIsFull(p, v);
    Cover* R = coverNew(n, ci.size);
    Cube lacking = cubeNew();
    setDiff(lacking, ci.fullSet, p);
    for (int v = 0; v < ci.numVars; ++v)
        if (!varIsFull(p, v)) cubeReplaceVar(coverCube(R, R->count++), ci.fullSet, lacking, v);
    setFree(lacking);
    return R;
}

Cover* complement(CubeList* T) {
    const CubeInfo& ci = cubeInfo;
    const int n = cubeListCount(T);
    Cover* result = nullptr;
    if (n == 0) {
        result = coverAddCube(emptyCover(), ci.fullSet);
        resetFlag(coverCube(result, 0), setFlagMask);
        putKey(coverCube(result, 0), 0);
    } else if (n == 1) {
        Cube p = cubeNew();
        setOr(p, T->cof, T->cubes[0]);
        result = complementCube(p);
        setFree(p);
    } else {
        for (Cube* p = T->cubes; *p && !result; ++p)
            if (isFullRow(*p, T->cof)) result = emptyCover();
        if (!result) {
            Cube ceil = cubeNew();
            setCopy(ceil, T->cof);
            for (Cube* p = T->cubes; *p; ++p) setOr(ceil, ceil, *p);
            if (!setpFull(ceil)) {
                Cube outside = cubeNew();
                setDiff(outside, ci.fullSet, ceil);
                setOr(T->cof, T->cof, outside);
                setFree(outside);
                result = coverAppend(complement(T), complementCube(ceil));
                setFree(ceil);
                return result;  // T went with the inner call
            }
            setFree(ceil);
            columnAnalysis(T);
            if (ci.varsActive == 1) {
                result = emptyCover();
            } else {
                Cube cl = cubeNew(), cr = cubeNew();
                int v = ci.varsUnate == ci.varsActive ? unateSplit(T, cl, cr) : binateSplit(T, cl, cr);
                Cover* L = complement(scofactor(T, cl, v));
                Cover* R = complement(scofactor(T, cr, v));
                result = mergeHalves(L, R, cl, cr, v);
                setFree(cl);
                setFree(cr);
            }
        }
    }
    cubeListFree(T);
    return result;
}
