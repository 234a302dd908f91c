// Actions of the header items, ORDER, BASE, the vectors section and the
// simple statements. The lexer modes follow the file's structure through
// them: header text after a header keyword, vector mode inside VECTORS,
// statement-line mode after '$', the main mode between quotes. A vector is
// simulated the moment its line ends.
#include "statements.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine.h"
#include "errors.h"
#include "files/absfile.h"
#include "files/jedvectors.h"
#include "front/actions.h"
#include "front/control.h"
#include "front/lexer.h"
#include "front/lists.h"
#include "front/messages.h"
#include "front/order.h"
#include "front/parse.h"
#include "front/run.h"
#include "front/source.h"
#include "front/strstore.h"
#include "front/tables.h"
#include "front/variables.h"
#include "solist.h"

namespace {

constexpr size_t starLimit = 9;
constexpr int maxTraceLevel = 4;

struct Repeat {
    bool active = false;
    long counter = 0;
    long count = 0;
};

struct StatementState {
    int base = tcHex;
    uint8_t headerBits = 0;
    int headerKeyword = 0;   // the header item being read
    int traceLevel = 0;
    bool simulationOn = true;
    Repeat repeat;
    bool withinVectors = false;
    bool vectorsEntered = false;  // a vectors section has begun
    bool completing = false;  // a complete vector line is being simulated
    uint32_t vectorLine = 0;  // the file line of the vector being completed
    int quote = 0;            // the quote character of an open quoted number
    const char* quoted = nullptr;  // its number
    std::string stars;        // '*' between double quotes
    // The columns' test values before a line that runs no time, put back
    // after it: such a line sets nothing that a later OUT would test.
    std::vector<uint16_t> keptTests;
    bool testsKept = false;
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

// The width of the column group that the next test value goes to.
int nextColumnWidth() {
    const OrderState& o = ordState();
    if (o.values < o.count) return ordEntry(o.values).width;
    return 1;
}

// An unsigned decimal number of a statement; false when the text is none.
bool decimal(const char* text, unsigned long* value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtoul(text, &end, 10);
    return *end == '\0' && errno == 0 && text[0] != '-';
}

// Whether expanding the field in ORDER would reach the field itself again:
// a field among its own members, directly or through other fields.
struct FieldWalk {
    std::vector<const FieldEntry*> path;  // the fields being expanded
    std::vector<const FieldEntry*> done;  // fields known to end
};

const FieldEntry* cycleFrom(const FieldEntry* f, FieldWalk& walk) {
    for (const FieldEntry* p : walk.path)
        if (p == f) return f;
    for (const FieldEntry* d : walk.done)
        if (d == f) return nullptr;
    walk.path.push_back(f);
    for (const SimToken* m = f->members.first; m; m = m->next)
        if (const FieldEntry* inner = fldFind(m->text))
            if (const FieldEntry* c = cycleFrom(inner, walk)) return c;
    walk.path.pop_back();
    walk.done.push_back(f);
    return nullptr;
}

void orderReset() {
    OrderState& o = ordState();
    const bool clearValues = simVirtual();
    for (OrderEntry& e : o.entries) {
        const uint16_t actual = e.actual, test = e.test, simulated = e.simulated;
        tokListClear(&e.items);
        e = OrderEntry{};
        if (!clearValues) {
            e.actual = actual;
            e.test = test;
            e.simulated = simulated;
        }
    }
    ctlOrderReset();
    tokListClear(prsPending());
    o.header.clear();
    o.count = 0;
    o.values = 0;
    if (!o.entries.empty()) o.entries[0].width = 0;
}

void resetState() {
    engResetState();
    if (ordState().stateReset) ordState().stateReset();
}

void headerCheck() {
    if (stmt.headerBits == 0xFF) return;
    errWarn(smHeaderMissing, " ");
}

void simulateLine() {
    OrderState& o = ordState();
    if (o.values != o.count) errFatal(smInsufficient, nullptr);
    // $REPEAT 0; runs the line no time: it is read, never simulated, and
    // the values set before it stay.
    if (stmt.repeat.active && stmt.repeat.count == 0) {
        stmt.repeat.active = false;
        if (stmt.testsKept)
            for (size_t i = 0; i < stmt.keptTests.size(); ++i) ordEntry(static_cast<int>(i)).test = stmt.keptTests[i];
        stmt.testsKept = false;
        return;
    }
    stmt.completing = true;
    do {
        if (o.vectors >= ctlMaxVectors) errFatal(smSyntax, "too many vectors");
        engStep();
        lstVectorLine();
        if (simOption(optJedec)) jedVectorRecord();
        ++o.vectors;
        if (stmt.repeat.active && ++stmt.repeat.counter >= stmt.repeat.count) stmt.repeat.active = false;
    } while (stmt.repeat.active);
    stmt.completing = false;
}

// A list that a statement has used: its nodes go, its context is dropped.
void dropList() {
    tokListClear(ctxCurrent());
    ctxPop();
}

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
bool stmtCompleting() { return stmt.completing; }
bool stmtVectorsEntered() { return stmt.vectorsEntered; }
uint32_t stmtVectorLine() { return stmt.vectorLine; }
int stmtTraceLevel() { return stmt.traceLevel; }
bool stmtSimulationOn() { return stmt.simulationOn; }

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
    const bool field = width >= 2;
    if (!field) width = static_cast<int>(t.size()) * bits;
    SimList* values = tokListNew();
    if (t.empty()) return values;
    const TableEntry* letter = lexFindInTable(lexValues, lexValueCount, static_cast<unsigned char>(t[0]));
    if (letter && letter->code != tv0 && letter->code != tv1 && letter->code != tvC) {
        for (int i = 0; i < width; ++i) tokListAppend(tokMake(letter->code, letter->text), values);
        return values;
    }
    // The number in bytes, least significant first. On a single column it
    // takes as many columns as its digits have bits, and a value wider than
    // the columns left gives more values than they take (error 13 at the
    // end of the line); on a field it takes the field's columns, and a value
    // that does not fit is error 13, the field taking its low bits.
    std::vector<uint8_t> value;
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
        unsigned carry = static_cast<unsigned>(digit);
        for (uint8_t& b : value) {
            carry += b * static_cast<unsigned>(base);
            b = static_cast<uint8_t>(carry & 0xFF);
            carry >>= 8;
        }
        for (; carry != 0; carry >>= 8) value.push_back(static_cast<uint8_t>(carry & 0xFF));
    }
    const bool levels = quote == '"';
    tokListPrependBits(values, value, levels ? tvL : tv0, levels ? tvH : tv1);
    tokListPadFront(values, width, levels ? tvL : tv0);
    if (field && values->count > width) {
        // A line that is skipped (a branch not taken) is not checked.
        const std::string shown = static_cast<char>(quote) + t + static_cast<char>(quote);
        if (stmtActive()) errQueue(smExcessValue, shown.c_str());
        while (values->count > width) nodeFree(tokListPopFirst(values));
    }
    return values;
}

