// The family routing tables as delivered and the steps that use them: the
// ep312/ep324 term lending and group selection, the v2500b steering fuses,
// the lcc renumbering, the connection bits and the PROM decode.
#include "routing.h"

#include <algorithm>
#include <string>

#include "errors.h"
#include "program.h"
#include "road/fusemap.h"

namespace {

// The tables as delivered; every section starts from a copy.
const RouteEntry ep312Table[] = {
    {11, 26, 14, 18, 8, 0, {0, 0, 272, 0}, {0, 4, 4, 0}, {13604, 13601, 13603, 13602}},
    {14, 27, 15, 11, 8, 0, {0, 1088, 1360, 0}, {0, 4, 4, 0}, {13612, 13609, 13611, 13610}},
    {15, 28, 16, 14, 8, 0, {0, 2176, 2448, 0}, {0, 4, 4, 0}, {13620, 13617, 13619, 13618}},
    {16, 29, 17, 15, 8, 0, {0, 3264, 3536, 0}, {0, 4, 4, 0}, {13628, 13625, 13627, 13626}},
    {17, 30, 18, 16, 8, 0, {0, 4352, 4624, 0}, {0, 4, 4, 0}, {13636, 13633, 13635, 13634}},
    {18, 31, 11, 17, 8, 0, {0, 5440, 5712, 0}, {0, 4, 4, 0}, {13644, 13641, 13643, 13642}},
    {20, 33, 19, 23, 8, 0, {0, 6528, 6800, 0}, {0, 4, 4, 0}, {13652, 13649, 13651, 13650}},
    {19, 32, 22, 20, 8, 0, {0, 7616, 7888, 0}, {0, 4, 4, 0}, {13660, 13657, 13659, 13658}},
    {22, 35, 21, 19, 8, 0, {0, 8704, 8976, 0}, {0, 4, 4, 0}, {13668, 13665, 13667, 13666}},
    {21, 34, 2, 22, 8, 0, {0, 9792, 10064, 0}, {0, 4, 4, 0}, {13676, 13673, 13675, 13674}},
    {2, 25, 23, 21, 8, 0, {0, 10880, 11152, 0}, {0, 4, 4, 0}, {13684, 13681, 13683, 13682}},
    {23, 36, 20, 2, 8, 0, {0, 11968, 12240, 0}, {0, 4, 4, 0}, {13692, 13689, 13691, 13690}},
};
// The ep324 rows, copied by rtSelect into the section's table when the family routes as ep324;
// rtFindEntry finds a row by its pin first and only then by its alias.
const RouteEntry ep324Table[] = {
    {4, 41, 11, 5, 8, 0, {0, 0, 480, 0}, {0, 4, 4, 0}, {47284, 47281, 47283, 47282}},
    {5, 42, 4, 6, 8, 0, {0, 1920, 2400, 0}, {0, 4, 4, 0}, {47292, 47289, 47291, 47290}},
    {6, 43, 5, 7, 8, 0, {0, 3840, 4320, 0}, {0, 4, 4, 0}, {47300, 47297, 47299, 47298}},
    {7, 44, 6, 9, 8, 0, {0, 5760, 6240, 0}, {0, 4, 4, 0}, {47308, 47305, 47307, 47306}},
    {9, 45, 7, 10, 8, 0, {0, 7680, 8160, 0}, {0, 4, 4, 0}, {47316, 47313, 47315, 47314}},
    {10, 46, 9, 17, 8, 0, {0, 9600, 10080, 0}, {0, 4, 4, 0}, {47324, 47321, 47323, 47322}},
    {11, 47, 12, 4, 8, 0, {0, 11520, 12000, 0}, {0, 4, 4, 0}, {47332, 47329, 47331, 47330}},
    {12, 48, 14, 11, 8, 0, {0, 13440, 13920, 0}, {0, 4, 4, 0}, {47340, 47337, 47339, 47338}},
    {14, 49, 15, 12, 8, 0, {0, 15360, 15840, 0}, {0, 4, 4, 0}, {47348, 47345, 47347, 47346}},
    {15, 50, 16, 14, 8, 0, {0, 17280, 17760, 0}, {0, 4, 4, 0}, {47356, 47353, 47355, 47354}},
    {16, 51, 17, 15, 8, 0, {0, 19200, 19680, 0}, {0, 4, 4, 0}, {47364, 47361, 47363, 47362}},
    {17, 52, 10, 16, 8, 0, {0, 21120, 21600, 0}, {0, 4, 4, 0}, {47372, 47369, 47371, 47370}},
    {24, 53, 31, 25, 8, 0, {0, 23040, 23520, 0}, {0, 4, 4, 0}, {47380, 47377, 47379, 47378}},
    {25, 54, 24, 26, 8, 0, {0, 24960, 25440, 0}, {0, 4, 4, 0}, {47388, 47385, 47387, 47386}},
    {26, 55, 25, 27, 8, 0, {0, 26880, 27360, 0}, {0, 4, 4, 0}, {47396, 47393, 47395, 47394}},
    {27, 56, 26, 29, 8, 0, {0, 28800, 29280, 0}, {0, 4, 4, 0}, {47404, 47401, 47403, 47402}},
    {29, 57, 27, 30, 8, 0, {0, 30720, 31200, 0}, {0, 4, 4, 0}, {47412, 47409, 47411, 47410}},
    {30, 58, 29, 37, 8, 0, {0, 32640, 33120, 0}, {0, 4, 4, 0}, {47420, 47417, 47419, 47418}},
    {31, 59, 32, 24, 8, 0, {0, 34560, 35040, 0}, {0, 4, 4, 0}, {47428, 47425, 47427, 47426}},
    {32, 60, 34, 31, 8, 0, {0, 36480, 36960, 0}, {0, 4, 4, 0}, {47436, 47433, 47435, 47434}},
    {34, 61, 35, 32, 8, 0, {0, 38400, 38880, 0}, {0, 4, 4, 0}, {47444, 47441, 47443, 47442}},
    {35, 62, 36, 34, 8, 0, {0, 40320, 40800, 0}, {0, 4, 4, 0}, {47452, 47449, 47451, 47450}},
    {36, 63, 37, 35, 8, 0, {0, 42240, 42720, 0}, {0, 4, 4, 0}, {47460, 47457, 47459, 47458}},
    {37, 64, 30, 36, 8, 0, {0, 44160, 44640, 0}, {0, 4, 4, 0}, {47468, 47465, 47467, 47466}},
};
// The v2500b rows: besides the group walk, rtV2500b blows fuses whose numbers it takes straight
// from a row's row and sel entries, and it reuses nbB as a mark.
const RouteEntry v2500bTable[] = {
    {4, 41, 65, 0, 8, 0, {71644, 71645, 71646, 71647}, {0, 4, 4, 0}, {71741, 71742, 71743, 71744}},
    {5, 42, 66, 0, 8, 0, {71640, 71641, 71642, 71643}, {0, 4, 4, 0}, {71737, 71738, 71739, 71740}},
    {6, 43, 67, 0, 8, 0, {71636, 71637, 71638, 71639}, {0, 4, 4, 0}, {71733, 71734, 71735, 71736}},
    {7, 44, 68, 0, 8, 0, {71632, 71633, 71634, 71635}, {0, 4, 4, 0}, {71729, 71730, 71731, 71732}},
    {8, 45, 69, 0, 8, 0, {71628, 71629, 71630, 71631}, {0, 4, 4, 0}, {71725, 71726, 71727, 71728}},
    {9, 46, 70, 0, 8, 0, {71624, 71625, 71626, 71627}, {0, 4, 4, 0}, {71721, 71722, 71723, 71724}},
    {11, 47, 71, 0, 8, 0, {71576, 71577, 71578, 71579}, {0, 4, 4, 0}, {71673, 71674, 71675, 71676}},
    {12, 48, 72, 0, 8, 0, {71580, 71581, 71582, 71583}, {0, 4, 4, 0}, {71677, 71678, 71679, 71680}},
    {13, 49, 73, 0, 8, 0, {71584, 71585, 71586, 71587}, {0, 4, 4, 0}, {71681, 71682, 71683, 71684}},
    {14, 50, 74, 0, 8, 0, {71588, 71589, 71590, 71591}, {0, 4, 4, 0}, {71685, 71686, 71687, 71688}},
    {15, 51, 75, 0, 8, 0, {71592, 71593, 71594, 71595}, {0, 4, 4, 0}, {71689, 71690, 71691, 71692}},
    {16, 52, 76, 0, 8, 0, {71596, 71597, 71598, 71599}, {0, 4, 4, 0}, {71693, 71694, 71695, 71696}},
    {24, 53, 77, 0, 8, 0, {71572, 71573, 71574, 71575}, {0, 4, 4, 0}, {71669, 71670, 71671, 71672}},
    {25, 54, 78, 0, 8, 0, {71568, 71569, 71570, 71571}, {0, 4, 4, 0}, {71665, 71666, 71667, 71668}},
    {26, 55, 79, 0, 8, 0, {71564, 71565, 71566, 71567}, {0, 4, 4, 0}, {71661, 71662, 71663, 71664}},
    {27, 56, 80, 0, 8, 0, {71560, 71561, 71562, 71563}, {0, 4, 4, 0}, {71657, 71658, 71659, 71660}},
    {28, 57, 81, 0, 8, 0, {71556, 71557, 71558, 71559}, {0, 4, 4, 0}, {71653, 71654, 71655, 71656}},
    {29, 58, 82, 0, 8, 0, {71552, 71553, 71554, 71555}, {0, 4, 4, 0}, {71649, 71650, 71651, 71652}},
    {31, 59, 83, 0, 8, 0, {71600, 71601, 71602, 71603}, {0, 4, 4, 0}, {71697, 71698, 71699, 71700}},
    {32, 60, 84, 0, 1, 0, {71604, 71605, 71606, 71607}, {0, 4, 4, 0}, {71701, 71702, 71703, 71704}},
    {33, 61, 85, 0, 8, 0, {71608, 71609, 71610, 71611}, {0, 4, 4, 0}, {71705, 71706, 71707, 71708}},
    {34, 62, 86, 0, 8, 0, {71612, 71613, 71614, 71615}, {0, 4, 4, 0}, {71709, 71710, 71711, 71712}},
    {35, 63, 87, 0, 8, 0, {71616, 71617, 71618, 71619}, {0, 4, 4, 0}, {71713, 71714, 71715, 71716}},
    {36, 64, 88, 0, 8, 0, {71620, 71621, 71622, 71623}, {0, 4, 4, 0}, {71717, 71718, 71719, 71720}},
};
// Replacement pin, alias and neighbours for the ep312 rows when the family is lcc: the i-th line
// goes to the i-th row, and the row, count and select entries of the row stay as they are.
const LccPins ep312Lcc[] = {
    {13, 30, 17, 22},
    {17, 31, 18, 13},
    {18, 32, 20, 17},
    {20, 33, 21, 18},
    {21, 34, 22, 20},
    {22, 35, 13, 21},
    {24, 36, 23, 27},
    {23, 37, 26, 24},
    {26, 38, 25, 23},
    {25, 39, 3, 26},
    {3, 29, 27, 25},
    {27, 40, 24, 3},
};
// The lcc renumbering of the ep324 rows, one line per row in the same order.
const LccPins ep324Lcc[] = {
    {5, 45, 13, 6},
    {6, 46, 5, 7},
    {7, 47, 6, 8},
    {8, 48, 7, 10},
    {10, 49, 8, 11},
    {11, 50, 10, 19},
    {13, 51, 14, 5},
    {14, 52, 16, 13},
    {16, 53, 17, 14},
    {17, 54, 18, 16},
    {18, 55, 19, 17},
    {19, 56, 11, 18},
    {27, 57, 35, 28},
    {28, 58, 27, 29},
    {29, 59, 28, 30},
    {30, 60, 29, 32},
    {32, 61, 30, 33},
    {33, 62, 32, 41},
    {35, 63, 36, 27},
    {36, 64, 38, 35},
    {38, 65, 39, 36},
    {39, 66, 40, 38},
    {40, 67, 41, 39},
    {41, 68, 33, 40},
};
// The lcc renumbering of the v2500b rows, one line per row in the same order.
const LccPins v2500bLcc[] = {
    {5, 45, 69, 0},
    {6, 46, 70, 0},
    {7, 47, 71, 0},
    {8, 48, 72, 0},
    {9, 49, 73, 0},
    {10, 50, 74, 0},
    {13, 51, 75, 0},
    {14, 52, 76, 0},
    {15, 53, 77, 0},
    {16, 54, 78, 0},
    {17, 55, 79, 0},
    {18, 56, 80, 0},
    {27, 57, 81, 0},
    {28, 58, 82, 0},
    {29, 59, 83, 0},
    {30, 60, 84, 0},
    {31, 61, 85, 0},
    {32, 62, 86, 0},
    {35, 63, 87, 0},
    {36, 64, 88, 0},
    {37, 65, 89, 0},
    {38, 66, 90, 0},
    {39, 67, 91, 0},
    {40, 68, 92, 0},
};

// Routing state for one section at a time, reset by rtSelect and rtReset.
struct RoutingState {
    // Lending, request counts, group countdown and the v2500b marks all edit this copy, so the
    // delivered arrays are read only.
    std::vector<RouteEntry> table;  // the current section's copy
    // Points into table, so it stays usable only until the table is reloaded; set by rtGroupStart,
    // cleared by rtGroupEnd.
    RouteEntry* group = nullptr;    // the routed output being programmed
    // Index 0 to 3 of the group whose row receives terms, or -1 when no group has terms left.
    int current = -1;               // its current group
};
RoutingState rt;

const CellRecord* cellAt(const DeviceRecord& d, int index) { return fuseCellAt(d, index); }
// Index 0 gives null here as well as negative or too-large indices.
const InputRecord* inputAt(const DeviceRecord& d, int index) {
    return index > 0 && size_t(index) < d.inputs.size() ? &d.inputs[size_t(index)] : nullptr;
}


// An OR-term entry with an output to program: a symbol bound to a
// product-term cell, and terms.
const SymbolEntry* programmed(const SectionContext& sec, const OrTermEntry& e) {
    // Null for a symbol outside the section's table or an entry with no terms.
    if (e.symbol < 0 || e.symbol >= sec.symbolCount() || e.count < 1) return nullptr;
    const SymbolEntry& s = sec.entries[size_t(e.symbol)];
    // An entry whose symbol has no product-term cell is not programmed through the routing.
    return s.lptcell >= 0 ? &s : nullptr;
}

template <size_t N>
void load(const RouteEntry (&table)[N]) {
    // Replaces the whole table, so counts consumed by an earlier section never carry over.
    rt.table.assign(table, table + N);
}

}  // namespace

