// The engine's per-signal arrays and the three column sets of the product
// terms, with the column services through which the macrocell model and the
// vector step write a column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Simulation values.
constexpr int8_t vNone = 0;   // not evaluated
constexpr int8_t vL = 2;
constexpr int8_t vH = 3;
constexpr int8_t vX = 6;
constexpr int8_t vZ = 7;

// L <-> H; X and Z stay; anything else becomes 0.
inline int8_t valComplement(int8_t v) {
    switch (v) {
    case vL: return vH;
    case vH: return vL;
    case vX: return vX;
    case vZ: return vZ;
    default: return vNone;
    }
}
// Operand index of the 3 x 3 tables: L 0; H, Z and 4 1; X 2; 0, 1, 5 0.
inline int valIndex(int8_t v) {
    switch (v) {
    case vH: case vZ: case 4: return 1;
    case vX: return 2;
    default: return 0;
    }
}

// Test tokens of a vector that the model reads.
constexpr uint16_t tokDrive0 = 47;
constexpr uint16_t tokDrive1 = 48;

// A test value of the current vector at a pin, as the ORDER list gave it.
struct PinTest {
    uint16_t pin = 0;
    uint16_t test = 0;      // token code
    uint8_t polMatch = 1;   // 0: the ORDER list writes the signal inverted
};

// The cells whose product terms read each column, registered by the settling
// once per load. A change of a column's state in the sets is noted in every
// cell that reads it, so a cell whose columns all stayed as they were is
// passed over without a look at them.
struct ColumnReaders {
    std::vector<uint32_t> first;     // per column: its first entry in cells; one more at the end
    std::vector<uint32_t> cells;     // the reader cells of each column
    size_t words = 0;                // column words per cell in changed
    std::vector<uint16_t> changed;   // per cell, a word per column word: the columns changed since it looked
    std::vector<uint8_t> touched;    // per cell: some column it reads changed since it looked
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
    ColumnReaders readers;
    std::vector<PinTest> pinTests;   // the test values filled in the current vector
};
extern EngSignals engSig;

void engSignalsReset();
// Every array for count signals, zero-filled, and column sets of width words
// (at least enough for count columns); drive starts X and clockLast L.
void engAllocSignals(int count, int width);
inline bool engHasSignal(int s) { return s >= 0 && s < engSig.count; }   // s names a signal (0 to count - 1)

// Notes a change of the column's state in each cell that reads it.
inline void engColumnChanged(int column) {
    ColumnReaders& r = engSig.readers;
    if (column < 0 || size_t(column) + 1 >= r.first.size()) return;
    const uint16_t bit = uint16_t(1u << (column & 15));
    const size_t word = size_t(column >> 4);
    for (uint32_t e = r.first[size_t(column)]; e < r.first[size_t(column) + 1]; ++e) {
        const uint32_t cell = r.cells[e];
        r.changed[cell * r.words + word] |= bit;
        r.touched[cell] = 1;
    }
}
// colX, colValid and colOne all clear.
void engClearColumns();

[[noreturn]] void engBadColumnValue();   // internal error 1028

// L, H or X into a column; any other value is internal error 1028 (fatal).
// A column outside the sets is left alone.
inline void engSetColumn(int value, int column) {
    if (value != vL && value != vH && value != vX) engBadColumnValue();
    if (column < 0 || (column >> 4) >= engSig.width) return;
    const size_t k = size_t(column >> 4);
    const uint16_t bit = uint16_t(1u << (column & 15));
    const uint16_t x = value == vX ? bit : 0, one = value == vH ? bit : 0;
    uint16_t& wx = engSig.colX[k];
    uint16_t& wv = engSig.colValid[k];
    uint16_t& wo = engSig.colOne[k];
    if ((wx & bit) == x && (wv & bit) && (wo & bit) == one) return;
    wx = uint16_t((wx & ~bit) | x);
    wv = uint16_t(wv | bit);
    wo = uint16_t((wo & ~bit) | one);
    engColumnChanged(column);
}
inline void engSetColumnX(int column) { engSetColumn(vX, column); }
void engSetColumnFromInReg(int signal, int column);
// X when unknown or not valid, else its level (inverted when polarity is 0).
int engColumnValue(int column, int polarity);
void engAddColumn(std::vector<uint16_t>& set, int column);   // a change of the column
inline bool engHasColumn(const std::vector<uint16_t>& set, int column) {
    return column >= 0 && size_t(column >> 4) < set.size() && ((set[size_t(column >> 4)] >> (column & 15)) & 1);
}
