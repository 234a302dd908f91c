// The bridge between term records and the PLA. A record's rows are read as
// text rows (inputs from `dat` and `pol`, outputs from the first row's `var`)
// and parsed into cubes; the final cubes are printed and turned back into
// rows. A record with a kept exclusive-or has two row groups, minimized in
// two runs: the second group is read as the record came in, so it is kept
// aside when the first group is read, before the write-back overwrites it.
#include "bridge.h"

#include <cstring>
#include <vector>

#include "errors.h"
#include "cubes/memnodes.h"
#include "operators/pair.h"
#include "phase.h"

namespace {

// The cursor, group and write-back state shared by rowStart, rowNext and coverWriteBack. It lives
// across runs, so a record's first-group run leaves behind what its second-group run reads.
struct BridgeState {
    // Row cursor.
    TermFrame* record = nullptr;
    // Either the record's body or secondRows. Each row is 3*W words: var (the owner columns), then
    // dat, then pol, and the first dat word holds the row's kind.
    const uint16_t* rows = nullptr;  // the rows the cursor walks
    size_t rowCount = 0;
    // Index of the next row rowNext looks at; deleted rows advance it too.
    size_t position = 0;
    // handedOut and groupEnds are counted by rowNext and cleared by rowStart.
    size_t handedOut = 0;
    size_t groupEnds = 0;
    int rowWidth = 0;
    std::string owners;              // the product-term buffer: owner columns as '0'/'1'
    // The record with two groups.
    GroupState group = GroupState::None;
    TermFrame* groupRecord = nullptr;
    std::vector<uint16_t> secondRows;  // the second group as read, until the second run reads it
    std::vector<uint16_t> groupOwner;  // the first row's var vector of that record
    // The number of rows the first-group write-back left in the record; the second-group
    // write-back starts after them.
    size_t firstGroupSize = 0;
};
BridgeState bridge;

inline uint16_t& rowKind(uint16_t* row, size_t W) { return row[W]; }

int recordLevel(const TermFrame* r) { return r->header.fflags & tfMinMask; }

// Example: nvar 3 with var bit 1 set gives "010". A null var, as for a record without rows, gives
// all '0'.
std::string ownerText(const uint16_t* var, int nvar) {
    std::string s(size_t(nvar), '0');
    if (var)
        for (int i = 0; i < nvar; ++i)
            if (tfTestBit(var, unsigned(i))) s[size_t(i)] = '1';
    return s;
}

// cnt is kept as 16 bits. Growing the body keeps the rows already there and adds zero words;
// shrinking drops the rows past cnt.
void setRowCount(TermFrame& r, size_t cnt) {
    r.header.cnt = uint16_t(cnt);
    r.body.resize(cnt * tfRowWords(r.header.nvar));
}

}  // namespace

void bridgeReset() { bridge = BridgeState{}; }

GroupState bridgeGroupState() { return bridge.group; }

// Looks at every row, deleted ones included, for the group-end kind.
bool recordHasGroupEnd(const TermFrame& record) {
    const size_t W = tfPtbase(record.header.nvar);
    for (size_t r = 0; r < record.header.cnt; ++r)
        if (record.row(r)[W] == tfRowGroupEnd) return true;
    return false;
}

void rowStart(TermFrame& record) {
    BridgeState& b = bridge;
    const int nvar = record.header.nvar;
    const size_t W = tfPtbase(unsigned(nvar));
    b.record = &record;
    b.rowWidth = nvar;
    b.position = b.handedOut = b.groupEnds = 0;
    // By now the first-group write-back has cut the body down to the first group. The second run
    // therefore reads the rows saved at the group end, with the owner columns saved from the
    // original first row.
    if (b.group == GroupState::SecondPending && b.groupRecord == &record) {
        b.group = GroupState::ReadingSecond;
        b.rows = b.secondRows.data();
        b.rowCount = b.secondRows.size() / (3 * W);
        b.owners = ownerText(b.groupOwner.data(), nvar);
        return;
    }
    // Otherwise the body is read as it stands; a record with cnt 0 yields no rows and all-'0'
    // owners.
    b.rows = record.body.data();
    b.rowCount = record.header.cnt;
    b.owners = ownerText(record.header.cnt ? record.row(0) : nullptr, nvar);
}