// Header items: the keyword's text up to ';' is one TEXT token, compared
// with the compiled design's text of the same item.
void actHeaderStart(SimToken*& tok) {
    stmt.headerKeyword = tok->code;
    lexPushModeOf(modeHeader);
}

void actHeaderCheck(SimToken*& tok) {
    const int index = headerIndex(stmt.headerKeyword);
    if (index >= 0 && tok->code == tcText) {
        stmt.headerBits |= static_cast<uint8_t>(1u << index);
        if (hdrTextsEqual(absHeaderText(index).c_str(), tok->text) != 0) errQueueWarning(smHeaderDiffers, "");
    }
    lexPopMode();
}

void actOrderBegin(SimToken*&) {
    stmt.withinVectors = false;
    if (ctlDepth() > 0) errFatal(smSyntax, "misplaced ORDER command");
    const bool first = !strOrderMarked();
    if (first) {
        headerCheck();
        strMarkOrder();
    } else {
        strCutToOrderMark();
    }
    orderReset();
    // The virtual build starts every later layout from the power-up state,
    // its JEDEC pin marks made again.
    if (simVirtual() && !first) {
        resetState();
        if (simOption(optJedec)) jedResetPins();
    }
}

void actOrderSignal(SimToken*& tok) {
    if (tok->code != tcIdent && tok->code != tcIndexed) return;
    OrderState& o = ordState();
    if (o.entries.empty()) return;
    if (const FieldEntry* f = fldFind(tok->text)) {
        FieldWalk walk;
        if (const FieldEntry* c = cycleFrom(f, walk)) errFatal(smSyntax, c->name.c_str());
        SimList* members = tokListCopy(&f->members);
        OrderEntry& next = ordEntry(o.count);
        next.width = static_cast<int16_t>(members->count);
        next.field = const_cast<FieldEntry*>(f);
        prsPutListBack(members);
        tokListFreeHead(members);
        return;
    }
    if (o.count >= absSymbolCount()) errFatal(smTooManySymbols, nullptr);
    const int sym = absFindSignal(tok->text);
    if (sym < 0) errFatal(smUnknownSymbol, tok->text);
    SymbolEntry& s = absSymbol(sym);
    OrderEntry& e = ordEntry(o.count);
    e.pin = s.pin;
    e.symbol = &s;
    e.sym = static_cast<int16_t>(sym);
    e.index = static_cast<int16_t>(o.count);
    const bool declaredPositive = (s.flags & tfDpol) == 0;
    const bool writtenPositive = (tok->flags & tokPositive) != 0;
    e.polMatch = declaredPositive == writtenPositive ? 1 : 0;
    e.col = 0;
    if (e.width == 0) e.width = 1;
    ++o.count;
    // kesta resets the state at the first ORDER signal after the library was
    // loaded; later layouts go on from the values the vectors left.
    if (o.count == 1 && engOrderStarted() && ordState().stateReset) ordState().stateReset();
    tok->flags = static_cast<uint8_t>(tok->flags & ~tokFromList);
    OrderEntry& after = ordEntry(o.count);
    after.width = 0;
    tokListClear(&after.items);
}