void rtReset() { rt = RoutingState{}; }
const std::vector<RouteEntry>& rtTable() { return rt.table; }

void rtSetFuse(uint32_t fuse, unsigned value) {
    // An out-of-range fuse is reported as 1005 and nothing is written; callers go on as if it had
    // been set.
    if (fuse >= fuseCount()) {
        errReport(1005, "blowing fuse");
        return;
    }
    fuseSet(fuse, value);
}

// Stops at the shorter of the pin list and the table; extra lines on either side are ignored.
void rtRenumberLcc(const LccPins* pins, size_t count) {
    for (size_t i = 0; i < count && i < rt.table.size(); ++i) {
        RouteEntry& e = rt.table[i];
        e.pin = pins[i].pin;
        e.alias = pins[i].alias;
        e.nbA = pins[i].nbA;
        e.nbB = pins[i].nbB;
    }
}

void rtSelect(const DeviceFamily& family) {
    // Reset before loading, so a family with route none leaves an empty table: every lookup then
    // gives null and rtGroupStart returns false.
    rt = RoutingState{};
    switch (family.route) {
    case RouteTable::ep312:
        load(ep312Table);
        if (family.lcc) rtRenumberLcc(ep312Lcc, std::size(ep312Lcc));
        break;
    case RouteTable::ep324:
        load(ep324Table);
        if (family.lcc) rtRenumberLcc(ep324Lcc, std::size(ep324Lcc));
        break;
    case RouteTable::v2500b:
        load(v2500bTable);
        if (family.lcc) rtRenumberLcc(v2500bLcc, std::size(v2500bLcc));
        break;
    case RouteTable::none: break;
    }
}

