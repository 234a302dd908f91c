// FUNCTION definitions and their expansion at each call.
//
// A call f(x, y.d) is read as the intermediate .0.f; the body with .0.f for
// the function's own name and x, y.d for its parameters is queued behind
// the statement, followed by "append .0.f = 'h'0;" so that the result has
// an expression even when the body does not assign it. A call that fails
// its checks still leaves its result in place of the call, so the rest of
// the statement reads on without further messages.
#include "function.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine.h"
#include "equation.h"
#include "errors.h"
#include "ranges.h"
#include "reader/keywords.h"
#include "reader/numbers.h"
#include "reader/symtab.h"

namespace {

constexpr int codeUndefinedFunction = 13;
constexpr int codeArgumentCount = 16;
constexpr int codeParameterIndex = 1015;
constexpr int codeNoCallList = 1022;
constexpr int codeNoCallName = 1023;
constexpr int nameLimit = 32;  // generated names are cut to this length
constexpr const char* paramPrefix = ".P";

struct FunctionState {
    SymbolNode* defining = nullptr;  // the function whose body is being read
    TokenList* params = nullptr;     // item 0 the function's name, then the parameters
    TokenList* body = nullptr;
    int braceDepth = 0;
    std::unordered_map<const SymbolNode*, int> arity;  // declared parameters
    int calls = 0;                                     // numbers the call results
    // The innermost open call: its arguments were read, its ")" was read.
    bool callArgs = false;
    bool callClosed = false;
};
FunctionState fn;

void dropDefinition() {
    tokListFree(fn.params);
    tokListFree(fn.body);
    fn.params = fn.body = nullptr;
    fn.defining = nullptr;
    fn.braceDepth = 0;
}

void append(TokenList* list, TokenNode* t) {
    if (list) tokListAppend(t, list);
    else tokFree(t);
}

bool isParameterToken(const TokenNode* t) {
    return t->tok == tcIdent && !(t->flags & (tokSym | tokNum)) && t->value.text &&
           std::strncmp(t->value.text, paramPrefix, 2) == 0;
}

// The functions a body calls: identifiers directly followed by "(". The
// function's own name stands in its body as ".P0".
std::vector<SymbolNode*> callees(SymbolNode* f, SymbolTable* block) {
    std::vector<SymbolNode*> out;
    for (const TokenNode* t = f->expr ? f->expr->first : nullptr; t; t = t->next) {
        if ((t->tok != tcIdent && t->tok != tcIndexed) || !t->next || t->next->tok != tcOpenParen) continue;
        if (isParameterToken(t)) {
            if (std::strcmp(t->value.text + 2, "0") == 0) out.push_back(f);
        } else if (SymbolNode* g = symLookupTyped(tokText(t), nullptr, symFunction, block)) {
            out.push_back(g);
        }
    }
    return out;
}

// Whether f's body reaches a call of f, directly or through other
// functions: its expansion would never end.
bool callsItself(SymbolNode* f, SymbolTable* block) {
    std::unordered_set<const SymbolNode*> seen;
    std::vector<SymbolNode*> work = callees(f, block);
    while (!work.empty()) {
        SymbolNode* g = work.back();
        work.pop_back();
        if (g == f) return true;
        if (!seen.insert(g).second) continue;
        for (SymbolNode* h : callees(g, block)) work.push_back(h);
    }
    return false;
}

// An argument of a call: a variable or number and its extension.
struct Argument {
    const TokenNode* item;
    const char* ext;
};

// The body with ".Pn" replaced by argument n (0 the result); false when an
// index has no argument.
bool substitute(const SymbolNode* f, const std::vector<Argument>& args, TokenList* out) {
    bool complete = true;
    for (const TokenNode* t = f->expr->first; t; t = t->next) {
        if (!isParameterToken(t)) {
            append(out, tokCopy(t));
            continue;
        }
        const char* digits = t->value.text + 2;
        if (!*digits) errFatal(codeParameterIndex, t->value.text);
        const long index = std::strtol(digits, nullptr, 10);
        if (index < 0 || size_t(index) >= args.size()) {
            complete = false;
            continue;
        }
        const Argument& a = args[size_t(index)];
        if ((a.item->flags & tokNum) && a.item->value.num) {
            rngAppendNumber(out, *a.item->value.num, numBestBase(*a.item->value.num));
            continue;
        }
        TokenNode* name = tokNewText(tokText(a.item), a.item->tok == tcIndexed ? tcIndexed : tcIdent);
        name->flags = a.item->flags & tokPol;
        append(out, name);
        if (a.ext) {
            append(out, tokNewKeyword(tcDot));
            append(out, tokNewText(a.ext, tcIdent));
        }
    }
    return complete;
}

// Whether the function f (null: no function of that name) can be called
// with this many arguments; else the error that says why.
bool callable(SymbolNode* f, const std::string& fname, int given, SymbolTable* block) {
    if (!f) {
        errQueue(codeUndefinedFunction, fname.c_str());
    } else if (!f->expr) {
        errQueueSymbol(codeUndefinedFunction, f->name, symExt(f));
    } else if (fn.calls > fnCallLimit || callsItself(f, block)) {
        errQueue(codeUndefinedFunction, fname.c_str());
    } else {
        // The arguments against the parameters the definition declared.
        auto it = fn.arity.find(f);
        const int declared = it == fn.arity.end() ? 0 : it->second;
        if (given < declared)
            errQueue(codeArgumentCount, "1");
        else if (given > declared)
            errQueue(codeArgumentCount, "2");
        else
            return true;
    }
    return false;
}

// A call whose ")" was refused (error 7, the refused token now first in the
// pending list) is given up with the rest of its statement, as at any other
// syntax error. Where the refused token ends the statement or the source
// there is nothing to skip: the call's result stands in its place, neither
// checked nor expanded, and the statement ends there.
bool abandonUnclosedCall() {
    const TokenNode* refused = prsPending()->first;
    if (refused && (refused->tok == tcSemicolon || refused->tok == tcEndOfFile)) return false;
    stmtState().fieldExpansion = true;
    stmtState().insideCall = false;
    prsRecover();
    return true;
}

void joinGenerated(TokenList* list) {
    TokenList& generated = stmtState().generated;
    tokListJoin(&generated, list);
    tokListClearHead(list);
    tokListRelease(list);
}

}  // namespace

