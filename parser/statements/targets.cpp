// Targets and the bitwise distribution of expressions over them.
//
// Pass A builds no expression trees: each target collects the tokens that
// belong to it, in source order, and pass B parses each list. Variables in
// a target's list are symbol tokens; a constant is a number token whose
// pair holds 0 or 1 (every token with `num` points to a pair).
#include "targets.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "declare.h"
#include "errors.h"
#include "ranges.h"
#include "table.h"
#include "reader/keywords.h"
#include "reader/symtab.h"

namespace {

constexpr int codeInvalidSyntax = 7;
constexpr int codeAlreadyAssigned = 11;
constexpr int codeSizeMismatch = 12;
constexpr int codeComparisonMismatch = 47;

struct TargetState {
    int count = 0;                  // targets in poolArrays.targets
    SymbolNode* compare = nullptr;  // the target a vector comparison goes to
    std::vector<uint8_t> refused;   // targets of error 11
    // The "#" an APPEND put after each target's expression, and the last
    // token before it.
    struct Join {
        TokenNode* before = nullptr;
        TokenNode* join = nullptr;
    };
    std::vector<Join> joins;
    bool mixedTold = false;         // warning 19 given for this equation's targets
};
TargetState tgt;
// For a target's expression that an APPEND has grouped, its last token: up
// to there no "$" stands outside a group, so the next APPEND need not read
// it again (a TABLE of many rows appends to one output row by row).
std::unordered_map<const SymbolNode*, const TokenNode*> grouped;

bool isVariable(const TokenNode* t) { return t && (t->tok == tcIdent || t->tok == tcIndexed) && !(t->flags & tokNum); }

// One element of a variable list: a variable or number, and the extension
// marker that belongs to it.
struct Element {
    const TokenNode* item;
    const char* ext;
};

std::vector<Element> elements(const TokenList* list) {
    std::vector<Element> out;
    for (const TokenNode* t = list ? list->first : nullptr; t; t = t->next) {
        if (t->tok == tcExtMarker) continue;
        const TokenNode* marker = t->next && t->next->tok == tcExtMarker ? t->next : nullptr;
        out.push_back({t, marker ? marker->value.text : nullptr});
    }
    return out;
}

bool taking(int i) { return !poolArrays.assigned[i]; }

void appendTo(int i, TokenNode* t) {
    SymbolNode* s = poolArrays.targets[i];
    if (!s->expr) s->expr = tokListNew();
    tokListAppend(t, s->expr);
}

// The constant 0 or 1 in a number token of the given code.
TokenNode* constant(uint8_t code, uint32_t bit) {
    TokenNode* t = tokNew();
    t->tok = code;
    t->flags = tokNum;
    t->value.num = pairNew();
    *t->value.num = NumberPair{bit & 1, 0};
    return t;
}

// A variable of an operand as a symbol token: found or inserted quietly,
// and marked as used on a right side.
TokenNode* resolved(const Element& e) {
    SymbolNode* s = symInsert(tokText(e.item), e.ext, true, symCurrentBlock());
    s->flags |= symRhsv;
    TokenNode* t = tokNew();
    t->tok = e.item->tok;
    t->flags = static_cast<uint8_t>(tokSym | (e.item->flags & tokPol));
    t->value.sym = s;
    return t;
}

TokenNode* elementToken(const Element& e) {
    if (e.item->flags & tokNum) return constant(e.item->tok, e.item->value.num ? e.item->value.num->value : 0);
    return resolved(e);
}

int targetIndex(const SymbolNode* s) {
    for (int i = 0; i < tgt.count; ++i)
        if (poolArrays.targets[i] == s) return i;
    return -1;
}

// The operands of one side of an "==": a run of variables, one each, or a
// group "(" ... ")" (negated or not), which is one operand whatever it
// holds. Spans are half-open token ranges.
struct Span {
    size_t from, to;
};

// The group whose ")" is v[close], as a span; none when it is unbalanced.
bool groupEndingAt(const std::vector<TokenNode*>& v, size_t close, Span* out) {
    int depth = 0;
    for (size_t i = close + 1; i-- > 0;) {
        if (v[i]->tok == tcCloseParen) ++depth;
        if (v[i]->tok == tcOpenParen && --depth == 0) {
            *out = {i, close + 1};
            return true;
        }
    }
    return false;
}

bool groupStartingAt(const std::vector<TokenNode*>& v, size_t open, Span* out) {
    int depth = 0;
    for (size_t i = open; i < v.size(); ++i) {
        if (v[i]->tok == tcOpenParen) ++depth;
        if (v[i]->tok == tcCloseParen && --depth == 0) {
            *out = {open, i + 1};
            return true;
        }
    }
    return false;
}

std::vector<Span> leftOperands(const std::vector<TokenNode*>& v, size_t at) {
    Span group;
    if (at > 0 && v[at - 1]->tok == tcCloseParen) {
        if (groupEndingAt(v, at - 1, &group)) return {group};
        return {};
    }
    size_t l = at;
    while (l > 0 && isVariable(v[l - 1])) --l;
    std::vector<Span> out;
    for (size_t i = l; i < at; ++i) out.push_back({i, i + 1});
    return out;
}

std::vector<Span> rightOperands(const std::vector<TokenNode*>& v, size_t at) {
    Span group;
    if (at + 1 < v.size() && v[at + 1]->tok == tcOpenParen) {
        if (groupStartingAt(v, at + 1, &group)) return {group};
        return {};
    }
    size_t r = at + 1;
    while (r < v.size() && isVariable(v[r])) ++r;
    std::vector<Span> out;
    for (size_t i = at + 1; i < r; ++i) out.push_back({i, i + 1});
    return out;
}

void appendSpan(const std::vector<TokenNode*>& v, Span s, TokenList* out) {
    for (size_t i = s.from; i < s.to; ++i) tokListAppend(v[i], out);
}

// One "==" of the expression: prefix, left operands, "==", right operands,
// rest becomes prefix ( !(r1 $ l1) & !(r2 $ l2) ... ) rest. An operand is a
// variable or a whole group, so "==" binds tighter than "&" and looser
// than "!": (a & b) == c is !(c $ (a & b)), and (a == b) == c compares the
// first comparison with c. False when the expression has no "=="; sides of
// different lengths (or an empty one) end the pass.
bool rewriteComparison(SymbolNode* target) {
    std::vector<TokenNode*> v;
    for (TokenNode* t = target->expr ? target->expr->first : nullptr; t; t = t->next) v.push_back(t);
    size_t at = 0;
    while (at < v.size() && v[at]->tok != tcCompare) ++at;
    if (at == v.size()) return false;
    const std::vector<Span> left = leftOperands(v, at);
    const std::vector<Span> right = rightOperands(v, at);
    if (left.empty() || left.size() != right.size()) errFatal(codeComparisonMismatch, target->name);

    TokenList* out = tokListNew();
    appendSpan(v, {0, left.front().from}, out);
    tokListAppend(tokNewKeyword(tcOpenParen), out);
    for (size_t i = 0; i < left.size(); ++i) {
        if (i > 0) tokListAppend(tokNewKeyword(tcAnd), out);
        TokenNode* group = tokNewKeyword(tcOpenParen);
        group->flags |= tokPol;
        tokListAppend(group, out);
        appendSpan(v, right[i], out);
        tokListAppend(tokNewKeyword(tcXor), out);
        appendSpan(v, left[i], out);
        tokListAppend(tokNewKeyword(tcCloseParen), out);
    }
    tokListAppend(tokNewKeyword(tcCloseParen), out);
    appendSpan(v, {right.back().to, v.size()}, out);
    tokFree(v[at]);
    tokListClearHead(target->expr);
    tokListRelease(target->expr);
    target->expr = out;
    return true;
}

// In a comparison every element of an operand goes to the one target, so a
// list that is no side of an "==" (a == b & [c, d]) leaves two operands
// side by side: error 12 naming the second, on the equation's line.
void checkOneBitOperands(const SymbolNode* target) {
    auto operand = [](const TokenNode* t) { return isVariable(t) || (t->flags & tokNum); };
    for (const TokenNode* t = target->expr ? target->expr->first : nullptr; t && t->next; t = t->next) {
        const TokenNode* n = t->next;
        if ((operand(t) || t->tok == tcCloseParen) && (operand(n) || n->tok == tcOpenParen)) {
            errQueue(codeSizeMismatch, tokText(n));
            return;
        }
    }
}

// Whether the tokens from `from` up to `to` (exclusive; null: the end) hold
// an exclusive-or outside every group: "$" binds loosest, so such an
// expression beside a "#" would take the "#" into one of its sides.
bool xorOutsideGroups(const TokenNode* from, const TokenNode* to) {
    int depth = 0;
    for (const TokenNode* t = from; t && t != to; t = t->next) {
        if (t->tok == tcOpenParen) ++depth;
        if (t->tok == tcCloseParen) --depth;
        if (t->tok == tcXor && depth == 0) return true;
    }
    return false;
}

void insertAfter(TokenNode* prev, TokenNode* node, TokenList* list) {
    if (!prev) {
        tokListPrepend(node, list);
        return;
    }
    node->next = prev->next;
    prev->next = node;
    if (list->last == prev) list->last = node;
    ++list->count;
}

// The old expression and the new one stand on either side of the "#" of an
// APPEND; either side with an exclusive-or outside its groups is put in
// parentheses, so that the new expression is OR-ed to the old as a whole.
// OR-ing the constant 0 (the result line of a FUNCTION call, a TABLE row's
// 0 bit) changes nothing however it binds, and the tokens stay as they are.
void groupAppended(SymbolNode* target, const TargetState::Join& j) {
    TokenList* expr = target->expr;
    if (!expr || !j.join || !j.before || j.before->next != j.join) return;
    auto known = grouped.find(target);
    const bool oldGrouped = known != grouped.end() && known->second == j.before;
    const TokenNode* added = j.join->next;
    if (!added || (!added->next && (added->flags & tokNum) && added->value.num && added->value.num->value == 0)) {
        if (oldGrouped) known->second = expr->last;
        return;
    }
    if (xorOutsideGroups(added, nullptr)) {
        insertAfter(j.join, tokNewKeyword(tcOpenParen), expr);
        tokListAppend(tokNewKeyword(tcCloseParen), expr);
    }
    if (!oldGrouped && xorOutsideGroups(expr->first, j.join)) {
        insertAfter(j.before, tokNewKeyword(tcCloseParen), expr);
        insertAfter(nullptr, tokNewKeyword(tcOpenParen), expr);
    }
    grouped[target] = expr->last;
}

}  // namespace

