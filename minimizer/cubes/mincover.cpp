// MINIMUM COVER of a covering table (rows are sets of columns). A greedy pass
// on fixed weights gives the first solution; two trials cover a maximal set
// of pairwise disjoint rows one column each, repeat on the rows left, and
// prune the result to the columns some row needs alone. The fewest columns
// win; every answer is checked against every row.
#include "mincover.h"

#include <utility>

#include "errors.h"
#include "memnodes.h"
#include "sharp.h"

namespace {

// Zero-filled, since memAlloc clears the block, with one int per column. A table of no columns
// still gets one slot, because memAlloc answers null for a size of 0.
int* weightArray(const Cover* T) {
    return static_cast<int*>(memAlloc(long(T->sfSize > 0 ? T->sfSize : 1) * long(sizeof(int)), "covering table"));
}

// Word 0 of a set holds its count and flags, so columns start in word 1: bit b of word w is column
// (w - 1) * 32 + b, e.g. bit 3 of word 2 is column 35.
void addRowWeight(int* w, CubeC row, int weight) {
    for (int word = setLoop(row); word > 0; --word)
        for (uint32_t x = row[word]; x; x &= x - 1) w[(word - 1) * 32 + __builtin_ctz(x)] += weight;
}

}  // namespace

int* columnWeights(const Cover* T) {
    int* w = weightArray(T);
    for (int i = 0; i < T->count; ++i) {
        CubeC row = coverCube(T, i);
        // Integer shares: a row of 3 columns adds 65536 / 3 = 21845 to each of them, so short rows
        // pull hardest on their columns.
        if (testFlag(row, ACTIVE)) addRowWeight(w, row, rowWeightTotal / setCount(row));
    }
    return w;
}

int* restrictedWeights(const Cover* T, CubeC s) {
    int* w = weightArray(T);
    for (int i = 0; i < T->count; ++i) {
        CubeC row = coverCube(T, i);
        if (!testFlag(row, ACTIVE)) continue;
        int k = setCommonCount(row, s);
        // k counts only the columns inside s, but the share goes to every column of the row: row
        // {1, 2, 5} with s = {2, 5} adds 32768 to columns 1, 2 and 5.
        if (k > 0) addRowWeight(w, row, rowWeightTotal / k);
    }
    return w;
}

int pickColumn(Cover* T, int* w, Cube sol, Cube cand) {
    int col = -1;
    for (int c = 0; c < T->sfSize; ++c) {
        if (cand && !setHasPart(cand, c)) continue;
        if (w[c] > 0 && (col < 0 || w[c] > w[col])) col = c;
    }
    if (col < 0) errFatal(1013, "");
    setInsert(sol, col);
    for (int i = 0; i < T->count; ++i) {
        Cube row = coverCube(T, i);
        if (!testFlag(row, ACTIVE) || !setHasPart(row, col)) continue;
        addRowWeight(w, row, -(rowWeightTotal / setCount(row)));
        // PRIME rows are pairwise disjoint, so dropping a covered one's columns leaves in cand
        // only columns of uncovered PRIME rows. Each pick with cand therefore covers one more of
        // them, and indepCover's loop ends after one column per row.
        if (cand && testFlag(row, PRIME)) setDiff(cand, cand, row);
        resetFlag(row, ACTIVE);
        T->activeCount -= 1;
    }
    return col;
}

Cover* disjointRowGraph(const Cover* T) {
    int n = 0;
    for (int i = 0; i < T->count; ++i) n += testFlag(coverCube(T, i), ACTIVE);
    Cube* rows = static_cast<Cube*>(memAlloc(long(n + 1) * long(sizeof(Cube)), "covering table"));
    for (int i = 0, k = 0; i < T->count; ++i)
        if (testFlag(coverCube(T, i), ACTIVE)) rows[k++] = coverCube(T, i);
    // Vertex a is the a-th ACTIVE row in row order; indepCover reads the chosen set by that same
    // position.
    Cover* G = coverNew(n, n);
    for (int a = 0; a < n; ++a) setClear(coverCube(G, a), n);
    G->count = n;
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (setpDisjoint(rows[a], rows[b])) {
                setInsert(coverCube(G, a), b);
                setInsert(coverCube(G, b), a);
            }
    memFree(rows);
    return G;
}

