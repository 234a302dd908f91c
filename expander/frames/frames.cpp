// Sum-of-products trees to term frames. The walk is in order: a left
// operand, the node's own folded operands, the right operand; an OR ends the
// term, a kept exclusive-or marks the end of its first group.
#include "frames.h"

#include <string>
#include <vector>

#include "errors.h"
#include "reader/messages.h"
#include "reader/nodecodes.h"
#include "expressions/sop.h"

namespace {

// The one builder state that every frm function shares, so only one frame is built at a time.
// frmBuild resets target, column, termCount and inputReported for each target. Section and level
// stay as set until they are set again or frmReset runs.
struct FrameState {
    FrameSection section;
    int level = 0;
    BuildFrame frame;
    SymbolEntry* target = nullptr;
    int column = 0;
    int termCount = 0;
    bool groupPending = false;
    // frmBuild sizes this to nsym + itemCount, one flag per column.
    std::vector<bool> inputReported;  // by variable: error 14 given for this frame
};
FrameState fs;

// Only these types count as outputs here: they get the invalid-output report and the tfMinl copy
// in the header.
bool typeIsOutput(uint8_t type) { return type == 2 || type == 5 || type == 9 || type == 10; }
// A field makes one row per literal (frmSetLiteral), skips the input check and gets no closing row
// in frmEquationTerms.
bool typeIsField(uint8_t type) { return type == 1 || type == 14; }

// Same layout as BitMap: word 0 is skipped, and bit k is bit k%16 of word k/16+1. For k = 17 that
// is word 2, bit 1. A negative k, or a word past the span, reads as false.
bool mapHas(std::span<const uint16_t> map, int k) {
    size_t word = size_t(k >> 4) + 1;
    return k >= 0 && word < map.size() && ((map[word] >> (k & 15)) & 1);
}

// Null without a device or for an index out of range, including the -1 that means no cell.
const CellRecord* cellAt(int index) {
    const DeviceRecord* d = fs.section.device;
    if (!d || index < 0 || size_t(index) >= d->cells.size()) return nullptr;
    return &d->cells[index];
}

const InputRecord* inputAt(int index) {
    const DeviceRecord* d = fs.section.device;
    if (!d || index < 0 || size_t(index) >= d->inputs.size()) return nullptr;
    return &d->inputs[index];
}

// A symbol's column is its offset in section.symbols, so s must point into that array.
int variableOf(const SymbolEntry* s) { return int(s - fs.section.symbols); }

// Whether the device can feed the input literal into the output's array.
// An output without a cell (already error 10) skips the rules of its cell.
bool inputAccepted(const SymbolEntry& s, bool positive, bool rightField) {
    // Without an input record the literal is refused; a pin marked in noFeedback is refused
    // whatever its itype.
    const InputRecord* in = inputAt(s.lin);
    if (!in) return false;
    if (mapHas(fs.section.noFeedback, in->pin)) return false;
    const CellRecord* c = cellAt(fs.target->lcell);
    // Some itypes are always accepted. For 2, 3 and 9 the target's cell must be type 43, or 62/63
    // for a positive literal in the right field. For 5 and 20 it must be 42, 67 or 44. Any other
    // itype passes only in mode1.
    switch (in->itype) {
    case 0: case 7: case 11: case 12: case 13: case 14: case 16: case 21: case 22: case 23: return true;
    case 2: case 3: case 9:
        if (!c) return true;
        return c->type == 43 || (positive && rightField && (c->type == 62 || c->type == 63));
    case 5: case 20:
        if (!c) return true;
        return c->type == 42 || c->type == 67 || c->type == 44;
    default: return fs.section.mode1;
    }
}

// One more row in the frame; its count is 16 bits wide.
void countRow() {
    BuildFrame& f = fs.frame;
    // cnt is checked before it grows, so a frame holds at most sopTermLimit rows; one more is
    // fatal and names the target.
    if (f.header.cnt >= sopTermLimit) {
        const std::string text =
            "product terms of " + sopSymbolText(*fs.target) + ": more than " + std::to_string(sopTermLimit);
        errFatal(vbCodeOutOfMemory, text.c_str());
    }
    ++fs.termCount;
    ++f.header.cnt;
}

// Counts the open row before moving the cursor, then grows the matrix once cnt reaches capacity,
// so the new cursor row always exists.
void nextRow() {
    BuildFrame& f = fs.frame;
    countRow();
    ++f.cursor;
    if (f.header.cnt >= f.capacity) frmGrow(f);
}

// Marks the target's own column in the row's var vector.
void setColumn(int row) { tfSetBit(fs.frame.var(row), unsigned(fs.column)); }

bool rowIsFalse(int row) { return tfTestBit(fs.frame.dat(row), tfColFalse); }

// Only operands folded into an operator node are set here; a subtree operand is reached by
// frmAddNode's recursion instead.
void setFolded(OpKind kind, uintptr_t field, bool rightField) {
    switch (kind) {
    case okPos: frmSetLiteral(asSymbol(field), false, rightField); break;
    case okNeg: frmSetLiteral(asSymbol(field), true, rightField); break;
    case okFalse: frmSetConstant(false); break;
    case okTrue: frmSetConstant(true); break;
    default: break;
    }
}

}  // namespace

