// ESSENTIAL: a prime c is essential when the cubes that the rest of F and D
// can contribute inside c, their consensus cubes with c, leave part of c
// uncovered.
#include "essential.h"

#include "cubes/tautology.h"

Cover* essential(Cover*& F, Cover*& D) {
    coverActivateAll(F);
    Cover* E = coverNew(10, F->sfSize);
    for (int i = 0; i < F->count; ++i) {
        Cube c = coverCube(F, i);
        if (testFlag(c, NONESSEN) || !isEssential(F, D, c)) continue;
        E = coverAddCube(E, c);
        resetFlag(c, ACTIVE);
        F->activeCount -= 1;
    }
    F = coverDropInactive(F);
    D = coverAppend(D, coverSave(E));
    return E;
}

bool isEssential(const Cover* F, const Cover* D, CubeC c) {
    Cover* H = coverNew(F->count + D->count, F->sfSize);
    Cube h = cubeNew();
    for (const Cover* X : {F, D}) {
        for (int i = 0; i < X->count; ++i) {
            CubeC b = coverCube(X, i);
            if (b != c && consensus(h, b, c)) H = coverAddCube(H, h);
        }
    }
    CubeList* T = cubeListOf(H);
    const bool covered = cubeIsCovered(T, c);
    cubeListFree(T);
    setFree(h);
    coverFree(H);
    return !covered;
}
