// EXPAND over the on-set F against the off-set R. The cube being expanded
// (p) is raised in place; `lowered` holds the parts it may never get,
// `freeSet` the parts not yet decided. The ACTIVE cubes of R are those that
// can still block p, the ACTIVE cubes of F those p may still come to cover.
#include "expand.h"

#include "memnodes.h"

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
