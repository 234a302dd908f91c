// Matches and ranges as generated token streams, and the range minimizer:
// a range lo..hi is walked in steps over its common low don't-care bits,
// each value merged into the terms found so far, and the terms reduced
// until no two differ in a single bit.
#include "ranges.h"

#include <algorithm>

#include "errors.h"
#include "reader/keywords.h"
#include "reader/numbers.h"
#include "reader/options.h"
#include "reader/symtab.h"

namespace {

// Error and warning codes passed to errQueue and errQueueWarning.
constexpr int codeMixedVars = 19;
constexpr int codeIndexTooLarge = 20;
constexpr int codeInvalidRange = 23;
constexpr int codeWiderThanList = 24;
constexpr int codeMinimization = 25;
constexpr int codeAllDontCare = 42;

// All of the range code's state is one RangeContext; rngReset restores its defaults and rngContext
// hands it out by reference.
struct RangeState {
    RangeContext ctx{};
};
RangeState rng;

// Mask of the n low bits: lowBits(3) is 7 and lowBits(0) is 0. An n of 32 or more gives all ones,
// because a 32-bit shift by 32 is undefined.
uint32_t lowBits(int n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }

// True only for a power of two: 8 gives true, while 12 and 0 give false.
bool singleBit(uint32_t x) { return x && !(x & (x - 1)); }

void add(TokenList* out, TokenNode* t) { tokListAppend(t, out); }
void addKeyword(TokenList* out, int code) { add(out, tokNewKeyword(code)); }

// Appends src's nodes to dst and gives src's head back.
void take(TokenList* dst, TokenList* src) {
    // src's nodes move to the end of dst, and src's head is cleared so that releasing it frees
    // none of the moved nodes; a null src adds nothing.
    if (!src) return;
    tokListJoin(dst, src);
    tokListClearHead(src);
    tokListRelease(src);
}

RangeTerm* terms() { return poolArrays.terms; }

// Grows the shared term array until termCount is below its capacity, so that one more term fits at
// index termCount.
void termsReserve() {
    while (rng.ctx.termCount >= poolArrays.termCap) rngTermsGrow();
}

}  // namespace

RangeContext& rngContext() { return rng.ctx; }

void rngReset() { rng = RangeState{}; }
void rngNoteStateMachine() { rng.ctx.machineBegun = true; }

// Writes a variable list as tokens. sep, when given, goes between items; an extension marker adds
// "." and its text as an identifier after the item before it, with no separator; a number item
// with a value is written base-prefixed, in the base numBestBase picks. [a, b] with sep "&" gives
// a & b.
TokenList* rngVarStream(const TokenList* vars, const TokenNode* sep) {
    TokenList* out = tokListNew();
    bool first = true;
    for (const TokenNode* t = vars ? vars->first : nullptr; t; t = t->next) {
        if (t->tok == tcExtMarker) {
            addKeyword(out, tcDot);
            TokenNode* ext = tokCopy(t);
            ext->tok = tcIdent;
            add(out, ext);
            continue;
        }
        if (!first && sep) add(out, tokCopy(sep));
        first = false;
        if ((t->flags & tokNum) && t->value.num) {
            rngAppendNumber(out, *t->value.num, numBestBase(*t->value.num));
            continue;
        }
        add(out, tokCopy(t));
    }
    return out;
}

// Four tokens: an apostrophe, the base letter as an identifier, an apostrophe and the digits in
// that base.
void rngAppendNumber(TokenList* out, const NumberPair& pair, int base) {
    addKeyword(out, tcApostrophe);
    add(out, tokNewText(numBaseLetter(base), tcIdent));
    addKeyword(out, tcApostrophe);
    add(out, tokNewText(numFormat(pair, base).c_str(), tcNumber));
}