bool rowNext(std::string& text) {
    BridgeState& b = bridge;
    // Once this record's group-end row has been handed out in a first run, the cursor stops, so
    // the second group's rows never reach the first run's PLA.
    if (!b.record || (b.group == GroupState::FirstRead && b.groupRecord == b.record)) return false;
    const size_t W = tfPtbase(unsigned(b.rowWidth));
    while (b.position < b.rowCount) {
        const uint16_t* row = b.rows + b.position * 3 * W;
        const uint16_t kind = row[W];
        b.position += 1;
        if (kind == tfRowDeleted) continue;
        const uint16_t* dat = row + W;
        const uint16_t* pol = row + 2 * W;
        // Example: nvar 3, dat bits 0 and 2, pol bit 0 and owners "010" give the text "1-0 010\n".
        text.assign(size_t(b.rowWidth), '-');
        for (int i = 0; i < b.rowWidth; ++i)
            if (tfTestBit(dat, unsigned(i))) text[size_t(i)] = tfTestBit(pol, unsigned(i)) ? '1' : '0';
        text += ' ';
        text += b.owners;
        text += '\n';
        b.handedOut += 1;
        // In a first run, the rows after this one (position already points past it) and the first
        // row's var words are copied out, because coverWriteBack will truncate the body. In the
        // second run a group-end row is only counted.
        if (kind == tfRowGroupEnd) {
            b.groupEnds += 1;
            if (b.group != GroupState::ReadingSecond) {
                b.group = GroupState::FirstRead;
                b.groupRecord = b.record;
                b.secondRows.assign(b.rows + b.position * 3 * W, b.rows + b.rowCount * 3 * W);
                b.groupOwner.assign(b.rows, b.rows + W);
                b.firstGroupSize = 0;
            }
        }
        return true;
    }
    return false;
}

// The first record of the level fixes the column count for the cube structure; each record's rows
// are then walked with its own nvar.
bool plaBuild(Pla* pla, int level, RecordList records) {
    TermFrame* first = nullptr;
    for (TermFrame* r : records)
        if (recordLevel(r) == level) {
            first = r;
            break;
        }
    if (!first) return false;
    const int nvar = first->header.nvar;
    cubeSetup(nvar, nvar);
    plaCreateCovers(pla, 10);
    std::string text;
    for (TermFrame* r : records) {
        if (recordLevel(r) != level) continue;
        rowStart(*r);
        while (rowNext(text)) rowParse(pla, text.c_str());
    }
    return true;
}

bool plaFinish(Pla* pla, int level, RecordList records) {
    bool any = false;
    for (TermFrame* r : records) any = any || recordLevel(r) == level;
    if (!any) return false;
    plaDeriveCovers(pla);
    // Neither is ever set by the bridge.
    if (pla->pairCount > 0) pairVariables(pla);
    if (pla->phase) applyPhase(pla);
    return true;
}

void rowToVectors(const char* text, int nvar, uint16_t* var, uint16_t* dat, uint16_t* pol) {
    if (!text) errFatal(1002, "");
    const size_t W = tfPtbase(unsigned(nvar));
    std::memset(var, 0, W * 2);
    std::memset(dat, 0, W * 2);
    std::memset(pol, 0, W * 2);
    // The row kind starts as tfRowNext; coverWriteBack changes it only on the last row it writes.
    dat[0] = tfRowNext;
    const size_t len = std::strlen(text);
    bool literal = false, owner = false;
    // Literals come from the first nvar characters and owners from those after the blank at
    // position nvar; a shorter text leaves the remaining columns unset. Example: "1-0 010" with
    // nvar 3 sets dat bits 0 and 2, pol bit 0 and var bit 1.
    for (int i = 0; i < nvar && size_t(i) < len; ++i) {
        if (text[i] == '0' || text[i] == '1') {
            tfSetBit(dat, unsigned(i));
            if (text[i] == '1') tfSetBit(pol, unsigned(i));
            literal = true;
        }
    }
    for (int i = 0; i < nvar && size_t(nvar + 1 + i) < len; ++i) {
        if (text[nvar + 1 + i] == '1') {
            tfSetBit(var, unsigned(i));
            owner = true;
        }
    }
    if (!literal) {
        const unsigned col = owner ? tfColTrue : tfColFalse;
        tfSetBit(dat, col);
        tfSetBit(pol, col);
    }
}