void actOrderItem(SimToken*& tok) {
    if (tok->code != tcString && tok->code != tcSpacing) return;
    OrderState& o = ordState();
    if (o.entries.empty()) return;
    tokListAppend(tok, &ordEntry(o.count).items);
    tok = nullptr;
}

void actOrderEnd(SimToken*&) {
    if (ordState().entries.empty()) return;
    lstColumns();
    vecHeaderBuild();
    varCreateForOrder();
}

void actBaseSet(SimToken*& tok) {
    if (!stmtActive()) return;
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
    stmt.vectorsEntered = true;
    if (simOption(optListing)) {
        const std::vector<std::string>& header = ordState().header;
        lstPutSo("\f\n");
        for (const std::string& line : header) lstPutSo(line + "\n");
        if (!header.empty()) lstPutSo(header[0] + "\n");
        if (FILE* so = lstSo()) std::fflush(so);
    }
    lexPushModeOf(modeVector);
}

void actVectorValue(SimToken*& tok) {
    OrderState& o = ordState();
    if (o.values >= o.count) {
        errQueue(smExcessValue, tok->text);
        return;
    }
    if (!stmtActive()) return;
    if (o.values == 0 && stmt.repeat.active && stmt.repeat.count == 0) {
        stmt.keptTests.clear();
        for (int i = 0; i < o.count; ++i) stmt.keptTests.push_back(ordEntry(i).test);
        stmt.testsKept = true;
    }
    ordEntry(o.values).test = tok->code;
    ++o.values;
}

void actVectorEnd(SimToken*&) {
    OrderState& o = ordState();
    if (o.values == 0 || !stmtActive()) return;
    // Its newline (or the end of the file) has ended the vector's line,
    // unless OUT completes the vector within its own line.
    const uint32_t at = srcTell();
    stmt.vectorLine = srcFileLine(srcColumn() == 0 && at > 0 ? at - 1 : at);
    simulateLine();
    stmt.vectorLine = 0;
    o.values = 0;
    stmt.quote = 0;
    stmt.quoted = nullptr;
    stmt.stars.clear();
}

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
    if (tok->text && srcBefore() == static_cast<unsigned char>(tok->text[0])) srcUnget(tok->text[0]);
    lexPopMode();
}

void actRepeat(SimToken*& tok) {
    unsigned long n = 0;
    if (!stmtActive() || tok->code != tcNumber) return;
    if (!decimal(tok->text, &n)) {
        errQueue(smNumber, tok->text);  // a count beyond every bound
        return;
    }
    stmt.repeat = Repeat{true, 0, static_cast<long>(n > 0x7fffffffUL ? 0x7fffffffUL : n)};
}

void actTrace(SimToken*& tok) {
    unsigned long n = 0;
    if (!stmtActive() || tok->code != tcNumber) return;
    if (!decimal(tok->text, &n) || n > maxTraceLevel) {
        errQueue(smTraceLevel, tok->text);
        stmt.traceLevel = 0;
        return;
    }
    stmt.traceLevel = static_cast<int>(n);
}

void actSimOn(SimToken*&) {
    if (stmtActive()) stmt.simulationOn = true;
}

void actSimOff(SimToken*&) {
    if (stmtActive()) stmt.simulationOn = false;
}

namespace {

// STUCKL and STUCKH: the product-term row whose first fuse is the id is
// held at the level for the rest of the run.
void stuck(SimToken*& tok, int8_t level) {
    if (!stmtActive() || tok->code != tcNumber || simVirtual()) return;
    unsigned long id = 0;
    const int term = decimal(tok->text, &id) && id <= 0xffffffffUL ? engFaultTerm(static_cast<uint32_t>(id)) : -1;
    if (term < 0)
        errQueue(smFaultId, tok->text);
    else
        engForceTerm(term, level);
}

}  // namespace

void actStuckLow(SimToken*& tok) { stuck(tok, 2); }
void actStuckHigh(SimToken*& tok) { stuck(tok, 3); }

// MSG and EXIT: the list's strings and spacings become one line.
void actMessage(SimToken*&) {
    if (stmtActive()) lstMessageLine(ctxCurrent());
    dropList();
}

void actExit(SimToken*&) {
    const bool active = stmtActive();
    if (active) lstMessageLine(ctxCurrent());
    dropList();
    if (active) prsSetAbort();
}
