// The minterm map of mintermmap.h: the minterms of every cube marked in one
// bit set over all part combinations, then read out block by block.
#include "mintermmap.h"

#include <cstdio>
#include <vector>

// Neighbouring cells differ in one bit: the first row reads minterms 0, 1, 3, 2.
const int mapOrder[16] = {0, 1, 3, 2, 4, 5, 7, 6, 12, 13, 15, 14, 8, 9, 11, 10};

std::string mintermMapText(const Cover* F) {
    const CubeInfo& ci = cubeInfo;
    const int out = cubeOutputVar();
    const int inputs = ci.numBinary;
    const int outputs = out >= 0 ? ci.partSize[out] : 1;
    const long space = 1L << inputs;
    // One plane of 2^inputs flags per output part, minterm m of part j at j * space + m; with no
    // output variable a single plane takes every cube.
    std::vector<bool> marked(size_t(space * outputs), false);
    for (int i = 0; i < F->count; ++i) {
        CubeC c = coverCube(F, i);
        for (long m = 0; m < space; ++m) {
            bool in = true;
            // A cube holds minterm m when, for every input k, it has part 2k + (bit k of m), that
            // is the input's 0 part or its 1 part.
            for (int k = 0; k < inputs && in; ++k) in = setHasPart(c, 2 * k + int((m >> k) & 1));
            if (!in) continue;
            for (int j = 0; j < outputs; ++j)
                if (out < 0 || setHasPart(c, ci.firstPart[out] + j)) marked[size_t(j * space + m)] = true;
        }
    }
    // Minterms past space print '.', so fewer than six inputs still fill whole 64-cell blocks.
    auto at = [&](int j, long m) { return m < space && marked[size_t(j * space + m)] ? '1' : '.'; };
    std::string text;
    for (int j = 0; j < outputs; ++j) {
        char head[40];
        std::snprintf(head, sizeof head, "\nOutput space # %d\n", j);
        text += head;
        for (long base = 0; base < space || base == 0; base += 64) {
            for (long block : {base, base + 32}) {
                for (int r = 0; r < 4; ++r) {
                    for (int c = 0; c < 4; ++c) text += at(j, block + mapOrder[4 * r + c]);
                    text += ' ';
                    for (int c = 0; c < 4; ++c) text += at(j, block + 16 + mapOrder[4 * r + c]);
                    text += '\n';
                }
                text += '\n';
            }
        }
    }
    return text;
}

void printMintermMap(const Cover* F) { std::fputs(mintermMapText(F).c_str(), stdout); }
