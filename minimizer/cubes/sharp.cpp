// SHARP: a # b splits a into the cubes that avoid b one variable at a time.
// a # B intersects the covers a # b pairwise in a leveled merge (a binary
// counter over B's cubes), so the intermediate covers stay small; every
// intersection is kept free of contained cubes block by block.
#include "sharp.h"

#include <vector>

namespace {

constexpr int intersectBlock = 500;

int binaryDigits(int n) {
    int d = 0;
    for (; n > 0; n >>= 1) ++d;
    return d;
}

}  // namespace

Cover* sharp(CubeC a, CubeC b) {
    const CubeInfo& ci = cubeInfo;
    if (!cubesIntersect(a, b)) return coverAddCube(coverNew(1, ci.size), a);
    Cube d = cubeNew();
    setDiff(d, a, b);
    int n = 0;
    for (int v = 0; v < ci.numVars; ++v) n += !varIsEmpty(d, v);
    Cover* R = coverNew(n, ci.size);
    for (int v = 0; v < ci.numVars; ++v) {
        if (varIsEmpty(d, v)) continue;
        Cube c = coverCube(R, R->count++);
        cubeReplaceVar(c, a, d, v);
        c[0] &= setCountMask;  // a new cube: no flags, key 0
    }
    setFree(d);
    return R;
}

Cover* leveledMerge(Cover* first, int n, const std::function<Cover*(int)>& item,
                    Cover* (*merge)(const Cover*, const Cover*)) {
    struct Entry {
        Cover* cover;
        int level;
    };
    std::vector<Entry> stack;
    const int top = binaryDigits(n);
    stack.push_back({first, top});
    for (int i = 0; i < n; ++i) {
        stack.push_back({item(i), top});
        const bool last = i == n - 1;
        while (stack.size() > 1 && (stack.back().level == stack[stack.size() - 2].level || last)) {
            Entry y = stack.back();
            stack.pop_back();
            Entry x = stack.back();
            stack.pop_back();
            Cover* both = merge(x.cover, y.cover);
            coverFree(x.cover);
            coverFree(y.cover);
            stack.push_back({both, (x.level < y.level ? x.level : y.level) - 1});
        }
    }
    return stack.front().cover;
}

Cover* cubeSharpCover(CubeC a, const Cover* B) {
    Cover* first = coverAddCube(coverNew(1, cubeInfo.size), a);
    if (B->count == 0) return first;
    return leveledMerge(first, B->count, [&](int i) { return sharp(a, coverCube(B, i)); }, coverIntersect);
}

Cover* coverSharpCover(const Cover* A, const Cover* B) {
    Cover* R = coverNew(0, cubeInfo.size);
    for (int i = 0; i < A->count; ++i) R = coverUnion(R, coverRemoveContained(cubeSharpCover(coverCube(A, i), B)));
    return R;
}

namespace {

// Pairwise intersections in blocks of 500, each reduced by containment and
// joined to the result by union; with keepEmpty also those of sets that do
// not intersect as cubes.
Cover* intersectBlocks(const Cover* A, const Cover* B, bool keepEmpty) {
    Cover* result = coverNew(0, A->sfSize);
    Cover* block = coverNew(intersectBlock, A->sfSize);
    for (int i = 0; i < A->count; ++i) {
        CubeC a = coverCube(A, i);
        for (int j = 0; j < B->count; ++j) {
            CubeC b = coverCube(B, j);
            if (!keepEmpty && !cubesIntersect(a, b)) continue;
            Cube c = coverCube(block, block->count++);
            setAnd(c, a, b);
            c[0] &= setCountMask;  // a new cube: no flags, key 0
            if (block->count == intersectBlock) {
                result = coverUnion(result, coverRemoveContained(block));
                block = coverNew(intersectBlock, A->sfSize);
            }
        }
    }
    return coverUnion(result, coverRemoveContained(block));
}

}  // namespace

Cover* coverIntersect(const Cover* A, const Cover* B) { return intersectBlocks(A, B, false); }

Cover* familyIntersect(const Cover* A, const Cover* B) { return intersectBlocks(A, B, true); }
