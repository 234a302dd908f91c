// The grammar engine walks the node table: each node tests the token in hand
// (or runs a sub-grammar on it); a match runs the node's action and fetches
// the next token, a mismatch does what the node's kind says. Actions run as
// nodes are passed, so the input is executed while it is read.
#include "parse.h"

#include <cstdio>
#include <string>
#include <unordered_map>

#include "actions.h"
#include "callouts.h"
#include "errors.h"
#include "grammar.h"
#include "lexer.h"
#include "lists.h"
#include "messages.h"
#include "plainlines.h"
#include "run.h"
#include "source.h"
#include "strstore.h"
#include "tables.h"

namespace {

struct ParseState {
    SimList pending;
    bool abort = false;
    bool closed = false;  // a recovery has ended the statement being read
    bool running = false;
    std::string text;  // the token text the scanner fills
    // Whether a keyword's spelling is a signal of the design, by spelling.
    std::unordered_map<std::string, bool> signalWords;
};
ParseState prs;

void release(SimToken*& tok) {
    nodeFree(tok);
    tok = nullptr;
}

// Runs an action on the token it is given and releases what the action left.
void runAction(Act action, SimToken*& tok) {
    if (action != Act::none && lexMode().actions) actRun(action, tok);
    release(tok);
}

const char* textOf(const SimToken* tok) { return tok && tok->text ? tok->text : ""; }

void syntaxError(const SimToken* tok) { errQueue(smSyntax, textOf(tok)); }

// A statement closed by a recovery inside one of its sub-grammars ends
// there: the sub-grammars between give up (their call nodes' actions still
// run, so every list context they opened is closed) up to the grammar that
// reads statements, the start grammar or a vectors section, which goes on
// with the next token. What a statement left open is dropped.
bool statementEnded(int head) {
    if (head != sgStart && head != sgVectors) return false;
    prs.closed = false;
    while (ctxLevel() > 0) {
        tokListClear(ctxCurrent());
        ctxPop();
    }
    // Only the end of a '$' line stays, which the vectors section reads next.
    SimList kept;
    while (SimToken* t = tokListPopFirst(&prs.pending)) {
        if (head == sgVectors && t->code == tcEol)
            tokListAppend(t, &kept);
        else
            nodeFree(t);
    }
    tokListJoin(&prs.pending, &kept);
    return true;
}

// A statement whose list is its last part stands after a recovery inside
// that list: the elements read before the error are its elements, and it
// ends at the statement end the recovery skipped to, given back to it as a
// ';'. A condition cannot: its relation and value were skipped with the
// rest, so it is ended as above.
bool standsAfterList(int head) { return head == sgOrder || head == sgExit || head == sgMsg || head == sgVar; }

// A word that the design declares as a signal (a pin, node or field), as
// it is spelled.
bool isSignalWord(const std::string& word) {
    const auto known = prs.signalWords.find(word);
    if (known != prs.signalWords.end()) return known->second;
    const auto findSignal = simCallouts().findSignal;
    const bool signal = findSignal && findSignal(word.c_str()) >= 0;
    prs.signalWords.emplace(word, signal);
    return signal;
}

bool matchesValue(const SimToken* tok) {
    return tok->code == tcNumber || tok->code == tcIdent || tok->code == tcIndexed || tok->code == tcValue;
}

}  // namespace

void prsReset() {
    prs = ParseState{};
}

bool prsRunning() { return prs.running; }
SimList* prsPending() { return &prs.pending; }
void prsPutBack(SimToken* tok) { tokListPrepend(tok, &prs.pending); }
void prsPutListBack(SimList* list) { tokListJoinFront(&prs.pending, list); }
void prsSetAbort() { prs.abort = true; }
bool prsAborting() { return prs.abort; }

