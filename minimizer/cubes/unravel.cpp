// UNRAVEL: a cube whose variables from `start` on hold several parts is
// written as the product of single-part cubes over those variables; the
// other variables (before `start`, or with fewer than two parts) are kept.
#include "unravel.h"

#include <cstring>
#include <vector>

#include "errors.h"

Cover* unravel(Cover* B, int start) {
    const CubeInfo& ci = cubeInfo;
    Cover* R = coverNew(B->count, B->sfSize);
    Cube base = cubeNew();
    std::vector<int> vars;
    std::vector<std::vector<int>> parts;
    for (int i = 0; i < B->count; ++i) {
        CubeC p = coverCube(B, i);
        setCopy(base, p);
        base[0] &= setCountMask;
        vars.clear();
        parts.clear();
        long n = 1;
        for (int v = start < 0 ? 0 : start; v < ci.numVars; ++v) {
            int d = varPartCount(p, v);
            if (d < 2) continue;
            n *= d;
            if (n > unravelLimit) errFatal(1008, "");
            vars.push_back(v);
            parts.emplace_back();
            for (int j = ci.firstPart[v]; j <= ci.lastPart[v]; ++j)
                if (setHasPart(p, j)) parts.back().push_back(j);
            for (int w = ci.firstWord[v]; w <= ci.lastWord[v]; ++w) base[w] &= ~ci.varMask[v][w];
        }
        if (R->count + n > R->capacity) {
            // Room at least doubles, so that growing stays linear overall.
            const long need = R->count + n + (B->count - i - 1);
            Cover* G = coverNew(int(need > 2L * R->capacity ? need : 2L * R->capacity), B->sfSize);
            coverCopy(G, R);
            coverFree(R);
            R = G;
        }
        for (long c = 0; c < n; ++c) {
            Cube q = coverCube(R, R->count++);
            std::memcpy(q, base, size_t(R->wsize) * 4);
            long index = c;
            for (size_t k = vars.size(); k-- > 0;) {
                const long d = long(parts[k].size());
                setInsert(q, parts[k][size_t(index % d)]);
                index /= d;
            }
        }
    }
    setFree(base);
    coverFree(B);
    return R;
}