// The joined variables stand in parentheses: pass B binds "&" tighter than
// "#" and "#" tighter than "$", so [a, b]:# & c must stay (a # b) & c.
TokenList* rngOperatorStream(const TokenList* vars, const TokenNode* op) {
    // sep is a new token with the operator's code; it is copied between the items and freed
    // afterward. [a, b] with "#" gives ( a # b ).
    TokenNode* sep = tokNewKeyword(op->tok);
    TokenList* out = tokListNew();
    addKeyword(out, tcOpenParen);
    take(out, rngVarStream(vars, sep));
    addKeyword(out, tcCloseParen);
    tokFree(sep);
    return out;
}

void rngWarnMixed() {
    RangeContext& c = rng.ctx;
    // Warns the first time. After that it warns again only while no state machine has begun, so
    // within a machine the warning comes once.
    if (!(c.mixedWarned && c.machineBegun)) errQueueWarning(codeMixedVars, nullptr);
    c.mixedWarned = true;
}

// Extension markers are skipped; the result is true only when the list holds both names with an
// index and names without one.
bool rngMixedList(const TokenList* vars) {
    bool indexed = false, plain = false;
    for (const TokenNode* t = vars ? vars->first : nullptr; t; t = t->next) {
        if (t->tok == tcExtMarker) continue;
        if (symIndexOf(tokText(t)) < 0) plain = true;
        else indexed = true;
    }
    return indexed && plain;
}

// A list with any plain name counts positions, so [a, b, c] gives 7; an indexed list sets the bits
// of its indexes, so [a3, a1] gives 10. Indexes of 32 or more set no bit.
uint32_t rngListMask(const TokenList* vars) {
    int items = 0;
    bool plain = false;
    uint32_t indexMask = 0;
    for (const TokenNode* t = vars ? vars->first : nullptr; t; t = t->next) {
        if (t->tok == tcExtMarker) continue;
        ++items;
        const long index = symIndexOf(tokText(t));
        if (index < 0) plain = true;
        else if (index < 32) indexMask |= 1u << index;
    }
    return plain ? lowBits(items) : indexMask;
}

// Fills items, the indexed and nonIndexed flags, top and mask for the list. [a2, a0] gives top 2
// and mask 5; [a, b, c] gives top 3 and mask 7. A top of 32 or more, from 32 plain items or an
// index of 32, is reported and the mask becomes all ones.
void rngScanVars(const TokenList* vars) {
    RangeContext& c = rng.ctx;
    c.indexed = c.nonIndexed = 0;
    c.items = 0;
    uint32_t indexMask = 0;
    long highest = 0;
    for (const TokenNode* t = vars ? vars->first : nullptr; t; t = t->next) {
        if (t->tok == tcExtMarker) continue;
        ++c.items;
        long index = symIndexOf(tokText(t));
        if (index < 0) {
            c.nonIndexed = 1;
            continue;
        }
        c.indexed = 1;
        if (index < 32) indexMask |= 1u << index;
        if (index > highest) highest = index;
    }
    if (c.nonIndexed) {
        c.top = c.items;
        c.mask = lowBits(c.items);
        if (c.indexed) rngWarnMixed();
    } else {
        c.top = static_cast<int32_t>(highest > 32 ? 32 : highest);
        c.mask = indexMask;
    }
    if (c.top >= 32) {
        errQueue(codeIndexTooLarge, nullptr);
        c.top = 32;
        c.mask = 0xFFFFFFFFu;
    }
}

TokenList* rngTerm(const TokenList* vars, uint32_t mask, const NumberPair& pair) {
    const RangeContext& c = rng.ctx;
    // An empty mask is reported and replaced by the single bit at top, or by bit 31 when top is
    // 32.
    if (mask == 0) {
        errQueue(codeInvalidRange, "match");
        mask = 1u << (c.top < 32 ? c.top : 31);
    }
    // Positional numbering counts the items as they are, so a list longer
    // than 32 items drops its highest positions instead of failing.
    TokenList* selected = c.nonIndexed ? tokListSelectByMask(vars, c.items, mask, pair, tcExtMarker)
                                       : tokListSelectByIndex(vars, mask, pair, tcExtMarker);
    TokenList* out;
    // No variable is left when every position is don't-care, so the term becomes the constant zero
    // written in base 16, with a warning.
    if (!selected || !selected->first) {
        errQueueWarning(codeAllDontCare, nullptr);
        out = tokListNew();
        rngAppendNumber(out, NumberPair{0, 0}, 16);
    } else {
        // The selected variables are joined by AND tokens to form one product term.
        TokenNode* amp = tokNewKeyword(tcAnd);
        out = rngVarStream(selected, amp);
        tokFree(amp);
    }
    tokListFree(selected);
    return out;
}