void fnReset() {
    fn.params = fn.body = nullptr;  // their nodes went with the pools
    fn = FunctionState{};
}

void fnName(TokenNode* token) {
    dropDefinition();
    SymbolTable* block = symCurrentBlock();
    fn.defining = block ? symInsert(tokText(token), nullptr, true, block) : nullptr;
    if (fn.defining) {
        fn.defining->type = symFunction;
        fn.defining->flags |= symLhsv;
        fn.arity[fn.defining] = 0;
    }
    fn.params = tokListNew();
    fn.body = tokListNew();
    tokListAppend(token, fn.params);
}

void fnParams() {
    int count = 0;
    for (const TokenNode* t = wsTop()->first; t; t = t->next) {
        if (t->tok == tcExtMarker) continue;
        append(fn.params, tokCopy(t));
        ++count;
    }
    if (fn.defining) fn.arity[fn.defining] = count;
    wsDiscard();
}

void fnOpenBrace(TokenNode* token) {
    // The brace that opens the body is not part of it; inner ones are.
    if (++fn.braceDepth > 1)
        append(fn.body, token);
    else
        tokFree(token);
}

void fnBodyIdent(TokenNode* token) {
    int index = 0;
    for (const TokenNode* p = fn.params ? fn.params->first : nullptr; p; p = p->next, ++index) {
        if (p->value.text != token->value.text) continue;
        char text[16];
        std::snprintf(text, sizeof text, "%s%d", paramPrefix, index);
        tokFree(token);
        append(fn.body, tokNewText(text, tcIdent));
        return;
    }
    append(fn.body, token);
}

void fnBodyToken(TokenNode* token) { append(fn.body, token); }

int fnCloseBrace(TokenNode*) {
    // An inner brace: the predicate fails and the body takes it as a token.
    if (--fn.braceDepth > 0) return 0;
    if (fn.defining) {
        tokListFree(fn.defining->expr);
        fn.defining->expr = fn.body;
        fn.body = nullptr;
    }
    dropDefinition();
    return 1;
}

void fnCallOpen(TokenNode* token) {
    stmtState().fieldExpansion = false;
    fn.callArgs = fn.callClosed = false;
    tokFree(token);
}

void fnCallArgs() {
    fn.callArgs = true;
    stmtState().insideCall = true;
}

void fnCallClose(TokenNode* token) {
    fn.callClosed = true;
    tokFree(token);
}

void fnCall() {
    // The arguments are the top list and the function's name ends the list
    // below; a call without arguments has no list of its own.
    const bool hasArgs = fn.callArgs;
    fn.callArgs = false;
    TokenList noArgs{};
    TokenList* argList = hasArgs ? wsTop() : &noArgs;
    TokenList* below = hasArgs ? wsBelow() : wsTop();
    if (!below || wsDepth() < (hasArgs ? 2 : 1)) errFatal(codeNoCallList, nullptr);
    TokenNode* name = tokListPopLast(below);
    if (!name) errFatal(codeNoCallName, nullptr);
    SymbolTable* block = symCurrentBlock();
    const std::string fname = tokText(name);
    const uint8_t negated = name->flags & tokPol;
    tokFree(name);
    const bool closed = fn.callClosed;
    fn.callClosed = false;
    if (!closed && abandonUnclosedCall()) return;

    char text[nameLimit + 24];
    std::snprintf(text, sizeof text, ".%d.%s", fn.calls++, fname.c_str());
    text[nameLimit] = '\0';
    const char* result = strIntern(text);

    std::vector<Argument> args{{nullptr, nullptr}};  // 0: the result
    for (const TokenNode* t = argList->first; t; t = t->next) {
        if (t->tok == tcExtMarker) continue;
        const TokenNode* marker = t->next && t->next->tok == tcExtMarker ? t->next : nullptr;
        args.push_back({t, marker ? marker->value.text : nullptr});
    }
    TokenNode resultToken{};
    resultToken.tok = tcIdent;
    resultToken.value.text = result;
    args[0].item = &resultToken;

    SymbolNode* f = block ? symLookupTyped(fname.c_str(), nullptr, symFunction, block) : nullptr;
    if (closed && callable(f, fname, int(args.size()) - 1, block)) {
        TokenList* body = tokListNew();
        if (substitute(f, args, body)) {
            joinGenerated(body);
        } else {
            errQueue(codeArgumentCount, "1");
            tokListFree(body);
        }
    }
    // The result always gets an expression, and stands in place of the call.
    TokenList* tail = tokListNew();
    tokListAppend(tokNewKeyword(tcAppend), tail);
    tokListAppend(tokNewText(result, tcIdent), tail);
    tokListAppend(tokNewKeyword(tcEquals), tail);
    rngAppendNumber(tail, NumberPair{0, 0}, 16);
    tokListAppend(tokNewKeyword(tcSemicolon), tail);
    joinGenerated(tail);

    TokenNode* use = tokNewText(result, tcIdent);
    use->flags = negated;
    prsPutBack(use);
    stmtState().fieldExpansion = true;
    stmtState().insideCall = false;
    if (hasArgs) wsDiscard();
}
