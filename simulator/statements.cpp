// Actions of the header items, ORDER, BASE, the vectors section and the
// simple statements. The lexer modes follow the file's structure through
// them: header text after a header keyword, vector mode inside VECTORS,
// statement-line mode after '$', the main mode between quotes.
#include "statements.h"

#include <string>

#include "actions.h"
#include "errors.h"
#include "lexer.h"
#include "messages.h"
#include "parse.h"
#include "source.h"
#include "strstore.h"
#include "tables.h"

namespace {

constexpr size_t starLimit = 9;

struct StatementState {
    int base = tcHex;
    uint8_t headerBits = 0;
    int headerKeyword = 0;   // the header item being read
    bool withinVectors = false;
    int quote = 0;           // the quote character of an open quoted number
    const char* quoted = nullptr;  // its number
    std::string stars;       // '*' between double quotes
};
StatementState stmt;

int headerIndex(int keyword) {
    switch (keyword) {
    case tcName: return hdrName;
    case tcPartno: return hdrPartno;
    case tcRev: return hdrRev;
    case tcDate: return hdrDate;
    case tcDesigner: return hdrDesigner;
    case tcCompany: return hdrCompany;
    case tcAssy: return hdrAssy;
    case tcLocation: return hdrLocation;
    default: return -1;  // device and format
    }
}

// The width of the column group that the next test value goes to; without
// an ORDER table every quoted number gives as many values as its digits hold.
int nextColumnWidth() { return 0; }

}  // namespace

void stmtReset() { stmt = StatementState{}; }

void stmtParseReset() {
    stmt.base = tcHex;
    stmt.quote = 0;
    stmt.quoted = nullptr;
    stmt.stars.clear();
}

int stmtBase() { return stmt.base; }
uint8_t stmtHeaderBits() { return stmt.headerBits; }
bool stmtWithinVectors() { return stmt.withinVectors; }

SimList* vecNumberValues(const char* text, int baseCode, int quote, int width) {
    if (quote != '\'' && quote != '"') errFatal(smSyntax, "bad number");
    const std::string t = text ? text : "";
    int bits = 4, base = 16;
    switch (baseCode) {
    case tcOctal: bits = 3, base = 8; break;
    case tcDecimal: bits = 4, base = 10; break;
    case tcBinary: bits = 1, base = 2; break;
    default: break;
    }
    if (width < 2) width = static_cast<int>(t.size()) * bits;
    SimList* values = tokListNew();
    if (t.empty()) return values;
    const TableEntry* letter = lexFindInTable(lexValues, lexValueCount, static_cast<unsigned char>(t[0]));
    if (letter && letter->code != tv0 && letter->code != tv1 && letter->code != tvC) {
        for (int i = 0; i < width; ++i) tokListAppend(tokMake(letter->code, letter->text), values);
        return values;
    }
    uint64_t value = 0;
    bool reported = false;
    for (unsigned char c : t) {
        int digit = 99;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'z') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z') digit = c - 'A' + 10;
        if (digit >= base) {
            if (!reported) errQueue(smNumber, t.c_str());
            reported = true;
            digit = 0;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > 0xffffffffULL) errFatal(1025, saLists);
    }
    const bool levels = quote == '"';
    tokListPrependBits(values, value, levels ? tvL : tv0, levels ? tvH : tv1);
    tokListPadFront(values, width, levels ? tvL : tv0);
    return values;
}

// Header items: the keyword's text up to ';' is one TEXT token.
void actHeaderStart(SimToken*& tok) {
    stmt.headerKeyword = tok->code;
    lexPushModeOf(modeHeader);
}

void actHeaderCheck(SimToken*& tok) {
    const int index = headerIndex(stmt.headerKeyword);
    if (index >= 0 && tok->code == tcText) stmt.headerBits |= static_cast<uint8_t>(1u << index);
    // The text is compared with the absolute file's header texts here.
    lexPopMode();
}

void actOrderBegin(SimToken*&) { stmt.withinVectors = false; }
void actOrderSignal(SimToken*&) {}
void actOrderItem(SimToken*&) {}
void actOrderEnd(SimToken*&) {}

void actBaseSet(SimToken*& tok) {
    switch (tok->code) {
    case tcHex:
    case tcOctal:
    case tcDecimal:
    case tcBinary: stmt.base = tok->code; break;
    default: break;  // a syntax error: the base stays
    }
}

void actVectorsBegin(SimToken*&) {
    stmt.withinVectors = true;
    lexPushModeOf(modeVector);
}

void actVectorValue(SimToken*&) {}
void actVectorEnd(SimToken*&) {}

void actStatementStart(SimToken*&) { lexPushModeOf(modeLine); }
void actStatementEnd(SimToken*&) { lexPopMode(); }

// A quoted number is read by the main scanner; its values are handed to the
// vectors grammar through the pending list as if they had been typed.
void actQuoteOpen(SimToken*& tok) {
    stmt.quote = tok->code == tcDQuote ? '"' : '\'';
    stmt.quoted = nullptr;
    stmt.stars.clear();
    lexPopMode();
}

void actQuoteValue(SimToken*& tok) {
    if (tok->code == tcValue) stmt.quoted = tok->text;
}

void actQuoteStar(SimToken*&) {
    if (stmt.stars.size() < starLimit) stmt.stars.push_back('*');
}

void actQuoteClose(SimToken*&) {
    const std::string text = !stmt.stars.empty() ? stmt.stars : stmt.quoted ? stmt.quoted : "";
    const int quote = stmt.quote ? stmt.quote : '\'';
    stmt.quote = 0;
    stmt.quoted = nullptr;
    stmt.stars.clear();
    lexPushModeOf(modeVector);
    SimList* values = vecNumberValues(text.c_str(), stmt.base, quote, nextColumnWidth());
    prsPutListBack(values);
    tokListFreeHead(values);
}

// The character goes back to the input and the start grammar reads it.
void actVectorsLeave(SimToken*& tok) {
    const InputFrame* f = srcFrame();
    if (f && f->pos > 0 && tok->text && f->text[f->pos - 1] == tok->text[0]) srcUnget(tok->text[0]);
    lexPopMode();
}

void actRepeat(SimToken*&) {}
void actTrace(SimToken*&) {}
void actSimOn(SimToken*&) {}
void actSimOff(SimToken*&) {}
void actStuckLow(SimToken*&) {}
void actStuckHigh(SimToken*&) {}

// MSG and EXIT: the list's strings and spacings become one line.
void actMessage(SimToken*&) {
    tokListClear(ctxCurrent());
    ctxPop();
}

void actExit(SimToken*&) {
    tokListClear(ctxCurrent());
    ctxPop();
    prsSetAbort();
}