SimToken* prsFetchToken() {
    if (SimToken* t = tokListPopFirst(&prs.pending)) return t;
    const LexerMode& mode = lexMode();
    if (!mode.token) errFatal(1008, saParser);
    const int code = mode.token(prs.text);
    SimToken* t = tokNew();
    t->code = static_cast<uint8_t>(code);
    const TableEntry* entry = nullptr;
    switch (code) {
    case tcPunct:
        entry = lexFindInTable(lexPunctuation, lexPunctuationCount, static_cast<unsigned char>(prs.text[0]));
        break;
    case tcChar:
        entry = lexFindInTable(lexValues, lexValueCount, static_cast<unsigned char>(prs.text[0]));
        if (!entry)
            entry = lexFindInTable(lexPunctuation, lexPunctuationCount, static_cast<unsigned char>(prs.text[0]));
        break;
    case tcIdent: entry = lexFindKeyword(prs.text.c_str()); break;
    case tcVectorSlash: nodeFree(t); errFatal(smSyntax, prs.text.c_str());
    default: break;
    }
    if (entry && code == tcIdent && isSignalWord(prs.text)) {
        // The keyword, unless a name stands where it is read.
        t->code = entry->code;
        t->text = strIntern(prs.text.c_str());
        t->flags |= tokSignalWord;
    } else if (entry) {
        t->code = entry->code;
        t->text = entry->text;
    } else {
        t->text = strIntern(prs.text.c_str());
    }
    if (code == tcMalformed) syntaxError(t);
    return t;
}

void prsRecover(int node, SimToken*& tok) {
    std::fflush(stdout);
    // Skip to the end of the statement, unless the failing token was that
    // end: a ';' of the main mode has ended it already, and an end of line
    // is left for the line's own end to read.
    const LexMode mode = lexCurrentMode();
    if (tok && tok->code == tcEol && mode != modeMain)
        prsPutBack(tokMake(tcEol, nullptr));
    else if (!(tok && mode == modeMain && tok->code == tcSemicolon && tok->text && tok->text[0] == ';'))
        lexSkip();
    runAction(prsNodes()[node].action, tok);
    prs.closed = true;
    std::fflush(stdout);
}

bool prsRunGrammar(int head, SimToken*& tok) {
    if (prs.abort) return true;
    const GrammarNode* nodes = prsNodes();
    const GrammarNode& h = nodes[head];
    if (h.action != Act::none && lexMode().actions) {
        SimToken* seen = tok;  // a head's action looks at the token, never keeps it
        actRun(h.action, seen);
    }
    int n = head + h.succ;
    for (;;) {
        const GrammarNode& node = nodes[n];
        if (node.kind == nkHead) errFatal(1007, saParser);
        // A keyword spelled as a signal of the design is a name wherever
        // a name or a value stands.
        if ((node.token == tcIdent || node.token == tcValue) && (tok->flags & tokSignalWord)) tok->code = tcIdent;
        if (node.token == tcValue && matchesValue(tok)) tok->code = tcValue;
        bool matched;
        switch (node.kind) {
        case nkCall:
        case nkMustCall: matched = prsRunGrammar(node.sub, tok); break;
        case nkAccept:
            prsPutBack(tok);
            tok = nullptr;
            return true;
        case nkFail: return false;
        case nkReject: syntaxError(tok); return false;
        default: matched = tok->code == node.token; break;
        }
        if (!matched) {
            switch (node.kind) {
            case nkAlt:
            case nkCall: ++n; continue;
            case nkOptEnd:
                prsPutBack(tok);
                tok = nullptr;
                return true;
            case nkLead: return false;
            case nkRestart:
                syntaxError(tok);
                runAction(node.action, tok);
                tok = prsFetchToken();
                n = head + 1;
                continue;
            case nkExpect:
                errQueue(smMissing, lexKeywordText(node.token));
                n = head + node.succ;
                continue;
            default:  // must, end, must-call
                syntaxError(tok);
                prsRecover(n, tok);
                return true;
            }
        }
        if (node.kind == nkCall || node.kind == nkMustCall) {
            const bool stands = prs.closed && node.sub == sgList && standsAfterList(head);
            if (stands) {
                prs.closed = false;
                prsPutBack(tokMake(tcSemicolon, ";"));
            }
            SimToken* nothing = nullptr;
            runAction(node.action, nothing);
            if (prs.closed && !statementEnded(head)) return true;
        } else {
            runAction(node.action, tok);
        }
        if (prs.abort || node.kind == nkEnd) return true;
        if (head == sgVectors && node.succ == prsVectorsLoop) plnRead();
        tok = prsFetchToken();
        n = head + node.succ;
    }
}

void simParse() {
    lexResetModes();
    srcOpen(simFileName(".si"));
    lstParseReset();
    simCallouts().parseReset();
    prs.running = true;
    prs.abort = false;
    prs.closed = false;
    SimToken* tok = prsFetchToken();
    prsRunGrammar(sgStart, tok);
    nodeFree(tok);
    tokListClear(&prs.pending);
    // Messages raised after the last line was ended belong to one more line.
    if (errQueued() > 0 || !srcLineText().empty()) simCallouts().endOfLine(false);
    prs.running = false;
    srcClose();
}
