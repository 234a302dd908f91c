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
#include <vector>

#include "cofactor.h"
#include "memnodes.h"

namespace {

// A cube of the cover a merge lifts into, filed under one part it lacks.
struct Held {
    uint64_t sig;
    CubeC cube;
};

// The scratch of the merges, kept between calls so that they allocate once.
struct ComplementState {
    std::vector<uint32_t> lifts;  // the lifted cubes of one merge, one after another
    std::vector<int> owner;       // per lifted cube, its cube of `from`
    std::vector<int> lacking;     // per part, the lifted cubes without it
    std::vector<int> key;         // per cube of `into`, the part it is filed under (-1: none)
    std::vector<int> start;       // per part, where its cubes begin in `held`
    std::vector<Held> held;
};
ComplementState state;

Cover* emptyCover() { return coverNew(1, cubeInfo.size); }

// Below this many pairs of lifted and target cubes the pairs are tested
// directly; above it the targets are filed by a part they lack.
constexpr long directPairs = 256;

// Raises every ACTIVE cube a of `from` by `other`'s parts of v when a lifted
// to those parts lies inside some cube b of `into`. Only whether such a b
// exists matters. b holds the lifted cube exactly when every part b lacks is
// lacked by the lifted cube too, so each b is filed under one part it lacks
// (the one the fewest lifted cubes lack; none lacking it rules b out), and a
// lifted cube looks only at the b filed under the parts it lacks itself. A
// full b holds every lifted cube.
void liftInto(Cover* from, const Cover* into, CubeC other, int v) {
    const CubeInfo& ci = cubeInfo;
    if (into->count == 0) return;
    const int wsize = from->wsize;
    const int words = setLoop(ci.fullSet);
    const CubeC full = ci.fullSet;
    Cube half = cubeNew();
    setAnd(half, other, ci.varMask[v]);
    ComplementState& st = state;
    st.owner.clear();
    for (int i = 0; i < from->count; ++i)
        if (testFlag(coverCube(from, i), ACTIVE)) st.owner.push_back(i);
    const int lifted = int(st.owner.size());
    st.lifts.resize(size_t(lifted) * size_t(wsize));
    for (int k = 0; k < lifted; ++k)
        cubeReplaceVar(&st.lifts[size_t(k) * size_t(wsize)], coverCube(from, st.owner[size_t(k)]), other, v);
    if (long(lifted) * into->count <= directPairs) {
        for (int k = 0; k < lifted; ++k) {
            const CubeC lift = &st.lifts[size_t(k) * size_t(wsize)];
            for (int j = 0; j < into->count; ++j) {
                if (setpImplies(lift, coverCube(into, j))) {
                    setOr(coverCube(from, st.owner[size_t(k)]), coverCube(from, st.owner[size_t(k)]), half);
                    break;
                }
            }
        }
        setFree(half);
        return;
    }
    st.lacking.assign(size_t(ci.size), 0);
    for (int k = 0; k < lifted; ++k) {
        const CubeC lift = &st.lifts[size_t(k) * size_t(wsize)];
        for (int w = 1; w <= words; ++w)
            for (uint32_t x = full[w] & ~lift[w]; x; x &= x - 1) st.lacking[size_t((w - 1) * 32 + __builtin_ctz(x))] += 1;
    }
    bool anyFull = false;
    st.key.assign(size_t(into->count), -1);
    st.start.assign(size_t(ci.size) + 1, 0);
    for (int j = 0; j < into->count && !anyFull; ++j) {
        const CubeC b = coverCube(into, j);
        int best = -1, fewest = lifted + 1;
        for (int w = 1; w <= words; ++w) {
            for (uint32_t x = full[w] & ~b[w]; x; x &= x - 1) {
                const int part = (w - 1) * 32 + __builtin_ctz(x);
                if (st.lacking[size_t(part)] < fewest) {
                    best = part;
                    fewest = st.lacking[size_t(part)];
                }
            }
        }
        if (best < 0) {
            anyFull = true;
        } else if (fewest > 0) {
            st.key[size_t(j)] = best;
            st.start[size_t(best) + 1] += 1;
        }
    }
    if (anyFull) {
        for (int k = 0; k < lifted; ++k) {
            Cube a = coverCube(from, st.owner[size_t(k)]);
            setOr(a, a, half);
        }
        setFree(half);
        return;
    }
    for (int part = 0; part < ci.size; ++part) st.start[size_t(part) + 1] += st.start[size_t(part)];
    st.held.resize(size_t(st.start[size_t(ci.size)]));
    // Filed in order; start[part] ends as where the next part's cubes begin.
    for (int j = 0; j < into->count; ++j) {
        const int part = st.key[size_t(j)];
        if (part >= 0) st.held[size_t(st.start[size_t(part)]++)] = {setSignature(coverCube(into, j)), coverCube(into, j)};
    }
    for (int k = 0; k < lifted; ++k) {
        const CubeC lift = &st.lifts[size_t(k) * size_t(wsize)];
        const uint64_t sig = setSignature(lift);
        bool inside = false;
        for (int w = 1; w <= words && !inside; ++w) {
            for (uint32_t x = full[w] & ~lift[w]; x && !inside; x &= x - 1) {
                const int part = (w - 1) * 32 + __builtin_ctz(x);
                const int end = st.start[size_t(part)];
                for (int h = part == 0 ? 0 : st.start[size_t(part) - 1]; h < end; ++h) {
                    if ((sig & ~st.held[size_t(h)].sig) == 0 && setpImplies(lift, st.held[size_t(h)].cube)) {
                        inside = true;
                        break;
                    }
                }
            }
        }
        if (inside) {
            Cube a = coverCube(from, st.owner[size_t(k)]);
            setOr(a, a, half);
        }
    }
    setFree(half);
}

Cover* mergeHalves(Cover* L, Cover* R, CubeC cl, CubeC cr, int v) {
    for (int i = 0; i < L->count; ++i) setFlag(setAnd(coverCube(L, i), coverCube(L, i), cl), ACTIVE);
    for (int i = 0; i < R->count; ++i) setFlag(setAnd(coverCube(R, i), coverCube(R, i), cr), ACTIVE);
    setCopy(cubeInfo.temp[0], cubeInfo.varMask[v]);
    // orderIgnoringVar, inline: the sorts are most of a merge's comparisons.
    const CubeC m = cubeInfo.varMask[v];
    auto order = [m](CubeC a, CubeC b) {
        for (int w = setLoop(a); w > 0; --w) {
            const uint32_t x = a[w] | m[w], y = b[w] | m[w];
            if (x != y) return x > y ? -1 : 1;
        }
        return 0;
    };
    auto before = [&order](CubeC a, CubeC b) { return order(a, b) < 0; };
    Cube* l = coverToArray(L);
    Cube* r = coverToArray(R);
    std::stable_sort(l, l + L->count, before);
    std::stable_sort(r, r + R->count, before);
    for (int i = 0, j = 0; i < L->count && j < R->count;) {
        int c = order(l[i], r[j]);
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

void complementReset() { state = ComplementState{}; }

Cover* complementCube(CubeC p) {
    const CubeInfo& ci = cubeInfo;
    const int words = setLoop(ci.fullSet);
    const CubeC full = ci.fullSet;
    // The binary variables p is not full in, as their even bits per word.
    auto lackingBinary = [&](int w) { return ~(p[w] & (p[w] >> 1)) & (w == ci.inWord ? ci.inMask : 0x55555555u); };
    int n = 0;
    for (int w = 1; w <= ci.inWord; ++w) n += wordBitCount(lackingBinary(w));
    for (int v = ci.numBinary; v < ci.numVars; ++v) n += !varIsFull(p, v);
    Cover* R = coverNew(n, ci.size);
    // A binary variable's cube: full, but for the part of the variable p has.
    for (int w = 1; w <= ci.inWord; ++w) {
        for (uint32_t x = lackingBinary(w); x; x &= x - 1) {
            Cube r = coverCube(R, R->count++);
            r[0] = uint32_t(words);
            for (int k = 1; k <= words; ++k) r[k] = full[k];
            const uint32_t pair = 3u << __builtin_ctz(x);
            r[w] &= ~(p[w] & pair);
        }
    }
    Cube lacking = cubeNew();
    setDiff(lacking, ci.fullSet, p);
    for (int v = ci.numBinary; v < ci.numVars; ++v)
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
