// Verification and the consistency report. Both only report (counted errors
// with an empty argument); the caller ends the pass with 1009 after a failed
// verification.
#include "verify.h"

#include "cubes/complement.h"
#include "messages.h"
#include "cubes/sharp.h"
#include "cubes/tautology.h"

namespace {

// The first cube of A that the list misses, or -1.
int firstUncovered(const Cover* A, const CubeList* T) {
    for (int i = 0; i < A->count; ++i)
        if (!cubeIsCovered(T, coverCube(A, i))) return i;
    return -1;
}

int pairCode(const Cover* A, const Cover* B, int disjoint) {
    Cover* meet = coverIntersect(A, B);
    const bool empty = meet->count == 0;
    coverFree(meet);
    return empty ? disjoint : disjoint + 1;
}

}  // namespace

bool verify(const Cover* Fnew, const Cover* Fold, const Cover* D) {
    CubeList* oldD = cubeListOf(Fold, D);
    const bool newOutside = firstUncovered(Fnew, oldD) >= 0;
    cubeListFree(oldD);
    if (newOutside) vmInternal(1032);
    CubeList* newD = cubeListOf(Fnew, D);
    const bool oldOutside = firstUncovered(Fold, newD) >= 0;
    cubeListFree(newD);
    if (oldOutside) vmInternal(1033);
    return newOutside || oldOutside;
}

void checkConsistency(const Pla* pla) {
    vmInternal(pairCode(pla->F, pla->D, 1024));
    vmInternal(pairCode(pla->F, pla->R, 1026));
    vmInternal(pairCode(pla->D, pla->R, 1028));
    if (tautology(cubeListOf(pla->F, pla->D, pla->R))) {
        vmInternal(1030);
    } else {
        // What the three covers leave open; computed and dropped.
        coverFree(complement(cubeListOf(pla->F, pla->D, pla->R)));
        vmInternal(1031);
    }
}
