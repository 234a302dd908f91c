// The table-driven parse engine. A sub-grammar is run from its head: each
// node tests the current token (or calls a sub-grammar) and, on success,
// runs its action, fetches the next token and goes to its successor; on
// failure its kind says what follows. The current token is shared by all
// open sub-grammars, so a sub-grammar that fails leaves it for the caller.
#include "engine.h"

#include "actions.h"
#include "errors.h"
#include "grammar.h"
#include "reader/keywords.h"
#include "reader/lexer.h"
#include "reader/symtab.h"

namespace {

constexpr int codeInvalidSyntax = 7;
constexpr int codeMissingSymbol = 9;
constexpr int codeUnexpectedEnd = 44;
// Sub-grammars open at once. Parentheses nest without limit in the
// language; beyond this depth the statement is given up as invalid rather
// than the machine's stack.
constexpr int maxDepth = 1000;

struct EngineState {
    TokenList pending = {};
    TokenNode* current = nullptr;
    bool abort = false;
    int lastToken = -1;
    long fetched = 0;
    long taken = 0;  // tokens the nodes accepted and kept
    long visited = 0;
    int depth = 0;
    bool refused = false;  // error 7 given in the statement being read
    std::string text;  // the lexer's token text
};
EngineState prs;

bool actionsOn() { return lexTopMode().actions != 0; }

const char* currentText() { return prs.current ? tokText(prs.current) : ""; }

// Error 7 at the current token, which keeps the mark: a symbol found missing
// there later (the statement's ';' where the refused token stands), or the
// token refused again by an enclosing construct (the ")" of two open calls),
// is the same fault, and the parse goes on without a second message.
void syntaxError() {
    prs.refused = true;
    if (prs.current && (prs.current->flags & tokRefused)) return;
    errQueue(codeInvalidSyntax, currentText());
    if (prs.current) prs.current->flags |= tokRefused;
}

void missingSymbol(int token) {
    if (!prs.current || !(prs.current->flags & tokRefused)) errQueue(codeMissingSymbol, lexKeywordText(token));
}

bool matches(const GrammarNode& n, const TokenNode* t) {
    if (!t) return false;
    if (n.ptoken == tcAny) return t->tok != tcEndOfFile;
    return t->tok == n.ptoken;
}

// Keyword and operator texts become their codes.
void classify(TokenNode* t, int rawCode) {
    if (rawCode == tcIdent) {
        if (const KeywordEntry* k = lexFindKeyword(t->value.text)) {
            t->tok = static_cast<uint8_t>(k->code);
            t->value.text = k->text;
        }
    } else if (rawCode == tcUnknownOp) {
        if (const KeywordEntry* k = lexFindInTable(lexOperators, lexOperatorCount, t->value.text)) {
            t->tok = static_cast<uint8_t>(k->code);
            t->value.text = k->text;
        }
    } else if (rawCode == tcEndOfFile) {
        t->value.word = 0;
    }
}

// The next token becomes current, with the dot rule of this sub-grammar:
// after a ".", a word is an identifier (an extension), unless a second "."
// follows (a range).
void advance(bool* afterDot) {
    TokenNode* t = prsFetchToken();
    if (*afterDot) {
        *afterDot = false;
        if (t->tok == tcIdent || t->tok == tcIndexed) t->tok = tcIdent;
    } else if (t->tok == tcDot) {
        *afterDot = true;
    }
    prs.lastToken = t->tok;
    prs.current = t;
}

void dropCurrent() {
    tokFree(prs.current);
    prs.current = nullptr;
}

}  // namespace

void prsReset() {
    prs = EngineState{};
}

TokenList* prsPending() { return &prs.pending; }
void prsPutBack(TokenNode* token) { tokListPrepend(token, &prs.pending); }
int prsLastToken() { return prs.lastToken; }
bool prsAborting() { return prs.abort; }
bool prsStatementRefused() { return prs.refused; }
long prsTokensFetched() { return prs.fetched; }
long prsNodesVisited() { return prs.visited; }

TokenNode* prsFetchToken() {
    ++prs.fetched;
    if (TokenNode* t = tokListPopFirst(&prs.pending)) {
        if (!(t->flags & (tokSym | tokNum))) classify(t, t->tok);
        return t;
    }
    const LexerMode& mode = lexTopMode();
    if (!mode.token) errFatal(1009, nullptr);
    int code = mode.token(prs.text);
    TokenNode* t = tokNew();
    t->tok = static_cast<uint8_t>(code);
    if (code == tcEndOfFile) {
        t->value.word = 0;
        return t;
    }
    t->value.text = strIntern(prs.text.c_str());
    classify(t, code);
    return t;
}

namespace {

// A statement the pending list holds whole (a FUNCTION body at its call, a
// state machine's generated equations) is skipped there, through its ";",
// and the source's next statement is read as written. The token that failed
// is dropped by the top of the grammar: the current one, or, where a
// sub-grammar gave it back, the first of the pending list, which stays.
bool skipPendingStatement() {
    TokenNode* failed = prs.current ? nullptr : prs.pending.first;
    const TokenNode* end = failed ? failed->next : prs.pending.first;
    while (end && end->tok != tcSemicolon) end = end->next;
    if (!end) return false;
    if (failed) tokListPopFirst(&prs.pending);
    for (TokenNode* t; (t = tokListPopFirst(&prs.pending));) {
        const bool last = t == end;
        tokFree(t);
        if (last) break;
    }
    if (failed) tokListPrepend(failed, &prs.pending);
    return true;
}

}  // namespace