// The frame's storage is freed before every field, section and level included, returns to its
// default.
void frmReset() {
    frmFree(fs.frame);
    fs = FrameState{};
}

void frmSetSection(const FrameSection& section) { fs.section = section; }
void frmSetLevel(int level) { fs.level = level; }
int frmLevel() { return fs.level; }
int frmTermCount() { return fs.termCount; }

void frmInitHeader(BuildFrame& f, const SymbolEntry& target, bool polarityChoice) {
    const DeviceRecord* d = fs.section.device;
    FrameHeader& h = f.header;
    h = FrameHeader{};
    // Derived items take the columns after the symbols, so a row spans nsym + itemCount variables.
    h.nvar = uint16_t(fs.section.nsym + fs.section.itemCount);
    if (polarityChoice) h.fflags |= tfPolChoice;
    const CellRecord* pt = cellAt(target.lptcell);
    // Without a product-term cell the row limit is the device's mempts (0 without a device) and
    // there are no exclusive-or terms.
    if (!pt) {
        h.ptmax = d ? d->general.mempts : 0;
        h.xorflag = 0;
    } else {
        h.ptmax = pt->ptmax;
        h.xorflag = pt->xorterms;
    }
    // Pass M minimizes only what can be programmed: an output with a
    // product-term cell, or any output of the device-independent mode, whose
    // terms go to the fitter.
    if (typeIsOutput(target.type) && (pt || fs.section.mode1)) h.fflags |= target.flags & tfMinl;
}

TermFrame frmBuild(SymbolEntry& target, int column, FrameWalker walker, ExprNode* root, bool polarityChoice) {
    fs.termCount = 0;
    fs.target = &target;
    fs.column = column;
    fs.inputReported.assign(size_t(fs.section.nsym + fs.section.itemCount), false);
    BuildFrame& f = fs.frame;
    // Any frame left from an earlier build is freed, and the header is set before the matrix is
    // allocated.
    frmFree(f);
    frmInitHeader(f, target, polarityChoice);
    int mempts = fs.section.device ? fs.section.device->general.mempts : 0;
    frmAlloc(f, mempts);
    if (walker == FrameWalker::equation) {
        frmEquationTerms(root);
    } else {
        frmDerivedTerms();  // ptmax rows; the matrix grows as for equations
    }
    // An exclusive-use conflict keeps the rows but counts none, so the collapse and the record see
    // an empty frame.
    if (fs.section.exclusive && fs.section.exclusive(target) == 1) f.header.cnt = 0;
    frmCollapse(f);
    TermFrame out = frmRecord(f);
    frmFree(f);
    return out;
}

void frmEquationTerms(ExprNode* root) {
    BuildFrame& f = fs.frame;
    SymbolEntry& t = *fs.target;
    // An output without a cell is reported but still walked, so later errors in its tree are still
    // found.
    if (typeIsOutput(t.type) && t.lcell == -1) errReportSymbolPin(vbCodeInvalidOutput, t);
    // -1 means no exclusive-or group; frmAddNode sets it at a kept XOR.
    f.groupEnd = -1;
    setColumn(f.cursor);
    frmAddNode(root);
    if (typeIsField(t.type)) return;
    // At a nonzero level, a final row that termFindMatch matches is not counted; instead the row
    // before it takes tfRowLast.
    if (fs.level != 0 && termFindMatch(0, f) >= 0) {
        if (f.cursor > 0) f.dat(f.cursor - 1)[0] = tfRowLast;
    } else {
        countRow();
        setColumn(f.cursor);
        // A row holding a contradiction or a false constant is reduced to the false column alone.
        if (rowIsFalse(f.cursor)) termSetOnly(f.dat(f.cursor), f.pol(f.cursor), tfColFalse, f.ptbase);
    }
    if (fs.level != 0) termMergeAll(f);
    // Dropped duplicates can leave groupEnd past the last row, and then no row is marked.
    if (f.groupEnd >= 0 && f.groupEnd < f.header.cnt) f.dat(f.groupEnd)[0] = tfRowGroupEnd;
}