// Two passes: a pin match anywhere wins over an alias match in an earlier row.
RouteEntry* rtFindEntry(int number) {
    for (RouteEntry& e : rt.table)
        if (e.pin == number) return &e;
    for (RouteEntry& e : rt.table)
        if (e.alias == number) return &e;
    return nullptr;
}

// The neighbour lends 4 terms only while those it keeps still cover its own
// request, and only a group it has not lent already.
void rtLend(RouteEntry& entry, int neighbour) {
    RouteEntry* n = rtFindEntry(neighbour);
    // Lending needs the neighbour to keep at least its request after giving four; e.g. avail 8 and
    // req 4 lends, req 5 does not.
    if (!n || n == &entry || n->avail < n->req + 4) return;
    // The side is chosen by equality with nbA alone, so a neighbour named as both nbA and nbB
    // always lends from side A.
    const bool sideA = neighbour == entry.nbA;
    // Side A lends only a non-empty group 2; side B only a group 1 with at least 4 terms.
    if (sideA ? n->count[2] == 0 : n->count[1] < 4) return;
    n->avail = uint16_t(n->avail - 4);
    entry.avail = uint16_t(entry.avail + 4);
    // Side A hands over its whole group 2 as the borrower's group 3 and empties it; side B copies
    // its group 1 into the borrower's group 0 but subtracts only 4 from its own.
    if (sideA) {
        entry.row[3] = n->row[2];
        entry.count[3] = n->count[2];
        n->count[2] = 0;
    } else {
        entry.row[0] = n->row[1];
        entry.count[0] = n->count[1];
        n->count[1] -= 4;
    }
}

