// EXPAND over the on-set F against the off-set R. The cube being expanded
// (p) is raised in place; `lowered` holds the parts it may never get,
// `freeSet` the parts not yet decided. The ACTIVE cubes of R are those that
// can still block p, the ACTIVE cubes of F those p may still come to cover.
#include "expand.h"

#include "errors.h"
#include "memnodes.h"
#include "mincover.h"
#include "reduce.h"
#include "sharp.h"
#include "unravel.h"
#include "complement.h"

// Shared by every step below: onSet and offSet are set only for the length of expand or
// allPrimesOfCubes and nulled afterwards, and expandAlone saves and restores the whole struct
// around its own run.
ExpandState expander;

namespace {

// The parts lowered by the first essentialParts pass of a cube; expandCube compares the final
// lowering with it to choose the return value and NONESSEN.
inline Cube firstLowered() { return cubeInfo.temp[5]; }
inline Cube lowered() { return cubeInfo.temp[6]; }
inline Cube freeSet() { return cubeInfo.temp[7]; }
// Scratch: the parts one pass of essentialParts lowers, and the sets of the
// steps it calls (p with its free parts, the union of R, p with a candidate).
inline Cube loweredNow() { return cubeInfo.temp[8]; }
inline Cube scratch() { return cubeInfo.temp[9]; }

// The caller must pass a cube that is still ACTIVE, since the count drops unconditionally; every
// caller here tests ACTIVE first.
void deactivate(Cover* A, Cube c) {
    resetFlag(c, ACTIVE);
    A->activeCount -= 1;
}

}  // namespace

void expandReset() { expander = ExpandState{}; }

// Each cube's key is the sum, over its parts, of that part's column count in F, so a cube whose
// parts are shared by many cubes gets a larger key. Example: parts with counts 5 and 2 give key 7.
// Bit b of word w stands for part (w-1)*32+b. F is freed and the sorted copy returned.
Cover* miniSort(Cover* F, CubeOrder order) {
    int* counts = coverColumnCounts(F);
    for (int i = 0; i < F->count; ++i) {
        Cube p = coverCube(F, i);
        unsigned key = 0;
        for (int word = setLoop(p); word > 0; --word)
            for (uint32_t x = p[word]; x; x &= x - 1) key += unsigned(counts[(word - 1) * 32 + __builtin_ctz(x)]);
        putKey(p, key);
    }
    memFree(counts);
    Cube* array = coverToArray(F);
    cubeSortArray(array, F->count, order);
    Cover* R = arrayToCover(array, F->count, F->sfSize);
    memFree(array);
    coverFree(F);
    return R;
}

