// Random covers for the operator tests and their functions taken minterm by
// minterm by the evaluator of truth.h, from cubes printed by the test's own
// printer. A cube with an empty variable covers nothing.
#pragma once

#include <random>
#include <string>

#include "mintest.h"
#include "loop/plafile.h"
#include "truth.h"

// One random cube: each input '-' with the given share, else '0' or '1';
// each output on with probability 1/2, at least one on.
inline Cube randomCube(std::mt19937& random, int inputs, int outputs, double dashShare) {
    std::uniform_real_distribution<double> u(0, 1);
    std::string in, out;
    for (int k = 0; k < inputs; ++k) in += u(random) < dashShare ? '-' : random() % 2 ? '1' : '0';
    for (int k = 0; k < outputs; ++k) out += random() % 2 ? '1' : '0';
    if (outputs > 0 && out.find('1') == std::string::npos) out[random() % size_t(outputs)] = '1';
    return cubeOf(in, out);
}

inline Cover* randomCover(std::mt19937& random, int inputs, int outputs, int cubes, double dashShare) {
    Cover* A = coverNew(cubes > 0 ? cubes : 1, cubeInfo.size);
    for (int c = 0; c < cubes; ++c) A = coverAddCube(A, randomCube(random, inputs, outputs, dashShare));
    return A;
}

inline bool cubeHasEmptyVar(CubeC c) {
    for (int v = 0; v < cubeInfo.numVars; ++v)
        if (varIsEmpty(c, v)) return true;
    return false;
}

// The function of the cubes of A (of cube structure `inputs` binary inputs,
// `outputs` output parts), added to t.
inline void addCover(TruthTable& t, const Cover* A) {
    for (int i = 0; A && i < A->count; ++i)
        if (!cubeHasEmptyVar(coverCube(A, i))) t.addRow(cubeText(coverCube(A, i)), "1");
}
inline TruthTable coverTable(const Cover* A, const Cover* B = nullptr) {
    TruthTable t(cubeInfo.numBinary, cubeInfo.numVars - cubeInfo.numBinary > 0
                                         ? cubeInfo.partSize[cubeInfo.numVars - 1] : 0);
    addCover(t, A);
    addCover(t, B);
    return t;
}
// Every point of a lies in b.
inline bool tableImplies(const TruthTable& a, const TruthTable& b) {
    for (size_t i = 0; i < a.bits.size(); ++i)
        if (a.bits[i] & ~b.bits[i]) return false;
    return true;
}
inline bool tableFull(const TruthTable& t) {
    for (uint32_t m = 0; m < (1u << t.inputs); ++m)
        for (int j = 0; j < t.outputs; ++j)
            if (!t.on(m, j)) return false;
    return true;
}

// A random PLA text of type fd: inputs '0', '1' or (half of them) '-'; every
// dcEvery-th row has '-' outputs (D), the others '1' outputs (F); each row
// has at least one output on.
inline std::string randomPla(std::mt19937& random, int inputs, int outputs, int rows, int dcEvery = 5) {
    std::string s = ".i " + std::to_string(inputs) + "\n.o " + std::to_string(outputs) + "\n";
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < inputs; ++k) s += "01--"[random() % 4];
        s += ' ';
        const char on = r % dcEvery == dcEvery - 1 ? '-' : '1';
        std::string out;
        for (int j = 0; j < outputs; ++j) out += random() % 2 ? on : '0';
        if (out.find(on) == std::string::npos) out[0] = on;
        s += out + "\n";
    }
    return s + ".e\n";
}

// The PLA of a text, finished (the open cover derived); a failure fails the test.
inline Pla* readPla(const std::string& text) {
    std::string error;
    Pla* pla = plaReadText(text, true, &error);
    EXPECT_NE(pla, nullptr) << error;
    return pla;
}
