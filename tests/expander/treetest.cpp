/*
 * Implements the pass B test harness. tokensOf turns a short text into token records. feed pushes
 * those records through exprToken until it answers 0, then takes exprRoot. treeText renders a tree
 * back to a string so a test can compare it with a literal. SetUp resets the pools and builds a
 * twelve-entry symbol table before any build or feed call: entries 2 to 9 are a to h, 10 is y and
 * 11 is f. TearDown unhooks the clock and allocator and resets the pools.
 */
#include "treetest.h"

#include <cstring>

#include "errors.h"
#include "reader/exprtree.h"
#include "reader/nodecodes.h"
#include "output.h"
#include "expressions/pushdown.h"

std::vector<TokenRecord> tokensOf(const std::string& text) {
    std::vector<TokenRecord> out;
    // The complement flag set by "!" rides on the next emitted token only and is cleared after the
    // push, so "!a & b" flags a but neither "&" nor b.
    uint8_t pol = 0;
    for (char c : text) {
        TokenRecord t;
        t.flags = pol;
        if (c >= 'a' && c <= 'h') {
            t.tok = vbTokVariable;
            // Letters map to symbol numbers 2 to 9, so "a" gives 2 and "h" gives 9, matching the
            // entries SetUp names.
            t.value = uint32_t(c - 'a' + 2);
        } else if (c == '0' || c == '1') {
            t.tok = vbTokNumber;
            t.value = uint32_t(c - '0');
        } else if (c == '&') {
            t.tok = vbTokAnd;
        } else if (c == '#') {
            t.tok = vbTokOr;
        } else if (c == '$') {
            t.tok = vbTokXor;
        } else if (c == '(') {
            t.tok = vbTokOpen;
        } else if (c == ')') {
            t.tok = vbTokClose;
        } else if (c == '!') {
            pol = vbFlagPol;
            continue;
        } else {
            // Spaces and any other character are dropped without clearing the pending flag, so "!
            // a" still complements a.
            continue;
        }
        pol = 0;
        out.push_back(t);
    }
    // The end record is what lets exprToken answer 0, and only then does feed return a root.
    out.push_back(TokenRecord{vbTokPend, 0, 0});
    return out;
}

namespace {

// The operand kind decoded from the node code says whether the field holds a symbol, a constant or
// a child node; the default case recurses into the child.
std::string operand(OpKind k, uintptr_t field) {
    switch (k) {
    case okPos: return asSymbol(field)->name;
    case okNeg: return std::string("!") + asSymbol(field)->name;
    case okFalse: return "0";
    case okTrue: return "1";
    default: return treeText(asNode(field));
    }
}

}  // namespace

std::string treeText(const ExprNode* n) {
    if (!n) return "null";
    std::string neg = (n->nflags & nfNegated) ? "~" : "";
    std::string keep = (n->nflags & nfKeepXor) ? "k" : "";
    // The family picks the name and the full code supplies the number, so two variants of one
    // family render differently.
    if (int base = ncFamily(n->code)) {
        const char* name = base == ncAnd ? "AND" : base == ncOr ? "OR" : "XOR";
        return neg + name + std::to_string(n->code) + "(" + operand(ncLeftKind(n->code), n->left) + "," +
               operand(ncRightKind(n->code), n->right) + ")" + keep;
    }
    switch (n->code) {
    case ncLiteral: return std::string((n->nflags & nfNegated) ? "!" : "") + asSymbol(n->right)->name;
    case ncConst: return nodeIsFalse(n) ? "0" : "1";
    case ncMember: {
        std::string s = std::string("M(") + ((n->nflags & nfNegated) ? "!" : "") + asSymbol(n->right)->name + ")";
        return n->left ? s + "->" + treeText(asNode(n->left)) : s;
    }
    case ncNot: return neg + "NOT79(" + treeText(asNode(n->right)) + ")";
    case ncNotPos: return neg + "NOT80(" + operand(okPos, n->right) + ")";
    // Both NOT80 and NOT81 print their symbol through okPos, without "!", so only the code number
    // tells them apart.
    case ncNotNeg: return neg + "NOT81(" + operand(okPos, n->right) + ")";
    case ncNotFalse: return neg + "NOT82";
    case ncNotTrue: return neg + "NOT83";
    default: return '?' + std::to_string(n->code);
    }
}

void TreeTest::SetUp() {
    errReset();
    errProgressStart();
    wpSetMode(0);
    list = CreateListBox();
    wpSetWindow(list);
    poolReset();
    exprReset();
    dmReset();
    symbols.assign(12, SymbolEntry{});
    for (int i = 2; i < 10; ++i) {
        symbols[i].name[0] = char('a' + i - 2);
        symbols[i].type = 2;
        symbols[i].ord = uint16_t(i);
    }
    // After this loop every entry's ord equals its index, including entries 0, 1, 10 and 11.
    for (int i = 0; i < 12; ++i) symbols[i].ord = uint16_t(i);
    std::strcpy(symbols[10].name, "y");
    std::strcpy(symbols[11].name, "f");
    symbols[11].type = 1;
    // The table is complete before its storage is handed to the section.
    exprBeginSection(symbols.data(), int(symbols.size()));
}

void TreeTest::TearDown() {
    wpSetWindow(nullptr);
    DestroyWindow(list);
    errSetClock(nullptr);
    poolSetAllocator(nullptr);
    exprReset();
    poolReset();
    errReset();
}

std::string TreeTest::output() {
    std::string s;
    for (const std::string& line : ListBoxLines(list)) s += line + "\n";
    // Clearing the box makes the next call return only lines written after this one.
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    return s;
}

ExprNode* TreeTest::feed(const std::vector<TokenRecord>& tokens, int targetType) {
    // Type 1 targets use symbol 11 ("f") and all others use symbol 10 ("y"); the chosen entry's
    // type is overwritten on every call.
    SymbolEntry& target = symbols[targetType == 1 ? 11 : 10];
    target.type = uint8_t(targetType);
    exprStart(&target);
    for (const TokenRecord& t : tokens)
        if (exprToken(t) == 0) return exprRoot();
    return nullptr;
}

ExprNode* TreeTest::build(const std::string& text, int targetType) { return feed(tokensOf(text), targetType); }
