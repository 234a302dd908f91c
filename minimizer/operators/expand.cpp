// EXPAND over the on-set F against the off-set R. The cube being expanded
// (p) is raised in place; `lowered` holds the parts it may never get,
// `freeSet` the parts not yet decided. The ACTIVE cubes of R are those that
// can still block p, the ACTIVE cubes of F those p may still come to cover.
#include "expand.h"

#include "errors.h"
#include "cubes/memnodes.h"
#include "cubes/mincover.h"
#include "reduce.h"
#include "cubes/sharp.h"
#include "cubes/unravel.h"
#include "cubes/complement.h"

ExpandState expander;

namespace {

inline Cube firstLowered() { return cubeInfo.temp[5]; }
inline Cube lowered() { return cubeInfo.temp[6]; }
inline Cube freeSet() { return cubeInfo.temp[7]; }
// Scratch: the parts one pass of essentialParts lowers, and the sets of the
// steps it calls (p with its free parts, the union of R, p with a candidate).
inline Cube loweredNow() { return cubeInfo.temp[8]; }
inline Cube scratch() { return cubeInfo.temp[9]; }

void deactivate(Cover* A, Cube c) {
    resetFlag(c, ACTIVE);
    A->activeCount -= 1;
}

// Drops the cubes of a scratch list that are no longer ACTIVE, in order.
void keepActive(std::vector<Cube>& list) {
    size_t kept = 0;
    for (Cube c : list)
        if (testFlag(c, ACTIVE)) list[kept++] = c;
    list.resize(kept);
}

// The lowest part of variable v that a has, -1 when it has none.
int firstPartOf(CubeC a, int v) {
    const CubeInfo& ci = cubeInfo;
    const CubeC m = ci.varMask[v];
    for (int w = ci.firstWord[v]; w <= ci.lastWord[v]; ++w)
        if (const uint32_t x = a[w] & m[w]) return (w - 1) * 32 + __builtin_ctz(x);
    return -1;
}

}  // namespace

void expandReset() { expander = ExpandState{}; }

Cover* expand(Cover* F, Cover* R, bool gaspMode, bool nonsparse) {
    expander.gaspMode = gaspMode;
    expander.nonsparse = nonsparse;
    F = miniSort(F, orderAscending);
    expander.onSet = F;
    expander.offSet = R;
    expander.open.clear();
    for (int i = 0; i < F->count; ++i) {
        resetFlag(coverCube(F, i), NONESSEN | COVERED | RELESSEN);
        expander.open.push_back(coverCube(F, i));
    }
    {
        // `open` points into F: it is forgotten however the loop ends (a
        // fatal error leaves by an exception), so that no later expansion
        // walks the cubes of a cover that is gone.
        struct OpenKept {
            OpenKept() { expander.openKept = true; }
            ~OpenKept() {
                expander.openKept = false;
                expander.open.clear();
            }
        } kept;
        for (int i = 0; i < F->count; ++i) {
            Cube p = coverCube(F, i);
            if (!testFlag(p, PRIME) && (gaspMode || !testFlag(p, COVERED))) expandCube(p);
        }
    }
    // The survivors are marked ACTIVE and the rest dropped, in order.
    F->activeCount = 0;
    for (int i = 0; i < F->count; ++i) {
        Cube p = coverCube(F, i);
        const bool keep = gaspMode ? testFlag(p, RELESSEN) : !testFlag(p, COVERED);
        if (keep) {
            setFlag(p, ACTIVE);
            F->activeCount += 1;
        } else {
            resetFlag(p, ACTIVE);
        }
    }
    expander.onSet = expander.offSet = nullptr;
    return coverDropInactive(F);
}

void expandSetup(Cube p) {
    const CubeInfo& ci = cubeInfo;
    setClear(lowered(), ci.size);
    setClear(firstLowered(), ci.size);
    if (expander.nonsparse) setCopy(lowered(), ci.mvMask);
    setOr(freeSet(), p, lowered());
    setDiff(freeSet(), ci.fullSet, freeSet());
    setFlag(p, PRIME);
    Cover* R = expander.offSet;
    std::vector<Cube>& off = expander.offActive;
    off.clear();
    off.reserve(size_t(R->count));
    for (int i = 0; i < R->count; ++i) {
        Cube b = coverCube(R, i);
        setFlag(b, ACTIVE);
        off.push_back(b);
    }
    R->activeCount = R->count;
    Cover* F = expander.onSet;
    std::vector<Cube>& on = expander.onActive;
    on.clear();
    F->activeCount = 0;
    // ACTIVE: the cubes neither COVERED nor PRIME (in expand's loop only
    // those of `open` can be, the others lost ACTIVE when they left it).
    auto consider = [&](Cube c) {
        if (testFlag(c, COVERED) || testFlag(c, PRIME)) {
            resetFlag(c, ACTIVE);
            return false;
        }
        setFlag(c, ACTIVE);
        F->activeCount += 1;
        on.push_back(c);
        return true;
    };
    if (expander.openKept) {
        size_t kept = 0;
        for (Cube c : expander.open)
            if (consider(c)) expander.open[kept++] = c;
        expander.open.resize(kept);
    } else {
        for (int i = 0; i < F->count; ++i) consider(coverCube(F, i));
    }
    expander.coveredCount = 0;
}

