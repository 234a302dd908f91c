// Pairing of binary inputs: the pairs are checked, the new structure is set
// up, and every cube of F, D and R is carried over part by part, the two
// members of a pair through the pair table.
#include "pair.h"

#include <vector>

#include "errors.h"

const uint8_t pairTable[16][4] = {
    {0, 0, 0, 0},  // x none, y none
    {0, 0, 0, 0},  // x 0, y none
    {0, 0, 0, 0},  // x 1, y none
    {0, 0, 0, 0},  // x 0 or 1, y none
    {0, 0, 0, 0},  // x none, y 0
    {1, 0, 0, 0},  // x 0, y 0
    {0, 0, 1, 0},  // x 1, y 0
    {1, 0, 1, 0},  // x 0 or 1, y 0
    {0, 0, 0, 0},  // x none, y 1
    {0, 1, 0, 0},  // x 0, y 1
    {0, 0, 0, 1},  // x 1, y 1
    {0, 1, 0, 1},  // x 0 or 1, y 1
    {0, 0, 0, 0},  // x none, y 0 or 1
    {1, 1, 0, 0},  // x 0, y 0 or 1
    {0, 0, 1, 1},  // x 1, y 0 or 1
    {1, 1, 1, 1},  // x 0 or 1, y 0 or 1
};

namespace {

// Where each variable of the new structure takes its parts from.
struct PairPlan {
    std::vector<int> keptBinary;  // old binary variable of each new one
    std::vector<int> oldFirst;    // old first part of every old variable
    std::vector<int> oldSize;
    int oldBinary = 0;
};

int binaryParts(CubeC c, int first) { return int(setHasPart(c, first)) | int(setHasPart(c, first + 1)) << 1; }

Cover* carryOver(const Cover* A, const Pla* pla, const PairPlan& plan) {
    const CubeInfo& ci = cubeInfo;
    const int kept = int(plan.keptBinary.size());
    Cover* R = coverNew(A->count, ci.size);
    for (int i = 0; i < A->count; ++i) {
        CubeC c = coverCube(A, i);
        Cube n = coverCube(R, R->count++);
        setClear(n, ci.size);
        for (int v = 0; v < kept; ++v) {
            const int from = plan.oldFirst[size_t(plan.keptBinary[size_t(v)])];
            if (setHasPart(c, from)) setInsert(n, ci.firstPart[v]);
            if (setHasPart(c, from + 1)) setInsert(n, ci.firstPart[v] + 1);
        }
        for (int k = 0; k < pla->pairCount; ++k) {
            const int x = binaryParts(c, plan.oldFirst[size_t(pla->pairA[k] - 1)]);
            const int y = binaryParts(c, plan.oldFirst[size_t(pla->pairB[k] - 1)]);
            for (int value = 0; value < 4; ++value)
                if (pairTable[x + 4 * y][value]) setInsert(n, ci.firstPart[kept + k] + value);
        }
        for (size_t w = size_t(plan.oldBinary); w < plan.oldFirst.size(); ++w) {
            const int to = ci.firstPart[kept + pla->pairCount + int(w) - plan.oldBinary];
            for (int j = 0; j < plan.oldSize[w]; ++j)
                if (setHasPart(c, plan.oldFirst[w] + j)) setInsert(n, to + j);
        }
    }
    return R;
}

}  // namespace

void pairVariables(Pla* pla) {
    const CubeInfo& ci = cubeInfo;
    PairPlan plan;
    plan.oldBinary = ci.numBinary;
    std::vector<bool> paired(size_t(ci.numBinary), false);
    for (int k = 0; k < pla->pairCount; ++k) {
        const int a = pla->pairA[k], b = pla->pairB[k];
        if (a < 1 || a > ci.numBinary || paired[size_t(a - 1)]) errFatal(1015, "");
        paired[size_t(a - 1)] = true;
        if (b < 1 || b > ci.numBinary || paired[size_t(b - 1)]) errFatal(1016, "");
        paired[size_t(b - 1)] = true;
    }
    std::vector<int> mvSize, mvSparse;
    for (int v = 0; v < ci.numVars; ++v) {
        plan.oldFirst.push_back(ci.firstPart[v]);
        plan.oldSize.push_back(ci.partSize[v]);
        if (v < ci.numBinary && !paired[size_t(v)]) plan.keptBinary.push_back(v);
    }
    for (int k = 0; k < pla->pairCount; ++k) {
        mvSize.push_back(4);
        mvSparse.push_back(0);
    }
    for (int v = ci.numBinary; v < ci.numVars; ++v) {
        mvSize.push_back(ci.partSize[v]);
        mvSparse.push_back(ci.sparse[v]);
    }
    cubeSetupVars(int(plan.keptBinary.size()), mvSize, mvSparse);
    for (Cover** A : {&pla->F, &pla->D, &pla->R}) {
        if (!*A) continue;
        Cover* paired = carryOver(*A, pla, plan);
        coverFree(*A);
        *A = paired;
    }
}