Cube maxIndependentRows(Cover* G) {
    const int n = G->count;
    Cube cand = setFill(setNew(n), n);
    Cube out = setNew(n);
    Cube peers = setNew(n);
    coverActivateAll(G);
    while (G->activeCount > 0) {
        int most = -1;
        for (int v = 0; v < n; ++v) {
            Cube adj = coverCube(G, v);
            if (testFlag(adj, ACTIVE)) {
                int degree = setCommonCount(adj, cand);
                putKey(adj, unsigned(degree));
                if (degree > most) most = degree;
            }
        }
        setClear(peers, n);
        for (int v = 0; v < n; ++v)
            if (testFlag(coverCube(G, v), ACTIVE) && int(getKey(coverCube(G, v))) == most) setInsert(peers, v);
        int t = -1, bestInside = -1;
        for (int v = 0; v < n; ++v) {
            if (!setHasPart(peers, v)) continue;
            int inside = setCommonCount(coverCube(G, v), peers);
            if (inside > bestInside) {
                bestInside = inside;
                t = v;
            }
        }
        setInsert(out, t);
        setRemove(cand, t);
        resetFlag(coverCube(G, t), ACTIVE);
        G->activeCount -= 1;
        // Only vertices joined to every chosen vertex stay active, and the rest leave the
        // candidates, so out stays pairwise joined. Each round deactivates at least t, so the loop
        // ends within n rounds.
        for (int v = 0; v < n; ++v) {
            Cube adj = coverCube(G, v);
            if (testFlag(adj, ACTIVE) && !setpImplies(out, adj)) {
                resetFlag(adj, ACTIVE);
                G->activeCount -= 1;
                setRemove(cand, v);
            }
        }
    }
    setFree(peers);
    setFree(cand);
    return out;
}

void indepCover(Cover* T, Cube sol, Cube* set, bool newSet, bool fixedWeights) {
    Cube s = setNew(T->sfSize);
    if (newSet) {
        Cover* G = disjointRowGraph(T);
        *set = maxIndependentRows(G);
        coverFree(G);
    }
    // position counts only ACTIVE rows, matching disjointRowGraph's vertex numbers; a reused *set
    // is read against the rows active now.
    for (int i = 0, position = 0; i < T->count; ++i) {
        Cube row = coverCube(T, i);
        if (!testFlag(row, ACTIVE)) continue;
        if (setHasPart(*set, position)) {
            setFlag(row, PRIME);
            setOr(s, s, row);
        } else {
            resetFlag(row, PRIME);
        }
        ++position;
    }
    // Fixed weights are built once and only lowered by pickColumn; otherwise they are rebuilt from
    // the shrinking s before each pick.
    if (fixedWeights) {
        int* w = columnWeights(T);
        while (!setpEmpty(s)) pickColumn(T, w, sol, s);
        memFree(w);
    } else {
        while (!setpEmpty(s)) {
            int* w = restrictedWeights(T, s);
            pickColumn(T, w, sol, s);
            memFree(w);
        }
    }
    setFree(s);
}

void pruneCover(Cover* T, Cube sol) {
    Cube ess = setNew(T->sfSize);
    Cube common = setNew(T->sfSize);
    // ess takes each column that is sol's only one in some row: rows {1,2}, {2,3}, {3} with sol
    // {1,2,3} give ess {3}.
    for (int i = 0; i < T->count; ++i) {
        setAnd(common, coverCube(T, i), sol);
        if (setCount(common) == 1) setOr(ess, ess, common);
    }
    // When sol holds a column outside ess, rows ess already meets are set aside and the rest
    // covered greedily into ess. Above, row {1,2} stays, columns 1 and 2 tie at 32768, 1 is taken,
    // and sol becomes {1,3}.
    if (!setpImplies(sol, ess)) {
        T->activeCount = 0;
        for (int i = 0; i < T->count; ++i) {
            Cube row = coverCube(T, i);
            if (setpDisjoint(row, ess)) {
                setFlag(row, ACTIVE);
                T->activeCount += 1;
            } else {
                resetFlag(row, ACTIVE);
            }
        }
        int* w = columnWeights(T);
        while (T->activeCount > 0) pickColumn(T, w, ess, nullptr);
        memFree(w);
    }
    setCopy(sol, ess);
    setFree(common);
    setFree(ess);
}

