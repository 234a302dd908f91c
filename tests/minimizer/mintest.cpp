// Test support: the pass description when no driver is linked (the driver's
// own wins when it is), and cubes built bit by bit.
#include "mintest.h"

namespace {
// The tests look for the first entry printed after a bracketed code, as "[1011vm] program error:
// " followed by a newline.
const char* const testMessages[] = {"program error:  ", "could not open:  ", "", "", "out of memory:  "};
}

// These are weak definitions, so a driver linked into the test binary supplies strong ones and the
// linker takes those instead.
__attribute__((weak)) PassInfo thePass = {PassKind::M, "vm", testMessages, 5, 4, 0, "VORNM", nullptr, nullptr, nullptr};
__attribute__((weak)) int passMain(int, char**) { return 0; }
__attribute__((weak)) void passReset() {}

Cube cubeOf(const std::string& inputs, const std::string& outputs) {
    Cube c = cubeNew();
    for (size_t k = 0; k < inputs.size(); ++k) {
        // Input k owns part 2k for value 0 and part 2k+1 for value 1, and '-' sets both. Any other
        // character sets neither, so "1-" sets parts 1, 2 and 3.
        if (inputs[k] == '0' || inputs[k] == '-') setInsert(c, int(2 * k));
        if (inputs[k] == '1' || inputs[k] == '-') setInsert(c, int(2 * k + 1));
    }
    const int out = cubeOutputVar();
    // Output characters go from the output variable's first part onward. They are skipped when the
    // cube structure has no output variable.
    for (size_t i = 0; i < outputs.size() && out >= 0; ++i)
        if (outputs[i] == '1') setInsert(c, cubeInfo.firstPart[out] + int(i));
    return c;
}

std::string cubeText(CubeC c) {
    std::string s;
    for (int k = 0; k < cubeInfo.numBinary; ++k) {
        bool zero = setHasPart(c, 2 * k), one = setHasPart(c, 2 * k + 1);
        s += zero && one ? '-' : zero ? '0' : one ? '1' : '?';
    }
    const int out = cubeOutputVar();
    if (out >= 0) {
        s += ' ';
        // Every output part is written, so a cube built from a shorter output string prints with
        // trailing zeros.
        for (int i = cubeInfo.firstPart[out]; i <= cubeInfo.lastPart[out]; ++i) s += setHasPart(c, i) ? '1' : '0';
    }
    return s;
}

Cover* coverOf(std::initializer_list<std::pair<std::string, std::string>> cubes) {
    return coverOf(std::vector<std::pair<std::string, std::string>>(cubes));
}

Cover* coverOf(const std::vector<std::pair<std::string, std::string>>& cubes) {
    Cover* A = coverNew(int(cubes.size()), cubeInfo.size);
    for (auto& [in, out] : cubes) A = coverAddCube(A, cubeOf(in, out));
    return A;
}

std::string coverText(const Cover* A) {
    std::string s;
    for (int i = 0; i < A->count; ++i) s += cubeText(coverCube(A, i)) + "\n";
    return s;
}