// Rows are served in table order, so an earlier row can take a neighbour's spare terms before a
// later row asks; each row borrows at most twice, adding at most 8.
void rtShareTerms() {
    for (RouteEntry& e : rt.table) {
        // The second neighbour is asked only if the first loan left the request still uncovered.
        if (e.req > e.avail) rtLend(e, e.nbA);
        if (e.req > e.avail) rtLend(e, e.nbB);
    }
}

// Must run after rtSelect: requests come from the OR-term counts, then loans are made, then the
// product-term limits of cells and frames are overwritten with the capacity after loans.
void rtEp3xxSetup(SectionContext& sec, LibraryContext& lib) {
    DeviceRecord& d = lib.device;
    auto routed = [&](const OrTermEntry& e) -> RouteEntry* {
        const SymbolEntry* s = programmed(sec, e);
        const CellRecord* c = s ? cellAt(d, s->lcell) : nullptr;
        // Only outputs whose cell has a nonzero prim and whose cell pin has a row are routed.
        return c && c->prim != 0 ? rtFindEntry(c->pin) : nullptr;
    };
    for (const OrTermEntry& e : sec.orTable)
        if (RouteEntry* r = routed(e)) r->req = uint16_t(e.count);
    rtShareTerms();
    // The limit check that follows sees the capacity with the loans.
    for (const OrTermEntry& e : sec.orTable) {
        RouteEntry* r = routed(e);
        if (!r) continue;
        const int pt = sec.entries[size_t(e.symbol)].lptcell;
        // Product-term cell 0 is skipped as well as out-of-range ones.
        if (pt > 0 && size_t(pt) < d.cells.size()) d.cells[size_t(pt)].ptmax = r->avail;
    }
    for (int i = 2; i < sec.symbolCount(); ++i) {
        const SymbolEntry& s = sec.entries[size_t(i)];
        FrameRecord* f = sec.frameOf(i);
        // Only frames of symbol types 2, 5, 9 and 10 with a limit above 2 are narrowed, and only
        // when the symbol's pin has a row.
        if (!f || !(s.type == 2 || s.type == 5 || s.type == 9 || s.type == 10) || f->header.ptmax <= 2) continue;
        if (const RouteEntry* r = rtFindEntry(s.pin)) f->header.ptmax = r->avail;
    }
}

