// Token records to expression trees: the precedence of each operator is its
// level plus 10 for every open group, equal precedences group to the right,
// and a field or group target chains its members instead.
#include "exprtree.h"

#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "nodecodes.h"

namespace {

struct ExprState {
    OpEntry* ops = nullptr;
    int opSize = 0, opTop = 0;
    ExprNode** vals = nullptr;
    int valSize = 0, valTop = 0;
    SymbolEntry* symbols = nullptr;
    int nsym = 0;
    const SymbolEntry* target = nullptr;
    int depth = 0;
    int firstLine = 0;
    int lineCount = 0;
    ExprNode* root = nullptr;
};
ExprState ex;

// Precedences of the operators; an open group adds 10 to all within.
constexpr int precXor = 3, precOr = 4, precAnd = 5, precNot = 6, precGroup = 10;

template <class T>
T* growStack(T* old, int* size) {
    auto* grown = static_cast<T*>(poolAlloc(*size + stkChunk, sizeof(T)));
    if (!grown) errOutOfMemory("initialization");
    for (int i = 0; i < *size; ++i) grown[i] = old[i];
    std::free(old);
    *size += stkChunk;
    return grown;
}

bool isFieldTarget() {
    int t = ex.target ? ex.target->type & 0x0F : 0;
    return t == 1 || t == 14;
}

// Pops and types every pending operator of a higher precedence than e, then
// pushes the new operator (unless e is 0, the end of the expression).
void reducePush(ExprNode* op, int prec, int arity) {
    if (prec == 0 && ex.depth != 0) {
        errReport(4, "stack evaluation");
        ex.depth = 0;
    }
    int e = prec + precGroup * ex.depth;
    while (e < stkOpPrec()) {
        OpEntry top = stkOpPop();
        ExprNode* right = stkValPop();
        ExprNode* left = top.arity == 2 ? stkValPop() : nullptr;
        foldOperands(top.node, right, left);
        stkValPush(top.node);
    }
    if (e != 0) stkOpPush(op, e, arity);
}

ExprNode* newNode(uint8_t code, uint8_t nflags) {
    ExprNode* n = nodeNew();
    n->code = code;
    n->nflags = nflags;
    return n;
}

// The members of a field or group, popped last first and chained through
// `left`: every one but the first member becomes an 'M'. Anything but a
// literal is left out and reported as an operand left over.
void chainMembers() {
    ExprNode* prev = nullptr;
    uint8_t lastCode = 0;
    bool foreign = false;
    while (!stkValEmpty()) {
        ExprNode* n = stkValPop();
        if (!n) continue;
        if (n->code != ncLiteral) {
            // Only signals are members: a constant or an operator cannot be
            // chained (its fields are no symbols).
            nodeFreeTree(n);
            foreign = true;
            continue;
        }
        lastCode = n->code;
        n->code = ncMember;
        if (prev) prev->left = asField(n);
        else ex.root = n;
        prev = n;
    }
    // The last one popped (the first member) keeps its code, unless it is the
    // only one.
    if (prev && prev != ex.root) prev->code = lastCode;
    if (foreign) errReport(1015, nullptr);
}

}  // namespace

void exprReset() {
    std::free(ex.ops);
    std::free(ex.vals);
    ex = ExprState{};
}

void exprBeginSection(SymbolEntry* symbols, int nsym) {
    std::free(ex.ops);
    std::free(ex.vals);
    ex.ops = static_cast<OpEntry*>(poolAlloc(stkChunk, sizeof(OpEntry)));
    ex.vals = static_cast<ExprNode**>(poolAlloc(stkChunk, sizeof(ExprNode*)));
    if (!ex.ops || !ex.vals) {
        std::free(ex.ops);
        std::free(ex.vals);
        ex.ops = nullptr;
        ex.vals = nullptr;
        errOutOfMemory("initialization");
    }
    ex.opSize = ex.valSize = stkChunk;
    ex.opTop = ex.valTop = 0;
    ex.symbols = symbols;
    ex.nsym = nsym;
}

void exprStart(const SymbolEntry* target) {
    stkClear();
    ex.target = target;
    ex.depth = 0;
    ex.firstLine = 0;
    ex.lineCount = 0;
    ex.root = nullptr;
}

ExprNode* exprRoot() { return ex.root; }
void exprSetRoot(ExprNode* root) { ex.root = root; }
int exprFirstLine() { return ex.firstLine; }
int exprLineCount() { return ex.lineCount; }

int exprToken(const TokenRecord& t) {
    switch (t.tok) {
    case vbTokOr: reducePush(newNode(ncOr, t.flags), precOr, 2); break;
    case vbTokXor: reducePush(newNode(ncXor, t.flags), precXor, 2); break;
    case vbTokAnd: reducePush(newNode(ncAnd, t.flags), precAnd, 2); break;
    case vbTokOpen:
        if (t.flags & vbFlagPol) reducePush(newNode(ncNot, 0), precNot, 1);
        ++ex.depth;
        break;
    case vbTokClose:
        if (--ex.depth < 0) {
            errReport(4, "node evaluation");
            ex.depth = 0;
        }
        break;
    case vbTokVariable: {
        // An index outside the section's table cannot name a symbol.
        if (t.value >= uint32_t(ex.nsym)) errFatal(1018, nullptr);
        ExprNode* n = newNode(ncLiteral, t.flags);
        n->right = asField(&ex.symbols[t.value]);
        stkValPush(n);
        break;
    }
    case vbTokNumber:
    case vbTokBitNumber: {
        ExprNode* n = newNode(ncConst, t.flags);
        n->right = t.value;
        stkValPush(n);
        break;
    }
    case vbTokLine:
        if (ex.lineCount++ == 0) ex.firstLine = int(t.value);
        break;
    case vbTokPend:
        if (isFieldTarget()) {
            chainMembers();
        } else {
            reducePush(nullptr, 0, 1);
            if (!stkValEmpty()) ex.root = stkValPop();
        }
        stkCheckEmpty();
        return 0;
    default:
        errFatal(1018, nullptr);
    }
    return 1;
}

void stkOpPush(ExprNode* node, int prec, int arity) {
    if (ex.opTop >= ex.opSize - 2) ex.ops = growStack(ex.ops, &ex.opSize);
    ex.ops[++ex.opTop] = OpEntry{prec, node, uint8_t(arity)};
}

OpEntry stkOpPop() {
    if (ex.opTop == 0) {
        errReport(1012, nullptr);
        return ex.ops[0];
    }
    return ex.ops[ex.opTop--];
}

int stkOpPrec() { return ex.ops[ex.opTop].prec; }

void stkValPush(ExprNode* node) {
    if (ex.valTop >= ex.valSize - 2) ex.vals = growStack(ex.vals, &ex.valSize);
    ex.vals[++ex.valTop] = node;
}

ExprNode* stkValPop() {
    if (ex.valTop == 0) {
        errReport(1014, nullptr);
        return nullptr;
    }
    return ex.vals[ex.valTop--];
}

bool stkValEmpty() { return ex.valTop == 0; }

void stkClear() {
    ex.opTop = 0;
    ex.valTop = 0;
}

void stkCheckEmpty() {
    if (ex.valTop != 0) errReport(1015, nullptr);
    if (ex.opTop != 0) errReport(1016, nullptr);
    stkClear();
}

int stkOpCapacity() { return ex.opSize; }
int stkValCapacity() { return ex.valSize; }