namespace {

// One trial: a cover built from independent row sets (the first one given in
// *indep, or made and kept there with newFirst), pruned; it replaces *best
// when it has fewer columns.
void coverTrial(Cover* T, Cube* best, Cube* indep, bool newFirst, bool fixedWeights) {
    Cube r = setNew(T->sfSize);
    coverActivateAll(T);
    indepCover(T, r, indep, newFirst, fixedWeights);
    // Each round makes a fresh independent set of the rows still active; its rows put columns in
    // s, so each round covers at least one row.
    while (T->activeCount > 0) {
        Cube next = nullptr;
        indepCover(T, r, &next, true, fixedWeights);
        setFree(next);
    }
    pruneCover(T, r);
    // Strict < keeps *best on a tie; after a swap r holds the loser, which is freed.
    if (setCount(r) < setCount(*best)) std::swap(r, *best);
    setFree(r);
}

}  // namespace

MinCoverSettings minCoverSettings;

void minCoverReset() { minCoverSettings = MinCoverSettings{}; }

Cover* exactMinimumCover(const Cover* T) {
    const int columns = T->sfSize;
    Cover* rows = coverLexSort(coverSave(T));
    Cube full = setFill(setNew(columns), columns);
    Cover* first = coverAddCube(coverNew(1, columns), full);
    // A family member is full minus one column of the row, so one member per row intersects to
    // full minus the chosen columns. Its complement meets every row. Rows {0,1} and {1} give
    // full-{0,1} and full-1; the first is contained in the second and dropped, leaving {1}.
    auto family = [&](int i) {
        CubeC row = coverCube(rows, i);
        Cover* F = coverNew(setCount(row) > 0 ? setCount(row) : 1, columns);
        for (int c = 0; c < columns; ++c) {
            if (!setHasPart(row, c)) continue;
            Cube s = coverCube(F, F->count++);
            setCopy(s, full);
            setRemove(s, c);
        }
        return F;
    };
    Cover* R = leveledMerge(first, rows->count, family, familyIntersect);
    for (int i = 0; i < R->count; ++i) setDiff(coverCube(R, i), full, coverCube(R, i));
    setFree(full);
    coverFree(rows);
    return R;
}

Cube minimumCover(Cover* T, int* bound) {
    const int columns = T->sfSize;
    Cube best = setNew(columns);
    if (bound) *bound = 0;
    if (T->count == 0) return best;
    for (int i = 0; i < T->count; ++i)
        if (setpEmpty(coverCube(T, i))) errFatal(1011, "");
    if (minCoverSettings.exact) {
        Cover* all = exactMinimumCover(T);
        setCopy(best, coverCube(all, 0));
        // Clears the flags and key copied with the cover's cube, keeping only the count bits.
        best[0] &= setCountMask;
        coverFree(all);
        return best;
    }

    coverActivateAll(T);
    int* w = columnWeights(T);
    while (T->activeCount > 0) pickColumn(T, w, best, nullptr);
    memFree(w);

    Cube indep = nullptr;
    coverTrial(T, &best, &indep, true, true);
    // The first set's rows are pairwise disjoint, so each needs a column of its own. Its size is
    // therefore a lower bound, and when best already reaches it the second trial is skipped.
    if (bound) *bound = setCount(indep);
    if (setCount(indep) != setCount(best)) coverTrial(T, &best, &indep, false, false);
    setFree(indep);
    for (int i = 0; i < T->count; ++i)
        if (setpDisjoint(coverCube(T, i), best)) errFatal(1012, "");
    return best;
}