// Every cube of F is printed and parsed back into a scratch block of cubes*3*W words, giving each
// cube var, dat and pol as a row. Each record of the level then takes, in cover order, the cubes
// whose owner columns meet its own.
void coverWriteBack(Pla* pla, int level, RecordList records) {
    BridgeState& b = bridge;
    const Cover* F = pla->F;
    TermFrame* first = nullptr;
    for (TermFrame* r : records)
        if (recordLevel(r) == level) {
            first = r;
            break;
        }
    if (!first) return;
    const int nvar = first->header.nvar;
    const size_t W = tfPtbase(unsigned(nvar));
    const size_t rowWords = 3 * W;
    const int cubes = F ? F->count : 0;
    uint16_t* rows = static_cast<uint16_t*>(memAlloc(long(cubes) * long(rowWords) * 2, "multiple output min"));
    for (int c = 0; c < cubes; ++c) {
        uint16_t* row = rows + size_t(c) * rowWords;
        rowToVectors(cubePrint(coverCube(F, c)).c_str(), nvar, row, row + W, row + 2 * W);
    }
    for (TermFrame* r : records) {
        if (recordLevel(r) != level) continue;
        const bool isGroup = r == b.groupRecord && b.group != GroupState::None;
        const size_t start = isGroup && b.group == GroupState::ReadingSecond ? b.firstGroupSize : 0;
        std::vector<uint16_t> owner;
        // The group record uses the owners saved at its group end. An empty record gets no owner
        // columns and so receives no cubes.
        if (isGroup) owner = b.groupOwner;
        else if (r->header.cnt) owner.assign(r->row(0), r->row(0) + W);
        else owner.assign(W, 0);
        size_t at = start;
        // Example: a record with owners "010" takes a cube with owners "011" (they share column 1)
        // and skips one with "100". A cube naming the columns of several records is written into
        // each of them.
        for (int c = 0; c < cubes; ++c) {
            const uint16_t* cube = rows + size_t(c) * rowWords;
            bool shares = false;
            for (int i = 0; i < nvar && !shares; ++i)
                shares = tfTestBit(cube, unsigned(i)) && tfTestBit(owner.data(), unsigned(i));
            if (!shares) continue;
            // Rows past cnt are appended with the record's owner vector. Rows already there keep
            // their var words, and only dat and pol (2*W words, the kind word included) are
            // overwritten.
            if (at >= r->header.cnt) {
                setRowCount(*r, at + 1);
                std::memcpy(r->row(at), owner.data(), W * 2);
            }
            std::memcpy(r->row(at) + W, cube + W, 2 * W * 2);
            at += 1;
        }
        const size_t written = at - start;
        // The last row written is marked as the record's last. A first-group run then turns it
        // into the group end, and the final setRowCount drops every row past at.
        if (written > 0) rowKind(r->row(at - 1), W) = tfRowLast;
        if (isGroup && b.group == GroupState::FirstRead) {
            if (written > 0) rowKind(r->row(at - 1), W) = tfRowGroupEnd;
            // Setting SecondPending here is what makes minSecondGroupPending true, so that the
            // record is run again.
            b.firstGroupSize = written;
            b.group = GroupState::SecondPending;
        } else if (isGroup && b.group == GroupState::ReadingSecond) {
            // An empty second group: the first group's last row ends the record.
            if (written == 0 && start > 0) rowKind(r->row(start - 1), W) = tfRowLast;
            // Once the second group is written, the group state is cleared so the next record
            // starts afresh.
            b.group = GroupState::None;
            b.groupRecord = nullptr;
            b.secondRows.clear();
        }
        setRowCount(*r, at);
    }
    memFree(rows);
}