// Returns false when the pin has no row; otherwise true even if every group is empty, in which
// case current stays -1 and row is left unchanged.
bool rtGroupStart(int pin, uint32_t* row) {
    rt.group = rtFindEntry(pin);
    rt.current = -1;
    if (!rt.group) return false;
    RouteEntry& r = *rt.group;
    // Empty groups get their select fuse set to 1; e.g. counts {0, 4, 4, 0} set sel[0] and sel[3],
    // then group 1 becomes current, its row is returned and sel[1] is cleared.
    for (int g = 0; g < 4; ++g)
        if (r.count[g] == 0) rtSetFuse(r.sel[g], 1);
    for (int g = 0; g < 4; ++g) {
        if (r.count[g] == 0) continue;
        rt.current = g;
        *row = r.row[g];
        rtSetFuse(r.sel[g], 0);
        break;
    }
    return true;
}

// Called once per term written; the row's counts are used up as the countdown, so the table's
// counts for this row reach zero after a full walk.
void rtGroupTerm(uint32_t* row, bool termsRemain) {
    if (!rt.group || rt.current < 0) return;
    RouteEntry& r = *rt.group;
    uint32_t& left = r.count[rt.current];
    if (left > 0) --left;
    // With counts {0, 4, 4, 0}, the fourth call empties group 1 and moves the cursor to row[2].
    if (left > 0) return;
    int next = rt.current + 1;
    while (next < 4 && r.count[next] == 0) ++next;
    // No further group: later calls do nothing until rtGroupStart runs again.
    if (next >= 4) {
        rt.current = -1;
        return;
    }
    rt.current = next;
    *row = r.row[next];
    // The next group's select fuse is cleared only when more terms follow; otherwise it keeps
    // whatever value it had.
    if (termsRemain) rtSetFuse(r.sel[next], 0);
}