void frmAddNode(ExprNode* n) {
    if (!n) return;
    if (ncHasLeftChild(n->code) || n->code == ncMember) frmAddNode(asNode(n->left));
    // Cleared at every node, so only the frmEndTerm that an XOR calls itself sees a pending group.
    fs.groupPending = false;
    int base = ncFamily(n->code);
    OpKind r = ncRightKind(n->code), l = ncLeftKind(n->code);
    if (base == ncAnd) {
        setFolded(l, n->left, false);
        setFolded(r, n->right, true);
    } else if (base == ncXor) {
        setFolded(l, n->left, false);
        // cnt equals the open row's index here, so groupEnd names the last row of the first group.
        // For a $ b, row 0 holds a and gets tfRowGroupEnd, and row 1 holds b.
        fs.frame.groupEnd = fs.frame.header.cnt;
        fs.groupPending = true;
        frmEndTerm();
        setFolded(r, n->right, true);
    } else if (base == ncOr) {
        setFolded(l, n->left, false);
        frmEndTerm();
        setFolded(r, n->right, true);
    } else if (n->code == ncLiteral || n->code == ncMember) {
        frmSetLiteral(asSymbol(n->right), n->nflags & nfNegated, true);
    } else if (n->code == ncConst) {
        frmSetConstant(nodeIsTrue(n));
    } else {
        // An unknown node is reported; the walk still goes on into its right child.
        errReport(1010, nullptr);
    }
    if (ncHasRightChild(n->code)) frmAddNode(asNode(n->right));
}

void frmSetLiteral(const SymbolEntry* s, bool complemented, bool rightField) {
    BuildFrame& f = fs.frame;
    int v = variableOf(s);
    int row = f.cursor;
    uint16_t* dat = f.dat(row);
    uint16_t* pol = f.pol(row);
    // The variable is already in the row with the other polarity (a pol bit means a positive
    // literal), so the row holds x and /x and is marked false.
    if (tfTestBit(dat, unsigned(v)) && tfTestBit(pol, unsigned(v)) == complemented) {
        tfSetBit(dat, tfColFalse);
        tfSetBit(pol, tfColFalse);
    }
    tfSetBit(dat, unsigned(v));
    if (!complemented) tfSetBit(pol, unsigned(v));
    frmNoteVariable(f, v);
    setColumn(row);
    // A field ends its row after each literal and skips the input check.
    if (typeIsField(fs.target->type)) {
        nextRow();
        return;
    }
    // Once per signal and frame: an exclusive-or of twelve inputs would
    // otherwise name the same input in each of its 2,048 terms.
    if (!inputAccepted(*s, !complemented, rightField)) {
        // A variable outside the table is reported at every literal.
        if (v >= 0 && size_t(v) < fs.inputReported.size()) {
            if (fs.inputReported[size_t(v)]) return;
            fs.inputReported[size_t(v)] = true;
        }
        if (fs.section.invalidInput)
            fs.section.invalidInput(*s);
        else
            errReportSymbolPin(vbCodeInvalidInput, *s);
    }
}

void frmSetConstant(bool value) {
    BuildFrame& f = fs.frame;
    // A constant is a pseudo-literal column set in both vectors; a false one makes the row false,
    // like a contradiction.
    int v = value ? tfColTrue : tfColFalse;
    tfSetBit(f.dat(f.cursor), unsigned(v));
    tfSetBit(f.pol(f.cursor), unsigned(v));
}

void frmEndTerm() {
    BuildFrame& f = fs.frame;
    if (rowIsFalse(f.cursor)) termSetOnly(f.dat(f.cursor), f.pol(f.cursor), tfColFalse, f.ptbase);
    // A duplicate row at a nonzero level is not counted and the cursor stays. When it ends the
    // first group of an XOR, groupEnd moves back one row; at row 0 nothing is left for that group,
    // which is error 1030.
    if (fs.level != 0 && termFindMatch(0, f) >= 0) {
        if (fs.groupPending) {
            if (f.groupEnd == 0) errReport(1030, nullptr);
            else if (f.groupEnd > 0) --f.groupEnd;
        }
        return;
    }
    // tfRowNext marks a row that another follows; the target's column is set both in the ended row
    // and in the new one.
    f.dat(f.cursor)[0] |= tfRowNext;
    setColumn(f.cursor);
    nextRow();
    setColumn(f.cursor);
}

void frmDerivedTerms() {
    BuildFrame& f = fs.frame;
    SymbolEntry& item = *fs.target;
    const CellRecord* c = cellAt(item.lcell);
    // Without a cell the item is reported and gets no rows.
    if (!c) {
        errReport(1008, nullptr);
        return;
    }
    bool assigned = item.flags & tfLhsv;
    // One row per ptmax, each a single constant. dkind 1 is true for an unassigned item, dkind 2
    // for an assigned one, and dkind 9 when the cell is claimed in sharedCell. An unknown dkind is
    // reported and its row still advances.
    for (int i = 0; i < f.header.ptmax; ++i) {
        setColumn(f.cursor);
        switch (c->dkind) {
        case 1: frmSetConstant(!assigned); break;
        case 2: frmSetConstant(assigned); break;
        case 9: frmSetConstant(mapHas(fs.section.sharedCell, item.lcell)); break;
        default: errReport(1009, nullptr); break;
        }
        nextRow();
    }
}