void tgtReset() {
    tgt = TargetState{};
    grouped.clear();
}

void tgtSizeMismatch(int lhs, int rhs) {
    char text[64];
    std::snprintf(text, sizeof text, "lhs size = %d, rhs size = %d", lhs, rhs);
    errQueue(codeSizeMismatch, text);
}

void tgtSetTargets(const TokenList* list, bool quiet, bool setDpol, bool setLpol, bool setLhsv) {
    tgt = TargetState{};
    SymbolTable* block = symCurrentBlock();
    for (const Element& e : elements(list)) {
        // A number names nothing that could be assigned or declared.
        if (e.item->flags & tokNum) {
            errQueue(codeInvalidSyntax, tokText(e.item));
            continue;
        }
        SymbolNode* s = symInsert(tokText(e.item), e.ext, quiet, block);
        if (e.item->flags & tokPol) {
            if (setDpol) s->flags |= symDpol;
            if (setLpol) s->flags |= symLpol;
        }
        if (setLhsv) s->flags |= symLhsv;
        while (tgt.count >= poolArrays.targetCap) tgtArraysGrow();
        poolArrays.targets[tgt.count] = s;
        poolArrays.assigned[tgt.count] = 0;
        ++tgt.count;
    }
}

int tgtCount() { return tgt.count; }
SymbolNode* tgtTarget(int i) { return i >= 0 && i < tgt.count ? poolArrays.targets[i] : nullptr; }