// Orders low and high, folds high's don't-care bits in as ones, then counts low bits to drop: a
// bit joins the run when it is outside the mask or low has 0 where high has 1. With mask 15, low 4
// and high 7, bits 0 and 1 span and bit 2 stops the run at 2, giving step 4, mask 12, and low and
// high both 4.
void rngNormalize() {
    RangeContext& c = rng.ctx;
    if (numCompare(c.low, c.high) > 0) std::swap(c.low, c.high);
    c.high.value |= c.high.dcmask;
    c.low.dcmask = c.high.dcmask = 0;
    int run = 0;
    while (run < 32) {
        uint32_t b = 1u << run;
        bool outside = !(c.mask & b);
        bool spans = !(c.low.value & b) && (c.high.value & b);
        if (!outside && !spans) break;
        ++run;
    }
    // A run past top leaves no bit to test. For [a1, a0] (top 1, mask 3) with 0..3, the run
    // reaches 32; this is reported as always true and the walk is cut to low alone.
    if (run <= c.top && run < 32) {
        uint32_t bits = lowBits(run);
        c.step = 1u << run;
        c.mask &= ~bits;
        c.high.value &= ~bits;
        // The run is don't-care in every term; the walk starts aligned to
        // the step, so a value with bits outside the mask is not skipped.
        c.low.value &= ~bits;
    } else {
        errQueue(codeInvalidRange, "always true (in range)");
        c.high = c.low;
        c.step = 1;
    }
}

// Returns the index of the term that absorbed (m, v), or -1. skip leaves out the term being
// merged. With no terms, or with minimization level 0, nothing merges and each value keeps its own
// term.
int rngTryMerge(uint32_t m, uint32_t v, int skip) {
    RangeContext& c = rng.ctx;
    if (c.termCount == 0 || vaOptions.minLevel == 0) return -1;
    uint32_t topBits = lowBits(c.top + 1);
    for (int i = 0; i < c.termCount; ++i) {
        if (i == skip) continue;
        RangeTerm& t = terms()[i];
        if (t.mask == m) {
            uint32_t diff = (v ^ t.value) & m;
            if (diff == 0) {
                c.lastMerge = rngMergeIdentical;
                return i;
            }
            // Same mask and a single differing bit within positions 0..top: that bit becomes
            // don't-care in the stored term, so values 4 and 5 under mask 15 leave mask 14 and
            // value 4. A mask that ends up empty is reported.
            if (singleBit(diff) && (diff & topBits)) {
                t.mask &= ~diff;
                t.value &= ~diff;
                if (t.mask == 0) errQueue(codeMinimization, nullptr);
                c.lastMerge = rngMergeBit;
                return i;
            }
        }
        // (m, v) cares about no bit that the stored term ignores and agrees on the bits it checks,
        // so it covers the stored term and replaces it.
        if ((m & ~t.mask) == 0 && ((t.value ^ v) & m) == 0) {
            t = RangeTerm{m, v};
            c.lastMerge = rngMergeCovered;
            return i;
        }
        // The stored term covers (m, v), which is absorbed without any change.
        if ((t.mask & ~m) == 0 && ((v ^ t.value) & t.mask) == 0) {
            c.lastMerge = rngMergeCovered;
            return i;
        }
    }
    return -1;
}

