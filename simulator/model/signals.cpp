// The engine's per-signal state and the column sets. A column reads X when
// its colX bit is set or its colValid bit clear, else H or L by colOne.
#include "signals.h"

#include "errors.h"

EngSignals engSig;

int8_t valComplement(int8_t v) {
    switch (v) {
    case vL: return vH;
    case vH: return vL;
    case vX: return vX;
    case vZ: return vZ;
    default: return vNone;
    }
}

int valIndex(int8_t v) {
    switch (v) {
    case vH: case vZ: case 4: return 1;
    case vX: return 2;
    default: return 0;
    }
}

void engSignalsReset() { engSig = EngSignals{}; }

void engAllocSignals(int count, int width) {
    engSig = EngSignals{};
    if (count < 0) count = 0;
    const int need = (count >> 4) + 1;
    if (width < need) width = need;
    engSig.count = count;
    engSig.width = width;
    for (auto* a : {&engSig.cur, &engSig.prev, &engSig.reg, &engSig.regPrev, &engSig.regOld, &engSig.drive,
                    &engSig.inDrive, &engSig.inReg, &engSig.out, &engSig.bufVal, &engSig.unstable,
                    &engSig.isClock, &engSig.clockLast, &engSig.zMark})
        a->assign(count, 0);
    engSig.bypassOf.assign(count, 0);
    engSig.fbColumn.assign(count, 0);
    for (auto* c : {&engSig.colX, &engSig.colValid, &engSig.colOne, &engSig.fbCols}) c->assign(width, 0);
    engSig.drive.assign(count, vX);
    engSig.clockLast.assign(count, vL);
}

bool engHasSignal(int s) { return s >= 0 && s < engSig.count; }

namespace {

bool inSets(int column) { return column >= 0 && (column >> 4) < engSig.width; }

void setBit(std::vector<uint16_t>& set, int column, bool on) {
    const uint16_t bit = uint16_t(1u << (column & 15));
    if (on)
        set[column >> 4] |= bit;
    else
        set[column >> 4] &= uint16_t(~bit);
}

}  // namespace

void engAddColumn(std::vector<uint16_t>& set, int column) {
    if (column >= 0 && size_t(column >> 4) < set.size()) setBit(set, column, true);
}

bool engHasColumn(const std::vector<uint16_t>& set, int column) {
    return column >= 0 && size_t(column >> 4) < set.size() && ((set[column >> 4] >> (column & 15)) & 1);
}

void engSetColumn(int value, int column) {
    if (value != vL && value != vH && value != vX) errFatal(1028, "");
    if (!inSets(column)) return;
    setBit(engSig.colX, column, value == vX);
    setBit(engSig.colValid, column, true);
    setBit(engSig.colOne, column, value == vH);
}

void engSetColumnX(int column) { engSetColumn(vX, column); }

void engSetColumnFromInReg(int signal, int column) {
    engSetColumn(engHasSignal(signal) ? engSig.inReg[signal] : vX, column);
}

int engColumnValue(int column, int polarity) {
    if (!inSets(column) || engHasColumn(engSig.colX, column) || !engHasColumn(engSig.colValid, column)) return vX;
    const bool high = engHasColumn(engSig.colOne, column);
    return (high == (polarity != 0)) ? vH : vL;
}