void tgtBeginEquation(const TokenList* list, bool append) {
    tgtSetTargets(list, true, false, true, true);
    tgt.compare = tgt.count > 0 ? poolArrays.targets[0] : nullptr;
    tgt.refused.assign(size_t(tgt.count), 0);
    tgt.joins.assign(size_t(tgt.count), TargetState::Join{});
    std::unordered_set<const SymbolNode*> seen;  // a target named twice in the list
    for (int i = 0; i < tgt.count; ++i) {
        SymbolNode* s = poolArrays.targets[i];
        poolArrays.assigned[i] = 0;
        if (!seen.insert(s).second || (s->expr && !append)) {
            // The expression it has stays; this one is not added to it.
            errQueueSymbol(codeAlreadyAssigned, s->name, symExt(s));
            tgt.refused[size_t(i)] = 1;
            poolArrays.assigned[i] = 1;
        } else {
            if (!s->expr)
                s->expr = tokListNew();
            else if (s->expr->first) {
                tgt.joins[size_t(i)] = {s->expr->last, tokNewKeyword(tcOr)};
                tokListAppend(tgt.joins[size_t(i)].join, s->expr);
            }
            // The first equation that gives it terms names its line.
            if (s->line == 0) s->line = static_cast<uint32_t>(errLine());
        }
    }
}

