// The engine's per-signal arrays and the three column sets of the product
// terms, with the column services through which the macrocell model and the
// vector step write a column.
#pragma once

#include <cstdint>
#include <vector>

// Simulation values.
constexpr int8_t vNone = 0;   // not evaluated
constexpr int8_t vL = 2;
constexpr int8_t vH = 3;
constexpr int8_t vX = 6;
constexpr int8_t vZ = 7;

// L <-> H; X and Z stay; anything else becomes 0.
int8_t valComplement(int8_t v);
// Operand index of the 3 x 3 tables: L 0; H, Z and 4 1; X 2; 0, 1, 5 0.
int valIndex(int8_t v);

// Test tokens of a vector that the model reads.
constexpr uint16_t tokDrive0 = 47;
constexpr uint16_t tokDrive1 = 48;

// A test value of the current vector at a pin, as the ORDER list gave it.
struct PinTest {
    uint16_t pin = 0;
    uint16_t test = 0;      // token code
    uint8_t polMatch = 1;   // 0: the ORDER list writes the signal inverted
};

struct EngSignals {
    int count = 0;   // signals (symbols of the absolute file)
    int width = 0;   // words per column set
    std::vector<int8_t> cur, prev, reg, regPrev, regOld, drive, inDrive, inReg, out, bufVal;
    std::vector<int8_t> unstable, isClock, clockLast, zMark;
    std::vector<int> bypassOf;
    std::vector<int16_t> fbColumn;
    // Column c is bit c & 15 of word c >> 4.
    std::vector<uint16_t> colX, colValid, colOne, fbCols;
    std::vector<PinTest> pinTests;   // the test values filled in the current vector
};
extern EngSignals engSig;

void engSignalsReset();
// Every array for count signals, zero-filled, and column sets of width words
// (at least enough for count columns); drive starts X and clockLast L.
void engAllocSignals(int count, int width);
bool engHasSignal(int s);   // s names a signal (0 to count - 1)

// L, H or X into a column; any other value is internal error 1028 (fatal).
// A column outside the sets is left alone.
void engSetColumn(int value, int column);
void engSetColumnX(int column);
void engSetColumnFromInReg(int signal, int column);
// X when unknown or not valid, else its level (inverted when polarity is 0).
int engColumnValue(int column, int polarity);
void engAddColumn(std::vector<uint16_t>& set, int column);
bool engHasColumn(const std::vector<uint16_t>& set, int column);