bool expandCube(Cube p) {
    errProgress();
    expandSetup(p);
    bool first = true, feasible = true;
    while (!setpEmpty(freeSet())) {
        essentialParts(p, first);
        if (setpEmpty(freeSet())) break;
        Cube c = feasible ? selectFeasible(p) : nullptr;
        if (c) {
            setOr(p, p, c);
        } else {
            feasible = false;
            if (expander.gaspMode && expander.coveredCount == 0) break;
            if (expander.onSet->activeCount > 0) setInsert(p, mostFrequentPart());
            else coveringLower(p);
        }
        setDiff(freeSet(), freeSet(), p);
        markCovered(p);
        first = false;
    }
    const bool sameLowering = setpEqual(lowered(), firstLowered());
    if (!sameLowering && expander.coveredCount == 0) setFlag(p, NONESSEN);
    if (expander.coveredCount > 0) setFlag(p, RELESSEN);
    return sameLowering;
}

void essentialParts(Cube p, bool first) {
    Cover* R = expander.offSet;
    Cube x = setClear(loweredNow(), cubeInfo.size);
    std::vector<Cube>& off = expander.offActive;
    size_t kept = 0;
    for (size_t k = 0; k < off.size(); ++k) {
        Cube b = off[k];
        if (!testFlag(b, ACTIVE)) continue;
        const int d = distanceCapped(b, p);
        if (d == 0) errFatal(1010, "");
        if (d == 1) {
            lowerDisjoint(x, b, p);
            deactivate(R, b);
        } else {
            off[kept++] = b;
        }
    }
    off.resize(kept);
    setOr(lowered(), lowered(), x);
    setDiff(freeSet(), freeSet(), x);
    if (first) setCopy(firstLowered(), x);
    const bool lowering = !setpEmpty(x);
    if (lowering || (first && expander.nonsparse)) elimLowering(p);
    if (lowering || first) essentialRaising(p, first);
}

void elimLowering(Cube p) {
    Cube s = setOr(scratch(), p, freeSet());
    Cover* R = expander.offSet;
    size_t kept = 0;
    for (Cube b : expander.offActive) {
        if (!testFlag(b, ACTIVE)) continue;
        if (cubesIntersect(b, s)) expander.offActive[kept++] = b;
        else deactivate(R, b);
    }
    expander.offActive.resize(kept);
    Cover* F = expander.onSet;
    kept = 0;
    for (Cube c : expander.onActive) {
        if (!testFlag(c, ACTIVE)) continue;
        if (setpImplies(c, s)) expander.onActive[kept++] = c;
        else deactivate(F, c);
    }
    expander.onActive.resize(kept);
}

void essentialRaising(Cube p, bool first) {
    Cube u = setClear(scratch(), cubeInfo.size);
    keepActive(expander.offActive);
    for (CubeC b : expander.offActive) setOr(u, u, b);
    setDiff(u, freeSet(), u);
    setOr(p, p, u);
    setDiff(freeSet(), freeSet(), u);
    if (!setpEmpty(u) || first) markCovered(p);
}

void markCovered(Cube p) {
    Cover* F = expander.onSet;
    size_t kept = 0;
    for (Cube c : expander.onActive) {
        if (!testFlag(c, ACTIVE)) continue;
        if (setpImplies(c, p)) {
            deactivate(F, c);
            setFlag(c, COVERED);
            expander.coveredCount += 1;
        } else {
            expander.onActive[kept++] = c;
        }
    }
    expander.onActive.resize(kept);
}