// Cubes are expanded in ascending key order. A cube already PRIME is skipped, and outside gasp
// mode so is one already COVERED by an earlier expansion. In gasp mode the survivors are the cubes
// that covered something (RELESSEN); otherwise the survivors are the ones left uncovered.
Cover* expand(Cover* F, Cover* R, bool gaspMode, bool nonsparse) {
    expander.gaspMode = gaspMode;
    expander.nonsparse = nonsparse;
    F = miniSort(F, orderAscending);
    expander.onSet = F;
    expander.offSet = R;
    // Clearing these flags first keeps marks from an earlier call from deciding which cubes are
    // skipped or kept.
    for (int i = 0; i < F->count; ++i) resetFlag(coverCube(F, i), NONESSEN | COVERED | RELESSEN);
    for (int i = 0; i < F->count; ++i) {
        Cube p = coverCube(F, i);
        if (!testFlag(p, PRIME) && (gaspMode || !testFlag(p, COVERED))) expandCube(p);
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

// The lowering starts empty, or as mvMask in nonsparse mode. freeSet is every part that is neither
// in p nor lowered. p is marked PRIME before it is raised, so markCovered and the on-set
// activation never treat it as one of its own targets. Every off-set cube starts as a blocker.
void expandSetup(Cube p) {
    const CubeInfo& ci = cubeInfo;
    setClear(lowered(), ci.size);
    setClear(firstLowered(), ci.size);
    if (expander.nonsparse) setCopy(lowered(), ci.mvMask);
    setOr(freeSet(), p, lowered());
    setDiff(freeSet(), ci.fullSet, freeSet());
    setFlag(p, PRIME);
    Cover* R = expander.offSet;
    coverActivateAll(R);
    Cover* F = expander.onSet;
    F->activeCount = 0;
    for (int i = 0; i < F->count; ++i) {
        Cube c = coverCube(F, i);
        if (testFlag(c, COVERED) || testFlag(c, PRIME)) {
            resetFlag(c, ACTIVE);
        } else {
            setFlag(c, ACTIVE);
            F->activeCount += 1;
        }
    }
    expander.coveredCount = 0;
}

// Each round first forces the essential parts, then raises p by the best feasible on-set cube.
// Once no feasible cube exists, feasible stays false and none is searched for again. After that, p
// takes the most frequent free part while on-set cubes remain active, else coveringLower, which
// empties freeSet and ends the loop. In gasp mode, a cube that has covered nothing stops unraised.
bool expandCube(Cube p) {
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
        // Keeps freeSet disjoint from p after p has grown.
        setDiff(freeSet(), freeSet(), p);
        markCovered(p);
        first = false;
    }
    // True when nothing was lowered after the first pass; a changed lowering with nothing covered
    // marks p NONESSEN.
    const bool sameLowering = setpEqual(lowered(), firstLowered());
    if (!sameLowering && expander.coveredCount == 0) setFlag(p, NONESSEN);
    if (expander.coveredCount > 0) setFlag(p, RELESSEN);
    return sameLowering;
}

// An active off-set cube at distance 1 conflicts with p in one variable only, so p must keep
// lacking that cube's parts there; lowerDisjoint gathers them into x. The blocker is then
// deactivated, because p can no longer reach it. Distance 0 means p meets the off-set, which is
// fatal 1010.
void essentialParts(Cube p, bool first) {
    Cover* R = expander.offSet;
    Cube x = setClear(loweredNow(), cubeInfo.size);
    for (int i = 0; i < R->count; ++i) {
        Cube b = coverCube(R, i);
        if (!testFlag(b, ACTIVE)) continue;
        const int d = distanceCapped(b, p);
        if (d == 0) errFatal(1010, "");
        if (d == 1) {
            lowerDisjoint(x, b, p);
            deactivate(R, b);
        }
    }
    setOr(lowered(), lowered(), x);
    setDiff(freeSet(), freeSet(), x);
    if (first) setCopy(firstLowered(), x);
    const bool lowering = !setpEmpty(x);
    if (lowering || (first && expander.nonsparse)) elimLowering(p);
    if (lowering || first) essentialRaising(p, first);
}

// s is the largest cube p can still become. An off-set cube disjoint from s can never block, and
// an on-set cube not inside s can never be covered, so both leave the active sets.
void elimLowering(Cube p) {
    Cube s = setOr(scratch(), p, freeSet());
    Cover* R = expander.offSet;
    for (int i = 0; i < R->count; ++i) {
        Cube b = coverCube(R, i);
        if (testFlag(b, ACTIVE) && !cubesIntersect(b, s)) deactivate(R, b);
    }
    Cover* F = expander.onSet;
    for (int i = 0; i < F->count; ++i) {
        Cube c = coverCube(F, i);
        if (testFlag(c, ACTIVE) && !setpImplies(c, s)) deactivate(F, c);
    }
}

// A free part that lies in no active off-set cube can be raised without meeting a blocker.
// Example: freeSet {a,b,c} and a blocker union holding only b give p the parts a and c.
void essentialRaising(Cube p, bool first) {
    Cube u = setClear(scratch(), cubeInfo.size);
    const Cover* R = expander.offSet;
    for (int i = 0; i < R->count; ++i) {
        CubeC b = coverCube(R, i);
        if (testFlag(b, ACTIVE)) setOr(u, u, b);
    }
    setDiff(u, freeSet(), u);
    setOr(p, p, u);
    setDiff(freeSet(), freeSet(), u);
    if (!setpEmpty(u) || first) markCovered(p);
}

// Counts into coveredCount each active on-set cube now inside p; expand later keeps or drops cubes
// by these COVERED marks.
void markCovered(Cube p) {
    Cover* F = expander.onSet;
    for (int i = 0; i < F->count; ++i) {
        Cube c = coverCube(F, i);
        if (testFlag(c, ACTIVE) && setpImplies(c, p)) {
            deactivate(F, c);
            setFlag(c, COVERED);
            expander.coveredCount += 1;
        }
    }
}

// A candidate is an active on-set cube c for which p∪c meets no active blocker. The best candidate
// contains the most candidates, itself included since setpImplies(c,c) holds, with ties going to
// fewer parts and then to the earlier one. Returns null when there is no candidate.
Cube selectFeasible(Cube p) {
    const CubeInfo& ci = cubeInfo;
    const Cover* F = expander.onSet;
    const Cover* R = expander.offSet;
    // One block: the active off-set cubes, the candidates, each candidate's
    // first output part, the candidates grouped by it and the group starts.
    const int out = cubeOutputVar();
    // One group per output part, plus group 0 for candidates with no output part, or for all of
    // them when there is no output variable.
    const int groups = out >= 0 ? ci.partSize[out] + 1 : 1;
    // The block is counted in pointer-sized slots, which is more than the two pointer arrays and
    // the three int arrays laid after them need.
    const long words = 2L * (R->count + F->count + 1) + 2L * (F->count + 1) + groups + 1;
    auto* block = static_cast<Cube*>(memAlloc(words * long(sizeof(Cube)), "expand"));
    Cube* blockers = block;
    Cube* cand = blockers + R->count + 1;
    int* first = reinterpret_cast<int*>(cand + F->count + 1);
    int* grouped = first + F->count + 1;
    int* start = grouped + F->count + 1;
    int nb = 0;
    for (int j = 0; j < R->count; ++j)
        if (testFlag(coverCube(R, j), ACTIVE)) blockers[nb++] = coverCube(R, j);
    int n = 0;
    Cube s = scratch();
    for (int i = 0; i < F->count; ++i) {
        Cube c = coverCube(F, i);
        if (!testFlag(c, ACTIVE)) continue;
        setOr(s, p, c);
        bool blocked = false;
        for (int j = 0; j < nb && !blocked; ++j) blocked = cubesIntersect(blockers[j], s);
        if (!blocked) cand[n++] = c;
    }
    // A candidate's score is the number of candidates it contains; one that
    // contains cand[j] has cand[j]'s first output part, so each candidate
    // looks only at the groups of its own output parts (group 0: none).
    for (int i = 0; i < n; ++i) {
        first[i] = 0;
        if (out < 0) continue;
        for (int part = ci.firstPart[out]; part <= ci.lastPart[out]; ++part)
            if (setHasPart(cand[i], part)) {
                first[i] = part - ci.firstPart[out] + 1;
                break;
            }
    }
    // A counting sort of candidate indices by group. Example: first={1,0,1} gives counts
    // [0,1,2,0], then prefix sums [0,1,3,3]. Placement advances each start to the end of its
    // group, [1,3,3,3], so the shift right restores [0,1,3,3]. Group 0 is thus {1}, and group 1 is
    // {0,2}.
    for (int g = 0; g <= groups; ++g) start[g] = 0;
    for (int i = 0; i < n; ++i) start[first[i] + 1] += 1;
    for (int g = 0; g < groups; ++g) start[g + 1] += start[g];
    for (int i = 0; i < n; ++i) grouped[start[first[i]]++] = i;
    for (int g = groups; g > 0; --g) start[g] = start[g - 1];
    start[0] = 0;
    auto groupScore = [&](int g, CubeC c) {
        int score = 0;
        for (int k = start[g]; k < start[g + 1]; ++k) score += setpImplies(cand[grouped[k]], c);
        return score;
    };
    Cube best = nullptr;
    int bestScore = 0, bestSize = 0;
    for (int i = 0; i < n; ++i) {
        // Group 0 is always checked, since a candidate with no output part can lie inside any
        // cube.
        int score = groupScore(0, cand[i]);
        if (out >= 0)
            for (int part = ci.firstPart[out]; part <= ci.lastPart[out]; ++part)
                if (setHasPart(cand[i], part)) score += groupScore(part - ci.firstPart[out] + 1, cand[i]);
        const int size = setCount(cand[i]);
        if (!best || score > bestScore || (score == bestScore && size < bestSize)) {
            best = cand[i];
            bestScore = score;
            bestSize = size;
        }
    }
    memFree(block);
    return best;
}

// Part counts are taken over the active on-set cubes. The free part with the highest count wins,
// the lowest index on ties; the result is -1 only when freeSet is empty.
int mostFrequentPart() {
    int* counts = static_cast<int*>(memAlloc(long(cubeInfo.size > 0 ? cubeInfo.size : 1) * long(sizeof(int)), "expand"));
    const Cover* F = expander.onSet;
    for (int i = 0; i < F->count; ++i) {
        CubeC c = coverCube(F, i);
        if (testFlag(c, ACTIVE)) addPartCounts(c, counts, 1);
    }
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
        // The number of single-part rows this row unravels to. Example: two parts in one
        // multiple-valued variable and three in another give 6. Binary variables are not counted.
        long expansion = 1;
        for (int v = ci.numBinary; v < ci.numVars; ++v) {
            const int d = varPartCount(row, v);
            if (d > 1) expansion *= d;
        }
        *total += expansion;
        // A negative limit, as allPrimesOfCubes passes, builds every row without stopping.
        if (limit >= 0 && *total > limit) {
            coverFree(rows);
            return nullptr;
        }
    }
    // Unravelled into single output parts; rows that contain another row are
    // dropped (on complements they are the contained ones).
    rows = unravel(rows, ci.numBinary);
    // Complementing first lets coverRemoveContained, which drops contained cubes, drop the rows
    // that contain another; the second pass complements them back.
    for (int i = 0; i < rows->count; ++i) setDiff(coverCube(rows, i), ci.fullSet, coverCube(rows, i));
    rows = coverRemoveContained(rows);
    for (int i = 0; i < rows->count; ++i) setDiff(coverCube(rows, i), ci.fullSet, coverCube(rows, i));
    return rows;
}

}  // namespace

