// The engine's per-signal state and the column sets. A column reads X when
// its colX bit is set or its colValid bit clear, else H or L by colOne.
#include "signals.h"

#include <algorithm>

#include "errors.h"

EngSignals engSig;

void engSignalsReset() { engSig = EngSignals{}; }

// Zero-fills every array for count signals, then widens the column sets to at least one word past
// count >> 4, e.g. 40 signals give 40 >> 4 = 2, so 3 words and 48 columns.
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
    // drive and clockLast are also zeroed by the loop above, so they are set to X and L only here,
    // after it.
    engSig.drive.assign(count, vX);
    engSig.clockLast.assign(count, vL);
}

namespace {

bool inSets(int column) { return column >= 0 && (column >> 4) < engSig.width; }

// Sets the bit; true when it was clear.
bool addBit(std::vector<uint16_t>& set, int column) {
    const uint16_t bit = uint16_t(1u << (column & 15));
    uint16_t& word = set[size_t(column >> 4)];
    if (word & bit) return false;
    word = uint16_t(word | bit);
    return true;
}

}  // namespace

void engClearColumns() {
    for (size_t k = 0; k < size_t(engSig.width); ++k) {
        // A column with any bit in the three sets is not in the cleared state, so its readers are
        // told, as column k * 16 + b, before the words are zeroed.
        const uint16_t any = engSig.colX[k] | engSig.colValid[k] | engSig.colOne[k];
        for (int b = 0; b < 16; ++b)
            if ((any >> b) & 1) engColumnChanged(int(k * 16) + b);
    }
    for (auto* set : {&engSig.colX, &engSig.colValid, &engSig.colOne}) std::fill(set->begin(), set->end(), 0);
}

void engAddColumn(std::vector<uint16_t>& set, int column) {
    // Bounds come from this set's own size rather than width, and readers are told only when the
    // bit was newly set.
    if (column >= 0 && size_t(column >> 4) < set.size() && addBit(set, column)) engColumnChanged(column);
}

void engBadColumnValue() { errFatal(1028, ""); }

void engSetColumnFromInReg(int signal, int column) {
    // A number that names no signal writes X.
    engSetColumn(engHasSignal(signal) ? engSig.inReg[signal] : vX, column);
}

int engColumnValue(int column, int polarity) {
    // Also X for a column past the sets.
    if (!inSets(column) || engHasColumn(engSig.colX, column) || !engHasColumn(engSig.colValid, column)) return vX;
    const bool high = engHasColumn(engSig.colOne, column);
    // Polarity 0 inverts, so a column at H reads L.
    return (high == (polarity != 0)) ? vH : vL;
}