Cube selectFeasible(Cube p) {
    const CubeInfo& ci = cubeInfo;
    ExpandState& e = expander;
    const Cover* F = e.onSet;
    const Cover* R = e.offSet;
    keepActive(e.offActive);
    keepActive(e.onActive);
    const std::vector<Cube>& blockers = e.offActive;
    const size_t nb = blockers.size();
    // p | c meets an off-set cube b only when c has b's part in every binary
    // variable where b and p are disjoint: the signature of those parts
    // rules most blockers out before the full test. With the binary words in
    // two words at most the signature holds those parts exactly, and with
    // the outputs as the only other variable what is left of the test is
    // known per blocker: never (b lacks a binary variable), always, or when
    // c meets b's outputs (b and p are disjoint there).
    enum : uint8_t { meetNever, meetAlways, meetOutputs };
    const int out = cubeOutputVar();
    const bool simple = ci.inWord <= 2 && ci.numVars - ci.numBinary <= 1;
    std::vector<uint64_t>& need = e.need;
    std::vector<uint8_t>& kind = e.meetKind;
    need.resize(nb);
    kind.resize(nb);
    for (size_t j = 0; j < nb; ++j) {
        CubeC b = blockers[j];
        uint64_t n = 0;
        bool lacks = false;
        for (int w = 1; w <= ci.inWord; ++w) {
            const uint32_t d = cubeDetail::disjointBits(b, p, w);
            n |= signatureWord(b[w] & (d | (d << 1)), w);
            lacks = lacks || (~(b[w] | (b[w] >> 1)) & (w == ci.inWord ? ci.inMask : cubeDetail::evenBits));
        }
        need[j] = n;
        if (simple) kind[j] = lacks ? meetNever : out >= 0 && cubeDetail::varDisjoint(b, p, out) ? meetOutputs : meetAlways;
    }
    // b meets p | c (the test of cubesIntersect, without forming p | c).
    auto meetsUnion = [&](CubeC b, CubeC c) {
        for (int w = 1; w <= ci.inWord; ++w) {
            const uint32_t x = b[w] & (p[w] | c[w]);
            if (~(x | (x >> 1)) & (w == ci.inWord ? ci.inMask : cubeDetail::evenBits)) return false;
        }
        for (int v = ci.numBinary; v < ci.numVars; ++v) {
            const CubeC m = ci.varMask[v];
            bool meets = false;
            for (int w = ci.firstWord[v]; w <= ci.lastWord[v] && !meets; ++w) meets = (b[w] & (p[w] | c[w]) & m[w]) != 0;
            if (!meets) return false;
        }
        return true;
    };
    auto meets = [&](size_t j, CubeC c) {
        if (!simple) return meetsUnion(blockers[j], c);
        if (kind[j] != meetOutputs) return kind[j] == meetAlways;
        return !cubeDetail::varDisjoint(blockers[j], c, out);
    };
    if (e.lastBlocker.size() < size_t(F->count)) e.lastBlocker.resize(size_t(F->count), -1);
    // The candidates: the cubes c for which p | c meets no active off-set
    // cube. An off-set cube that met p | c still meets it while it stays
    // active, as p only grows: it is tried first.
    std::vector<Cube>& cand = e.cand;
    cand.clear();
    for (Cube c : e.onActive) {
        uint64_t has = 0;
        for (int w = 1; w <= ci.inWord; ++w) has |= signatureWord(c[w] & ci.binaryMask[w], w);
        int& last = e.lastBlocker[size_t((c - F->data) / F->wsize)];
        bool blocked = false;
        if (last >= 0 && last < R->count) {
            CubeC b = coverCube(R, last);
            blocked = testFlag(b, ACTIVE) && meetsUnion(b, c);
        }
        for (size_t j = 0; j < nb && !blocked; ++j) {
            if (!(need[j] & ~has) && meets(j, c)) {
                blocked = true;
                last = int((blockers[j] - R->data) / R->wsize);
            }
        }
        if (!blocked) cand.push_back(c);
    }
    // A candidate's score is the number of candidates it contains; one that
    // contains cand[j] has cand[j]'s first output part, so each candidate
    // looks only at the groups of its own output parts (group 0: none).
    const int n = int(cand.size());
    const int groups = out >= 0 ? ci.partSize[out] + 1 : 1;
    std::vector<int>& first = e.first;
    std::vector<int>& grouped = e.grouped;
    std::vector<int>& start = e.start;
    std::vector<uint64_t>& sig = e.candSig;
    first.resize(size_t(n));
    grouped.resize(size_t(n));
    sig.resize(size_t(n));
    start.assign(size_t(groups) + 1, 0);
    for (int i = 0; i < n; ++i) {
        const int part = out >= 0 ? firstPartOf(cand[size_t(i)], out) : -1;
        first[size_t(i)] = part < 0 ? 0 : part - ci.firstPart[out] + 1;
    }
    for (int i = 0; i < n; ++i) start[size_t(first[size_t(i)]) + 1] += 1;
    for (int g = 0; g < groups; ++g) start[size_t(g) + 1] += start[size_t(g)];
    for (int i = 0; i < n; ++i) grouped[size_t(start[size_t(first[size_t(i)])]++)] = i;
    for (int g = groups; g > 0; --g) start[size_t(g)] = start[size_t(g) - 1];
    start[0] = 0;
    // The members of the groups in group order, with their signatures.
    for (int k = 0; k < n; ++k) sig[size_t(k)] = setSignature(cand[size_t(grouped[size_t(k)])]);
    auto groupScore = [&](int g, CubeC c, uint64_t sc) {
        int score = 0;
        for (int k = start[size_t(g)]; k < start[size_t(g) + 1]; ++k)
            score += !(sig[size_t(k)] & ~sc) && setpImplies(cand[size_t(grouped[size_t(k)])], c);
        return score;
    };
    Cube best = nullptr;
    int bestScore = 0, bestSize = 0;
    for (int i = 0; i < n; ++i) {
        CubeC c = cand[size_t(i)];
        const uint64_t sc = setSignature(c);
        int score = groupScore(0, c, sc);
        if (out >= 0) {
            // Only the output parts c has.
            const CubeC m = ci.varMask[out];
            for (int w = ci.firstWord[out]; w <= ci.lastWord[out]; ++w)
                for (uint32_t x = c[w] & m[w]; x; x &= x - 1)
                    score += groupScore((w - 1) * 32 + __builtin_ctz(x) - ci.firstPart[out] + 1, c, sc);
        }
        const int size = setCount(c);
        if (!best || score > bestScore || (score == bestScore && size < bestSize)) {
            best = cand[size_t(i)];
            bestScore = score;
            bestSize = size;
        }
    }
    return best;
}