// The last term moves into the freed slot and its old slot is zeroed, so the order of terms is not
// kept; a call with no terms is fatal.
void rngRemove(int index) {
    RangeContext& c = rng.ctx;
    if (c.termCount <= 0) errFatal(codeMinimization, nullptr);
    terms()[index] = terms()[c.termCount - 1];
    terms()[c.termCount - 1] = RangeTerm{0, 0};
    --c.termCount;
}

// Each term that merges into another is removed, and index i is tested again because the last term
// now sits there. A bit merge widens a term that may then merge further, so passes repeat until a
// pass makes no bit merge.
void rngReduce() {
    RangeContext& c = rng.ctx;
    for (;;) {
        if (c.termCount == 0) {
            errQueue(codeMinimization, nullptr);
            return;
        }
        if (c.termCount < 2) return;
        bool mergedBit = false;
        for (int i = 0; i < c.termCount;) {
            if (rngTryMerge(terms()[i].mask, terms()[i].value, i) >= 0) {
                if (c.lastMerge == rngMergeBit) mergedBit = true;
                rngRemove(i);
            } else {
                ++i;
            }
        }
        if (!mergedBit) return;
    }
}

void rngMinimize() {
    RangeContext& c = rng.ctx;
    rngNormalize();
    c.termCount = 0;
    termsReserve();
    const uint64_t low = c.low.value, high = c.high.value, step = c.step;
    // Ranges with fewer steps than rngWalkLimit are walked value by value, step apart, and each
    // value is merged or added as its own term.
    if (low > high || (high - low) / step < rngWalkLimit) {
        for (uint64_t v = low; v <= high; v += step) {
            if (rngTryMerge(c.mask, static_cast<uint32_t>(v), -1) < 0) {
                termsReserve();
                terms()[c.termCount++] = RangeTerm{c.mask, static_cast<uint32_t>(v)};
            }
        }
    } else {
        // Walking every value would take time and memory in proportion to
        // the range: it is cut into aligned blocks instead, each a term
        // whose low bits are don't-care, and the blocks are reduced.
        const uint64_t last = high + step - 1;
        // high's run bits were cleared, so last extends the final value by a whole step to cover
        // its don't-care run.
        for (uint64_t v = low; v <= last;) {
            // k grows while v stays aligned and the doubled block still ends at or before last.
            // For low 0 and last 5, v 0 gives k 2 (0..3) and v 4 gives k 1 (4..5), so two terms.
            // 64-bit arithmetic keeps these sums from overflowing near the top of the 32-bit
            // range.
            int k = 0;
            while (k < 32 && !((v >> k) & 1) && v + (uint64_t(2) << k) - 1 <= last) ++k;
            termsReserve();
            terms()[c.termCount++] = RangeTerm{c.mask & ~lowBits(k), static_cast<uint32_t>(v)};
            v += uint64_t(1) << k;
        }
    }
    rngReduce();
}

// Each term becomes a product over vars; the products are joined by OR tokens inside one pair of
// parentheses.
TokenList* rngTerms(const TokenList* vars) {
    RangeContext& c = rng.ctx;
    rngMinimize();
    TokenList* out = tokListNew();
    addKeyword(out, tcOpenParen);
    for (int i = 0; i < c.termCount; ++i) {
        if (i > 0) addKeyword(out, tcOr);
        take(out, rngTerm(vars, terms()[i].mask, NumberPair{terms()[i].value, 0}));
    }
    addKeyword(out, tcCloseParen);
    c.termCount = 0;  // the array stays for the next range of the call
    return out;
}

// Width is the item count for a list with any plain name, and the highest index plus one
// otherwise; a width of 32 or more never counts. For [a1, a0] the width is 2, so the value 4 is
// wider; don't-care bits are ignored.
bool rngWiderThanList(const TokenList* vars, const NumberPair& n) {
    int items = 0;
    long highest = -1;
    bool plain = false;
    for (const TokenNode* t = vars ? vars->first : nullptr; t; t = t->next) {
        if (t->tok == tcExtMarker) continue;
        ++items;
        const long index = symIndexOf(tokText(t));
        if (index < 0) plain = true;
        highest = std::max(highest, index);
    }
    const long width = plain ? items : highest + 1;
    return width < 32 && ((n.value & ~n.dcmask) >> width) != 0;
}

