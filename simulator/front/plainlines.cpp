// Plain vector lines are most of a long simulation input. Their items are
// read here straight from the input, each as the vectors grammar reads its
// token at the position that reads the next item of a line: a test value
// runs the action that takes it, a run of blanks nothing, the end of a line
// ends the line for the listing and then runs the action that simulates the
// vector, and a quoted number of letters and digits runs the quote actions,
// whose values come back as tokens on the pending list and are taken as the
// grammar takes them. The characters are read one by one through the input
// reader, so the line buffer and the column are what the grammar would have
// when each action runs. Whatever else comes is left to the grammar.
#include "plainlines.h"

#include <cstdint>
#include <string>

#include "actions.h"
#include "callouts.h"
#include "grammar.h"
#include "lexer.h"
#include "parse.h"
#include "source.h"
#include "strstore.h"
#include "tables.h"
#include "tokens.h"

namespace {

// A quoted number longer than this is left to the grammar.
constexpr uint32_t quotedLimit = 64;

// Not part of any reset: the tests set it around whole runs.
bool fastLines = true;

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isNameChar(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_'; }

// The token codes the vectors grammar takes as test values at the position
// that reads the next item (from its table), and the value each character
// stands for there (from the value table) when its code is one of them,
// looked up once.
struct ValueMap {
    bool taken[256] = {};
    const TableEntry* entry[256] = {};
};
ValueMap buildValues() {
    ValueMap m;
    const GrammarNode* nodes = prsNodes();
    for (int n = sgVectors + prsVectorsLoop; n < prsNodeCount && nodes[n].kind == nkAlt; ++n)
        if (nodes[n].action == Act::VectorValue && nodes[n].succ == prsVectorsLoop) m.taken[nodes[n].token] = true;
    for (int c = 0; c < 256; ++c) {
        const TableEntry* value = lexFindInTable(lexValues, lexValueCount, c);
        if (value && m.taken[value->code]) m.entry[c] = value;
    }
    return m;
}
const ValueMap& values() {
    static const ValueMap m = buildValues();
    return m;
}
bool isValueCode(int code) { return code >= 0 && code < 256 && values().taken[code]; }

// The action on a token of the fast path, as the grammar runs it; the token
// is the reader's own and never kept.
void run(Act action, SimToken& token) {
    if (!lexMode().actions) return;
    SimToken* t = &token;
    actRun(action, t);
}

void take(uint8_t code, const char* text, Act action) {
    SimToken token;
    token.code = code;
    token.text = text;
    run(action, token);
}

// The values a quoted number left on the pending list, as long as they are
// test values.
void takePending() {
    SimList* pending = prsPending();
    while (pending->first && isValueCode(pending->first->code) && !prsAborting()) {
        SimToken* t = tokListPopFirst(pending);
        run(Act::VectorValue, *t);
        nodeFree(t);
    }
}

// A number between quotes of the same kind, of letters, digits and '_'
// only, that the main scanner would read as a number or a name that is no
// keyword; false, with nothing read, for any other.
bool quotedNumber(int quote) {
    if (lexModeBelow() != modeMain && lexModeBelow() != modeLine) return false;
    std::string text;
    for (uint32_t i = 1;; ++i) {
        const int c = srcPeek(i);
        if (c == quote) break;
        if (!isNameChar(c) || i > quotedLimit) return false;
        text.push_back(static_cast<char>(c));
    }
    if (text.empty()) return false;
    bool letters = false;
    for (char c : text) letters = letters || !isDigit(c);
    if (letters && !isDigit(text.back()) && lexFindKeyword(text.c_str())) return false;

    const char* quoteText = quote == '"' ? "\"" : "'";
    const uint8_t quoteCode = quote == '"' ? tcDQuote : tcQuote;
    srcGet();
    take(quoteCode, quoteText, Act::QuoteOpen);
    for (size_t i = 0; i < text.size(); ++i) srcGet();
    take(tcValue, strIntern(text.c_str()), Act::QuoteValue);
    srcGet();
    take(quoteCode, quoteText, Act::QuoteClose);
    takePending();
    return true;
}

}  // namespace

// The actions of test values and blanks change neither the mode, the
// pending list nor the end of the parse; those of the line end and the
// quotes are followed by a look at all three.
void plnRead() {
    const ValueMap& map = values();
    while (fastLines && !prsAborting() && tokListIsEmpty(prsPending()) && lexCurrentMode() == modeVector) {
        for (;;) {
            const int c = srcPeek();
            const TableEntry* value = c >= 0 && c < 256 ? map.entry[c] : nullptr;
            if (isBlank(c)) {
                srcGet();
            } else if (value) {
                srcGet();
                take(value->code, value->text, Act::VectorValue);
            } else if (c == '\n') {
                srcGet();
                simCallouts().endOfLine(false);
                take(tcEol, nullptr, Act::VectorEnd);
                break;
            } else if ((c == '\'' || c == '"') && quotedNumber(c)) {
                break;
            } else {
                return;
            }
        }
    }
}

void plnUse(bool fast) { fastLines = fast; }