void rtGroupEnd() {
    rt.group = nullptr;
    rt.current = -1;
}

// Expects the v2500b table loaded; the loops run in order because the third loop's nbB marks
// decide the row[2] fuses blown by the last.
void rtV2500b(SectionContext& sec, LibraryContext& lib) {
    const DeviceRecord& d = lib.device;
    // True when some OR-term entry's symbol sits on the row's alias pin with extcode 0.
    auto partnerOf = [&](const RouteEntry& r) {
        for (const OrTermEntry& e : sec.orTable) {
            if (e.symbol < 0 || e.symbol >= sec.symbolCount()) continue;
            const SymbolEntry& s = sec.entries[size_t(e.symbol)];
            if (s.pin == r.alias && s.extcode == 0) return true;
        }
        return false;
    };
    // Outputs with extcode 1 or 27 are treated together in the second and third loops.
    auto registered = [](const SymbolEntry& s) { return s.extcode == 1 || s.extcode == 27; };
    struct Output {
        const SymbolEntry* s;
        const CellRecord* c;
        uint32_t count;
    };
    std::vector<Output> outs;
    for (const OrTermEntry& e : sec.orTable)
        if (const SymbolEntry* s = programmed(sec, e))
            if (const CellRecord* c = cellAt(d, s->lcell)) outs.push_back({s, c, e.count});
    // Outputs with extcode 0: with a partner, fewer than 5 terms end with sel[1] at 0 (the later
    // write wins) and 5 to 8 leave it at 1; 9 or more set row[1] whether or not there is a
    // partner.
    for (const Output& o : outs) {
        if (o.c->prim == 0 || o.s->extcode != 0) continue;
        for (RouteEntry& r : rt.table) {
            if (r.pin != o.c->pin) continue;
            const bool partner = partnerOf(r);
            if (o.count < 9 && partner) rtSetFuse(r.sel[1], 1);
            if (o.count < 5 && partner) rtSetFuse(r.sel[1], 0);
            if (o.count >= 9) rtSetFuse(r.row[1], 1);
        }
    }
    // Extcode 1 or 27 outputs with a partner get row[1] set and sel[1] cleared; 9 or more terms
    // set row[1] in any case.
    for (const Output& o : outs) {
        if (o.c->prim == 0 || !registered(*o.s)) continue;
        for (RouteEntry& r : rt.table) {
            if (r.pin != o.c->pin) continue;
            if (partnerOf(r)) {
                rtSetFuse(r.row[1], 1);
                rtSetFuse(r.sel[1], 0);
            }
            if (o.count >= 9) rtSetFuse(r.row[1], 1);
        }
    }
    // Here a zero cell pin is skipped rather than a zero prim, and matching rows are marked by
    // setting nbB to 1.
    for (const Output& o : outs) {
        if (o.c->pin == 0 || !registered(*o.s)) continue;
        for (RouteEntry& r : rt.table)
            if (r.pin == o.c->pin) r.nbB = 1;
    }
    // Rows whose nbB is still 0 get their row[2] fuse set; after lcc renumbering nbB holds the
    // value from the lcc table.
    for (const RouteEntry& r : rt.table)
        if (r.nbB == 0) rtSetFuse(r.row[2], 1);
}