void rngNoteGeneratedMachine(bool on) { rng.ctx.generatedMachine = on; }

namespace {

// A value with bits above the list's highest position: the match cuts them
// (count:15 on four bits tests 5), so the user is told. The matches of a
// state machine's generated equations are not: its own statements were.
bool widerThanList(const TokenList* vars, const NumberPair& n) {
    return !rng.ctx.generatedMachine && rngWiderThanList(vars, n);
}

}  // namespace

// numbers holds single values (tcBitNumber) and ranges (tcRangeStart directly followed by
// tcRangeEnd); an empty list or any other token is fatal. The values 1 then 3..4 give ( terms of
// 3..4 OR term of 1 ).
TokenList* rngValuesStream(const TokenList* vars, const TokenList* numbers) {
    if (!numbers || !numbers->first) errFatal(1031, nullptr);
    rngScanVars(vars);
    // A range's walk clears its low don't-care positions in the mask: each
    // entry starts again from the list's own positions.
    const uint32_t listMask = rng.ctx.mask;
    // Each entry's terms go in front of those before it.
    TokenList* body = tokListNew();
    for (const TokenNode* t = numbers->first; t; t = t->next) {
        TokenList* entry;
        rng.ctx.mask = listMask;
        if (t->tok == tcBitNumber) {
            if (widerThanList(vars, *t->value.num)) errQueueWarning(codeWiderThanList, nullptr);
            entry = rngTerm(vars, rng.ctx.mask, *t->value.num);
        } else if (t->tok == tcRangeStart) {
            if (!t->next || t->next->tok != tcRangeEnd) errFatal(1034, nullptr);
            if (widerThanList(vars, *t->value.num) || widerThanList(vars, *t->next->value.num))
                errQueueWarning(codeWiderThanList, nullptr);
            rng.ctx.low = *t->value.num;
            rng.ctx.high = *t->next->value.num;
            // Steps onto the range end, so that the loop's advance passes over it.
            t = t->next;
            entry = rngTerms(vars);
        } else {
            errFatal(1033, nullptr);
        }
        // From the second entry on, an OR token separates the new entry from the entries before
        // it.
        if (body->first) {
            TokenNode* bar = tokNewKeyword(tcOr);
            tokListAppend(bar, entry);
        }
        // body's nodes follow the entry, body's head is released, and the entry becomes the new
        // body.
        tokListJoin(entry, body);
        tokListClearHead(body);
        tokListRelease(body);
        body = entry;
    }
    TokenList* out = tokListNew();
    addKeyword(out, tcOpenParen);
    take(out, body);
    addKeyword(out, tcCloseParen);
    return out;
}

void rngPutInFront(TokenList* pending, TokenList* stream) {
    tokListJoin(stream, pending);
    tokListClearHead(stream);
    tokListRelease(stream);
}

// The variable list is on top of the work stack. Its operator stream goes to pending, the operator
// token is freed, the list is emptied and popped, and the bit context is switched off.
void rngMatchOperatorTo(TokenList* pending, TokenNode* op) {
    TokenList* work = wsTop();
    rngPutInFront(pending, rngOperatorStream(work, op));
    tokFree(op);
    tokListClear(work);
    wsPop();
    numSetBitContext(false);
}

// As for an operator, but with the values stream; the collected number list is emptied afterwards
// and the number base is set back to hex.
void rngMatchValuesTo(TokenList* pending) {
    TokenList* work = wsTop();
    rngPutInFront(pending, rngValuesStream(work, numList()));
    numListEmpty();
    tokListClear(work);
    wsPop();
    numSetBitContext(false);
    numSetBase(tcHex);
}
