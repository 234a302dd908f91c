// TABLE rows as generated APPEND statements. The row's input values are
// read in a bit context (values code 98, ranges 96/97), so the generated
// match goes through the range and match logic like any written one.
#include "table.h"

#include "errors.h"
#include "ranges.h"
#include "reader/keywords.h"
#include "reader/numbers.h"

namespace {

constexpr int codeInvalidTable = 26;

TableState tbl;

void addKeyword(TokenList* out, int code) { tokListAppend(tokNewKeyword(code), out); }

void join(TokenList* dst, TokenList* src) {
    tokListJoin(dst, src);
    tokListClearHead(src);
    tokListRelease(src);
}

// Moves the nodes of a list into a new head and leaves the list empty.
TokenList* takeNodes(TokenList* list) {
    TokenList* kept = tokListCopyHead(list);
    tokListClearHead(list);
    return kept;
}

void keep(TokenList** slot, TokenList* list) {
    tokListFree(*slot);
    *slot = list;
}

void appendNumber(TokenList* out, const NumberPair& pair) { rngAppendNumber(out, pair, numBestBase(pair)); }

}  // namespace

const TableState& tblState() { return tbl; }

void tblReset() { tbl = TableState{}; }

TokenList* tblVarList(const TokenList* vars) {
    TokenList* out = tokListNew();
    addKeyword(out, tcOpenBracket);
    TokenNode* comma = tokNewKeyword(tcComma);
    join(out, rngVarStream(vars, comma));
    tokFree(comma);
    addKeyword(out, tcCloseBracket);
    return out;
}

TokenList* tblBuildRow(const TokenList* inputs, const TokenList* outputs, const TokenList* inValues,
                       const NumberPair& outValue) {
    TokenList* row = tokListNew();
    addKeyword(row, tcAppend);
    join(row, tblVarList(outputs));
    addKeyword(row, tcEquals);
    addKeyword(row, tcOdel);
    appendNumber(row, outValue);
    addKeyword(row, tcAnd);
    join(row, tblVarList(inputs));
    addKeyword(row, tcColon);
    const TokenNode* first = inValues->first;
    if (inValues->count == 1 && first->tok != tcRangeStart) {
        appendNumber(row, *first->value.num);
    } else {
        // One prefix stands before the list, but every entry carries its
        // own as well: entries whose best bases differ would otherwise be
        // read in the first one's base.
        const NumberPair& lead = *first->value.num;
        addKeyword(row, tcApostrophe);
        tokListAppend(tokNewText(numBaseLetter(numBestBase(lead)), tcIdent), row);
        addKeyword(row, tcApostrophe);
        addKeyword(row, tcOpenBracket);
        for (const TokenNode* t = first; t; t = t->next) {
            if (t->tok == tcRangeEnd) {
                addKeyword(row, tcDot);
                addKeyword(row, tcDot);
            } else if (t != first) {
                addKeyword(row, tcComma);
            }
            appendNumber(row, *t->value.num);
        }
        addKeyword(row, tcCloseBracket);
    }
    addKeyword(row, tcFdel);
    return row;
}

void tblInputVars() {
    keep(&tbl.inputs, takeNodes(wsTop()));
    numSetBase(tcHex);
    numSetBitContext(true);
    wsPop();
}

void tblOutputVars() {
    keep(&tbl.outputs, takeNodes(wsTop()));
    // Each row's value is spread over the outputs as a number assigned to
    // them: indexed outputs by index, plain ones by position.
    if (rngMixedList(tbl.outputs)) rngWarnMixed();
    wsPop();
}

void tblRowInput() {
    keep(&tbl.rowInput, takeNodes(numList()));
    numSetBase(tcHex);
    numSetBitContext(false);
}

void tblRowOutputTo(TokenList* pending) {
    TokenList* values = numList();
    // A row's output is one number; with more, the first is taken.
    if (values->count != 1) errQueue(codeInvalidTable, nullptr);
    keep(&tbl.rowOutput, takeNodes(values));
    numSetBase(tcHex);
    numSetBitContext(true);
    if (!tbl.rowOutput->first || !tbl.rowInput || !tbl.rowInput->first) return;
    const TokenNode* out = tbl.rowOutput->first;
    rngPutInFront(pending, tblBuildRow(tbl.inputs, tbl.outputs, tbl.rowInput, *out->value.num));
}

void tblEnd(TokenNode* token) {
    tokFree(token);
    keep(&tbl.inputs, nullptr);
    keep(&tbl.outputs, nullptr);
    keep(&tbl.rowInput, nullptr);
    keep(&tbl.rowOutput, nullptr);
    numSetBase(tcHex);
    numSetBitContext(false);
}