int mostFrequentPart() {
    int* counts = static_cast<int*>(memAlloc(long(cubeInfo.size > 0 ? cubeInfo.size : 1) * long(sizeof(int)), "expand"));
    keepActive(expander.onActive);
    for (CubeC c : expander.onActive) addPartCounts(c, counts, 1);
    int best = -1;
    for (int j = 0; j < cubeInfo.size; ++j)
        if (setHasPart(freeSet(), j) && (best < 0 || counts[j] > counts[best])) best = j;
    memFree(counts);
    return best;
}

namespace {

// The rows of the covering problem of p: per ACTIVE off-set cube, its parts
// in the variables where it and p are disjoint (p must keep lacking one).
// *total := the number of rows they unravel to; with a limit, building stops
// (null) once the total passes it.
Cover* loweringRows(CubeC p, long limit, long* total) {
    const CubeInfo& ci = cubeInfo;
    const Cover* R = expander.offSet;
    Cover* rows = coverNew(R->count > 0 ? R->count : 1, ci.size);
    *total = 0;
    for (int i = 0; i < R->count; ++i) {
        CubeC b = coverCube(R, i);
        if (!testFlag(b, ACTIVE)) continue;
        Cube row = coverCube(rows, rows->count++);
        setClear(row, ci.size);
        lowerDisjoint(row, b, p);
        long expansion = 1;
        for (int v = ci.numBinary; v < ci.numVars; ++v) {
            const int d = varPartCount(row, v);
            if (d > 1) expansion *= d;
        }
        *total += expansion;
        if (limit >= 0 && *total > limit) {
            coverFree(rows);
            return nullptr;
        }
    }
    // Unravelled into single output parts; rows that contain another row are
    // dropped (on complements they are the contained ones).
    rows = unravel(rows, ci.numBinary);
    for (int i = 0; i < rows->count; ++i) setDiff(coverCube(rows, i), ci.fullSet, coverCube(rows, i));
    rows = coverRemoveContained(rows);
    for (int i = 0; i < rows->count; ++i) setDiff(coverCube(rows, i), ci.fullSet, coverCube(rows, i));
    return rows;
}

}  // namespace

void coveringLower(Cube p) {
    const CubeInfo& ci = cubeInfo;
    long total = 0;
    Cover* rows = loweringRows(p, coveringRowLimit, &total);
    if (!rows) {
        setInsert(p, mostFrequentPart());
        return;
    }
    Cube chosen = minimumCover(rows);
    setOr(lowered(), lowered(), chosen);
    setDiff(chosen, freeSet(), chosen);
    setOr(p, p, chosen);
    setClear(freeSet(), ci.size);
    coverFree(rows);
}