void prsRecover() {
    actStatementAbandoned();
    if (!skipPendingStatement()) lexTopMode().skip();
    wsReset();
    prs.abort = true;
}

namespace {

int runGrammar(int head);

}  // namespace

int prsRunGrammar(int head) {
    // Too deep: the engine's own bound, or the work stack's for a
    // sub-grammar that opens a list (brackets and calls).
    const bool opensList = prsNodes()[head].action == Act::wsPush;
    if (prs.depth >= maxDepth || (opensList && wsFull())) {
        syntaxError();
        prsRecover();
        return 0;
    }
    ++prs.depth;
    const int lists = wsDepth();
    const long taken = prs.taken;
    int r = runGrammar(head);
    --prs.depth;
    if (!r && !prs.abort) {
        if (prs.taken != taken) {
            // It failed after taking tokens (a list's stray ",", a "!" before
            // nothing): they cannot be given back for the caller's next
            // alternative, so the statement is invalid here.
            syntaxError();
            prsRecover();
        } else {
            // A clean failure leaves the work stack as it found it: the lists
            // its head opened (vars, var objects) are no list of the caller.
            while (wsDepth() > lists) wsDiscard();
        }
    }
    return r;
}

namespace {

int runGrammar(int head) {
    const GrammarNode* nodes = prsNodes();
    const GrammarNode& h = nodes[head];
    if (h.action != Act::none && actionsOn()) actRun(h.action, prs.current);
    const int base = h.psub;
    bool afterDot = false;
    int n = head + 1;
    for (;;) {
        // A sub-grammar never runs past its own nodes.
        if (n <= 0 || n >= prsNodeCount || prsHeadOf(n) != base) return 0;
        ++prs.visited;
        const GrammarNode& node = nodes[n];
        TokenNode* t = prs.current;
        if (node.ptoken == tcNameTok && t && (t->tok == tcIdent || t->tok == tcNumber || t->tok == tcIndexed))
            t->tok = tcNameTok;
        const uint16_t kind = node.pflags;
        bool ok = false;
        switch (kind) {
        case nkCall:
        case nkCallRecover:
        case nkCallSyntax:
            ok = prsRunGrammar(node.psub) != 0;
            break;
        case nkEnd:
            prsPutBack(prs.current);
            prs.current = nullptr;
            return 1;
        case nkFail:
            return 0;
        case nkSyntax:
            syntaxError();
            return 0;
        case nkHead:
            // A successor that is a head accepts nothing: the next node is tried.
            if (n != prsHeadOf(n)) errFatal(1010, nullptr);
            ok = false;
            break;
        case nkPredicate:
            ok = matches(node, t) && actionsOn() && actRun(node.action, t) != 0;
            break;
        case nkAnyToken:
            ok = t != nullptr;
            break;
        default:
            ok = matches(node, t);
            break;
        }
        // The end of the source where a node would take any token, or
        // inside a FUNCTION body: the statement cannot be completed.
        if (ok && t && t->tok == tcEndOfFile && head != sgTop && (kind == nkAnyToken || kind == nkMissing)) {
            errQueue(codeUnexpectedEnd, nullptr);
            prsRecover();
        }
        if (prs.abort) {
            if (head != sgTop) return 0;
            prs.abort = false;
            prs.refused = false;
            if (prs.current) dropCurrent();
            advance(&afterDot);
            n = base + node.psucc;
            continue;
        }
        bool forced = false;  // a kind 8 node that failed counts as accepted
        if (!ok) {
            switch (kind) {
            case nkOptional:
                return 1;
            case nkRequired:
                return 0;
            case nkMissing:
            case nkLast:
                missingSymbol(node.ptoken);
                prsRecover();
                return 1;
            case nkAccept:
                syntaxError();
                forced = true;
                break;
            case nkCallRecover:
                syntaxError();
                prsRecover();
                return 1;
            case nkTokenSyntax:
            case nkCallSyntax:
                syntaxError();
                ++n;
                continue;
            default:
                ++n;
                continue;
            }
        }
        // Accepted.
        const bool call = kind == nkCall || kind == nkCallRecover || kind == nkCallSyntax;
        if (!call) ++prs.taken;
        if (call) {
            if (node.action != Act::none && actionsOn()) actRun(node.action, nullptr);
            if (head == sgTop) {
                // A statement has ended, read whole or past a refused token.
                actStatementEnded();
                prs.refused = false;
            }
        } else if (kind == nkPredicate) {
            dropCurrent();
        } else {
            TokenNode* taken = prs.current;
            prs.current = nullptr;
            if (node.action != Act::none && actionsOn())
                actRun(node.action, taken);
            else
                tokFree(taken);
        }
        if (kind == nkLast) return 1;
        if (!prs.current) advance(&afterDot);
        n = forced ? head + 1 : base + node.psucc;
    }
}

}  // namespace

void prsParseTokens() {
    bool afterDot = false;
    advance(&afterDot);
    prsRunGrammar(sgTop);
}