// Returns -1 for a null symbol, for a symbol with neither an input nor a cell record, or when no
// connection yields a peer for the pin and type.
int libFindSymbolConnection(const DeviceRecord& d, const SymbolEntry* s, int pin, int type) {
    if (!s) return -1;
    const InputRecord* in = inputAt(d, s->lin);
    const CellRecord* cell = cellAt(d, s->lcell);
    if (!in && !cell) return -1;
    ConnectionProbe probe;
    // Both the characters '3' and '4' and the numbers 23 and 24 select the input's record;
    // otherwise the cell's record is used whenever there is one.
    const bool inputFirst = in && (in->ctype == '3' || in->ctype == '4' || in->ctype == 23 || in->ctype == 24);
    if (inputFirst || !cell) {
        probe.type = in->ctype;
        probe.pin = in->pin;
        probe.owner = in->idi;
    } else {
        probe.type = cell->type;
        probe.pin = cell->pin;
        probe.owner = cell->cid;
    }
    // Each connection matching the probe is tried in turn; the first one with a peer for the pin
    // and type wins.
    while (libFindConnection(d, probe) >= 0) {
        probe.lastPeer = -1;  // each match's group searched from its start
        const int peer = libFindConnectionPeer(d, type, pin, probe);
        if (peer >= 0) return peer;
    }
    return -1;
}

namespace {

// Cell types whose connection follows the first literal of the frame.
bool followsLiteral(int type) {
    // Mixes character codes such as '*' and '0' with no plain numbers; every other type takes its
    // connection from the cell itself.
    switch (type) {
    case '*': case '+': case ',': case ';': case '<': case '>': case '?': case 'C': case '0': return true;
    default: return false;
    }
}

// The connection type of a literal, by its input's itype.
int literalConnection(int itype, int cellType, bool complemented) {
    const bool star = cellType == '*' || cellType == 'C';
    switch (itype) {
    case 0: case 7: case 11: return 23;
    case 2: return 40;
    case 3: return 41;
    case 9: case 13: return 17;
    // For itype 14 only cell types '>', '?' and '+' give a connection; any other gives 0.
    case 14: return cellType == '>' ? 7 : cellType == '?' ? 5 : cellType == '+' ? 17 : 0;
    case 5: case 12: case 20: case 21: case 22:
        if (complemented) return star ? 39 : cellType == ',' ? 30 : 29;
        return star ? 15 : 29;
    default: return 0;
    }
}

}  // namespace