void tgtAppendAll(const TokenNode* token) {
    for (int i = 0; i < tgt.count; ++i)
        if (taking(i)) appendTo(i, tokCopy(token));
}

void tgtUnassignAll() {
    for (int i = 0; i < tgt.count; ++i)
        if (size_t(i) >= tgt.refused.size() || !tgt.refused[size_t(i)]) poolArrays.assigned[i] = 0;
}

// A number over indexed and plain targets: the indexed ones take the bit
// of their index, the plain ones their position, so two may take one bit.
// A TABLE is told once at its output list, and a state machine's generated
// equations are not told (its matches are).
void warnMixedTargets() {
    if (tgt.mixedTold || tgt.count < 2 || tblState().outputs || rngContext().generatedMachine) return;
    bool indexed = false, plain = false;
    for (int i = 0; i < tgt.count; ++i)
        (symIndexOf(poolArrays.targets[i]->name) < 0 ? plain : indexed) = true;
    if (!indexed || !plain) return;
    tgt.mixedTold = true;
    rngWarnMixed();
}

void tgtAssignNumber(const TokenNode* number, bool dontCare) {
    warnMixedTargets();
    const uint32_t whole = number->value.num ? number->value.num->value : 0;
    uint32_t shifted = whole;
    for (int i = tgt.count - 1; i >= 0; --i, shifted >>= 1) {
        if (!taking(i)) continue;
        const long index = symIndexOf(poolArrays.targets[i]->name);
        const uint32_t bit = tgt.count > 1 && index >= 0 && index < 32 ? (whole >> index) & 1 : shifted & 1;
        appendTo(i, constant(number->tok, bit));
        if (dontCare && bit == 0) poolArrays.assigned[i] = 1;
    }
}

void tgtAssignList(const TokenList* operand, bool comparison) {
    const std::vector<Element> items = elements(operand);
    if (comparison) {
        const int to = targetIndex(tgt.compare);
        for (const Element& e : items)
            if (to >= 0 && taking(to)) appendTo(to, elementToken(e));
        return;
    }
    if (items.size() == 1 && !(items[0].item->flags & tokNum)) {
        for (int i = 0; i < tgt.count; ++i)
            if (taking(i)) appendTo(i, resolved(items[0]));
        return;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (int(i) >= tgt.count) {
            errQueue(codeSizeMismatch, tokText(items[i].item));
            return;
        }
        if (taking(int(i))) appendTo(int(i), elementToken(items[i]));
    }
    if (int(items.size()) < tgt.count) tgtSizeMismatch(tgt.count, int(items.size()));
}

void tgtStartComparison() {
    // A comparison is one bit: one target only.
    if (tgt.count > 1) tgtSizeMismatch(tgt.count, 1);
}

void tgtCompleteComparison() {
    SymbolNode* target = tgt.compare;
    if (!target) return;
    if (std::strcmp(symExt(target), "cmp") == 0) {
        dclWriteComparison(target);
        tokListFree(target->expr);
        target->expr = nullptr;
        return;
    }
    if (!target->expr || !tokListFindCode(target->expr, tcCompare)) errFatal(codeComparisonMismatch, target->name);
    while (rewriteComparison(target)) {
    }
    checkOneBitOperands(target);
}

void tgtEndAppend() {
    for (size_t i = 0; i < tgt.joins.size() && int(i) < tgt.count; ++i)
        groupAppended(poolArrays.targets[i], tgt.joins[i]);
    tgt.joins.clear();
}