// When the rows pass coveringRowLimit, p gets one most frequent part instead. Otherwise the chosen
// cover names the parts to lower, p takes every other free part, and freeSet is emptied, which
// ends expandCube's loop.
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

// For each cube of F, the essential lowering is found against R alone. Each exact minimum cover of
// the remaining rows then yields one prime: p plus every free part outside that cover. F is not
// changed, but R's ACTIVE flags are.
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
        // Word 0 is cut to its setCountMask bits, dropping any other bits copied from F's cube.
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
    // Saving and restoring the state lets this run inside an ongoing expansion without losing its
    // on-set and off-set.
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
    // When skip is given, an index whose cube in skip is COVERED is passed over, so A and skip
    // must line up index by index.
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

// Each round reduces every uncovered non-prime cube against the kept primes plus D, and a cube
// that reduces to nothing is marked covered. The largest reduced cube is expanded and kept, and
// its source marked COVERED, so each round covers at least one cube and the loop ends within
// rest->count rounds.
Cover* expandReducedLargestFirst(Cover* F, const Cover* D, Cover* R) {
    Cover* kept = primeCubes(F, true);
    Cover* rest = primeCubes(F, false);
    for (int i = 0; i < rest->count; ++i) resetFlag(coverCube(rest, i), COVERED);
    // A copy with the same indices as rest, so that largestIndex can skip through rest's COVERED
    // flags.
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