// Writes count fuses from first with the low bits of the connection's cbval, lowest bit first;
// e.g. cbval 5 and count 4 give 1, 0, 1, 0, and fuses beyond bit 31 get 0.
void rtConnectionBits(LibraryContext& lib, SectionContext& sec, uint32_t first, int owner, int count) {
    const DeviceRecord& d = lib.device;
    // An owner without a cell writes nothing, leaving the fuses as they were.
    if (owner < 0 || owner >= sec.symbolCount()) return;
    const SymbolEntry& o = sec.entries[size_t(owner)];
    const CellRecord* c = cellAt(d, o.lcell);
    if (!c) return;
    const int npins = d.general.npins;
    int t = 0, p = 0;
    if (!followsLiteral(c->type)) {
        // Of the cell types not led by a literal, only 2, 15 and 23 search with their own type and
        // the owner's pin; the rest search with type and pin 0.
        if (c->type == 2 || c->type == 15 || c->type == 23) {
            t = c->type;
            p = o.pin;
        }
    } else {
        const FrameRecord* f = sec.frameOf(owner);
        if (f && f->count() > 0) {
            // The literal is the first data bit of the frame's first term, searched only over
            // variables that exist in the section.
            const int vars = std::min<int>(f->header.nvar, sec.symbolCount());
            const FrameTerm& first = f->term(0);
            if (const int i = first.first(TermVector::dat, vars); i >= 0) {
                const SymbolEntry& v = sec.entries[size_t(i)];
                const InputRecord* in = inputAt(d, v.lin);
                // A clear pol bit means the literal is complemented.
                t = in ? literalConnection(in->itype, c->type, !first.test(TermVector::pol, unsigned(i))) : 0;
                p = v.pin;
            }
        }
        // Star cells fed from a pin beyond the device's pin count, and ';' and '<' cells, search
        // with type 0 but keep the literal's pin.
        if ((c->type == '*' || c->type == 'C') && p > npins) t = 0;
        if (c->type == ';' || c->type == '<') t = 0;
        // Only for f7024 families: a '*' owner beyond the pin count fed from pin 13 sets one of
        // two fixed fuses, the first when the owner pin is below 71.
        if (sec.family.f7024 && c->type == '*' && o.pin > npins && p == 13) rtSetFuse(o.pin < 71 ? 13776 : 13780, 1);
    }
    const FuseState& fs = fuseState();
    // An owner pin outside a pin map yields null, which makes that search fail.
    auto at = [&](const std::vector<const SymbolEntry*>& map) { return o.pin < map.size() ? map[o.pin] : nullptr; };
    // The output-pin map is searched first; the input-pin map only when it gives no record.
    int rec = libFindSymbolConnection(d, at(fs.outputPins), p, t);
    if (rec < 0) rec = libFindSymbolConnection(d, at(fs.inputPins), p, t);
    if (rec < 0) return;
    const uint32_t value = d.connections[size_t(rec)].cbval;
    for (int i = 0; i < count; ++i) rtSetFuse(first + uint32_t(i), i < 32 ? (value >> i) & 1 : 0);
}

// Reads the PROM text as 128 rows of 14 characters, 7 address-bit pairs per row, and sets the
// output fuse of every one of the 128 words a row selects; fuses are only ever set, never cleared.
void promDecode(uint32_t outputFuse) {
    constexpr int rows = 128, width = 14, words = 128, wordFuses = 21;
    const std::string& map = fuseState().prom;
    // A map shorter than 1792 characters decodes nothing.
    if (map.size() < size_t(rows * width)) return;
    for (int r = 0; r < rows; ++r) {
        unsigned mask = 0, value = 0;
        bool never = false;
        // Pair "01" asks for the bit at 1, "10" asks for it at 0, "11" leaves it free; e.g. a row
        // with only bit 0 at "01" gives mask 1 and value 1 and selects the 64 odd words.
        for (int k = 6; k >= 0; --k) {
            const char t = map[size_t(r * width + 2 * k)], f = map[size_t(r * width + 2 * k + 1)];
            if (t == '0' && f == '1') {
                mask |= 1u << k;
                value |= 1u << k;
            } else if (t == '1' && f == '0') {
                mask |= 1u << k;
            } else if (t == '0' && f == '0') {
                never = true;  // both senses of one address bit: the row is never true
            }
        }
        if (never) continue;
        // Word a's fuse lies 21 fuses after word a-1's, starting from outputFuse.
        for (int a = 0; a < words; ++a)
            if ((unsigned(a) & mask) == value) rtSetFuse(outputFuse + uint32_t(wordFuses * a), 1);
    }
}