Cover* allPrimesOfCubes(const Cover* F, Cover* R) {
    const CubeInfo& ci = cubeInfo;
    // No on-set cube takes part: only the off-set decides what a prime is.
    Cover* none = coverNew(1, ci.size);
    expander.gaspMode = expander.nonsparse = false;
    expander.onSet = none;
    expander.offSet = R;
    Cover* primes = coverNew(F->count > 0 ? F->count : 1, ci.size);
    Cube p = cubeNew();
    Cube q = cubeNew();
    for (int i = 0; i < F->count; ++i) {
        setCopy(p, coverCube(F, i));
        p[0] &= setCountMask;
        expandSetup(p);
        essentialParts(p, true);
        long total = 0;
        Cover* rows = loweringRows(p, -1, &total);
        Cover* covers = exactMinimumCover(rows);
        for (int k = 0; k < covers->count; ++k) {
            setDiff(q, freeSet(), coverCube(covers, k));
            setOr(q, q, p);
            primes = coverAddCube(primes, q);
        }
        coverFree(covers);
        coverFree(rows);
    }
    setFree(q);
    setFree(p);
    coverFree(none);
    expander.onSet = expander.offSet = nullptr;
    return primes;
}

namespace {

// Raises c to a prime against R on a cover of its own; a copy of the prime.
Cube expandAlone(CubeC c, Cover* R) {
    Cover* W = coverAddCube(coverNew(1, cubeInfo.size), c);
    Cube p = coverCube(W, 0);
    p[0] &= setCountMask;
    const ExpandState saved = expander;
    expander.gaspMode = expander.nonsparse = false;
    expander.onSet = W;
    expander.offSet = R;
    expandCube(p);
    expander = saved;
    Cube q = setSave(p);
    coverFree(W);
    return q;
}

// The first cube with the most parts, -1 for an empty cover.
int largestIndex(const Cover* A, const Cover* skip = nullptr) {
    int best = -1, most = -1;
    for (int i = 0; i < A->count; ++i) {
        if (skip && testFlag(coverCube(skip, i), COVERED)) continue;
        const int n = setCount(coverCube(A, i));
        if (n > most) best = i, most = n;
    }
    return best;
}

Cover* primeCubes(const Cover* F, bool prime) {
    Cover* A = coverNew(F->count > 0 ? F->count : 1, F->sfSize);
    for (int i = 0; i < F->count; ++i)
        if (testFlag(coverCube(F, i), PRIME) == prime) A = coverAddCube(A, coverCube(F, i));
    return A;
}

}  // namespace

Cover* expandLargestFirst(Cover* F, Cover* R) {
    Cover* kept = primeCubes(F, true);
    Cover* rest = primeCubes(F, false);
    Cover* todo = coverSharpCover(rest, kept);
    coverFree(rest);
    for (int i; (i = largestIndex(todo)) >= 0;) {
        Cube p = expandAlone(coverCube(todo, i), R);
        kept = coverAddCube(kept, p);
        Cover* outside = complementCube(p);
        Cover* left = coverIntersect(todo, outside);
        coverFree(outside);
        coverFree(todo);
        todo = left;
        setFree(p);
    }
    coverFree(todo);
    coverFree(F);
    return kept;
}

Cover* expandReducedLargestFirst(Cover* F, const Cover* D, Cover* R) {
    Cover* kept = primeCubes(F, true);
    Cover* rest = primeCubes(F, false);
    for (int i = 0; i < rest->count; ++i) resetFlag(coverCube(rest, i), COVERED);
    Cover* reduced = coverSave(rest);
    for (;;) {
        CubeList* KD = cubeListOf(kept, D);
        for (int i = 0; i < rest->count; ++i) {
            if (testFlag(coverCube(rest, i), COVERED)) continue;
            Cube c = reduceCube(KD, coverCube(rest, i));
            setCopy(coverCube(reduced, i), c);
            setFree(c);
            // Nothing of it is left to cover.
            if (setpEmpty(coverCube(reduced, i))) setFlag(coverCube(rest, i), COVERED);
        }
        cubeListFree(KD);
        const int i = largestIndex(reduced, rest);
        if (i < 0) break;
        Cube p = expandAlone(coverCube(reduced, i), R);
        kept = coverAddCube(kept, p);
        setFree(p);
        setFlag(coverCube(rest, i), COVERED);
    }
    coverFree(reduced);
    coverFree(rest);
    coverFree(F);
    return kept;
}
