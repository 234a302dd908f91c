// The signal-list actions: each element is appended to the current list
// context with its sense; a range adds the indexed names between its two
// ends; a group's elements join the list where the group stands. FIELD
// collects its members the same way, with '!' before '[' inverting the
// sense of every member.
#include "lists.h"

#include <deque>

#include "actions.h"
#include "callouts.h"
#include "errors.h"
#include "lexer.h"
#include "messages.h"
#include "parse.h"
#include "strstore.h"
#include "tables.h"

namespace {

// Indices are 16-bit, so a range holds at most 65536 names.
constexpr long maxIndex = 65535;

struct ListState {
    bool elementPositive = true;  // cleared by '!' for the next element
    bool fieldPositive = true;    // cleared by FIELD's '!' before '['
    bool rangePending = false;
    std::string rangeBase;
    int rangeStart = 0;
    uint8_t rangeFlags = 0;
    std::deque<FieldEntry> fields;  // stable addresses
    FieldEntry* firstField = nullptr;
    FieldEntry* lastField = nullptr;
    FieldEntry* fieldTarget = nullptr;  // the FIELD statement being read
};
ListState lists;

uint8_t elementFlags() {
    uint8_t flags = tokFromList;
    if (lists.elementPositive == lists.fieldPositive) flags |= tokPositive;
    lists.elementPositive = true;
    return flags;
}

// The value of the digits that end the text; error 2 and 0 without any.
int trailingIndex(const char* text) {
    const std::string t = text ? text : "";
    size_t start = t.size();
    while (start > 0 && t[start - 1] >= '0' && t[start - 1] <= '9') --start;
    if (start == t.size()) {
        errQueue(smNumber, t.c_str());
        return 0;
    }
    long value = 0;
    for (size_t i = start; i < t.size(); ++i) {
        value = value * 10 + (t[i] - '0');
        if (value > maxIndex) {
            errQueue(smNumber, t.c_str());
            return 0;
        }
    }
    return static_cast<int>(value);
}

void append(SimToken*& tok, uint8_t code, uint8_t flags) {
    tok->code = code;
    tok->flags = flags;
    tokListAppend(tok, ctxCurrent());
    tok = nullptr;
}

}  // namespace

void lstListsReset() { lists = ListState{}; }

void lstParseReset() {
    lists.elementPositive = lists.fieldPositive = true;
    lists.rangePending = false;
    lists.fieldTarget = nullptr;
}

FieldEntry* fldFind(const char* name) {
    if (!name) return nullptr;
    for (FieldEntry* f = lists.firstField; f; f = f->next)
        if (f->name == name) return f;
    return nullptr;
}

FieldEntry* fldNew(const char* name, bool* duplicate) {
    if (FieldEntry* f = fldFind(name)) {
        errQueue(smFieldDefined, name);
        if (duplicate) *duplicate = true;
        return f;
    }
    if (duplicate) *duplicate = false;
    FieldEntry& f = lists.fields.emplace_back();
    f.name = name ? name : "";
    if (lists.lastField)
        lists.lastField->next = &f;
    else
        lists.firstField = &f;
    lists.lastField = &f;
    return &f;
}

FieldEntry* fldFirst() { return lists.firstField; }

void actListBegin(SimToken*&) { ctxPush(); }

void actListNegate(SimToken*&) { lists.elementPositive = false; }

void actListElement(SimToken*& tok) { append(tok, tcIdent, elementFlags()); }

void actListIndexed(SimToken*& tok) {
    if (tok->code != tcIndexed && tok->code != tcNumber) {
        lists.rangePending = false;  // a list given up after a syntax error
        return;
    }
    const int index = trailingIndex(tok->text);
    if (!lists.rangePending) {
        lists.rangeBase = strStripIndex(tok->text);
        lists.rangeStart = index;
        const uint8_t flags = elementFlags();
        lists.rangeFlags = flags;
        append(tok, tcIndexed, flags);
        return;
    }
    lists.rangePending = false;
    lists.elementPositive = true;
    // More names than the design has signals can stand for nothing.
    const long names = index > lists.rangeStart ? index - lists.rangeStart : lists.rangeStart - index;
    if (names + 1 > simCallouts().symbolCount()) errFatal(smTooManySymbols, nullptr);
    SimList* range = tokListRange(lists.rangeBase.c_str(), lists.rangeStart, index, tcIndexed, lists.rangeFlags);
    tokListJoin(ctxCurrent(), range);
    tokListFreeHead(range);
}

void actListRange(SimToken*&) { lists.rangePending = true; }

void actListStringStart(SimToken*&) { lexPushModeOf(modeString); }

void actListString(SimToken*& tok) {
    if (tok->code == tcText) append(tok, tcString, 0);
    lexPopMode();
}

void actListSpacing(SimToken*& tok) { append(tok, tcSpacing, 0); }

void actListToPending(SimToken*&) {
    prsPutListBack(ctxCurrent());
    ctxPop();
}

// A group's own context joins the enclosing one, which stays current.
void actGroupEnd(SimToken*&) {
    SimList* group = ctxCurrent();
    ctxPop();
    tokListJoin(ctxCurrent(), group);
    tokListClearHead(group);
}

// A name of the design's own signals is taken: as a field it would stand
// for other columns in ORDER than the signal of that name.
void actFieldBegin(SimToken*& tok) {
    lists.fieldTarget = nullptr;
    if (tok->code != tcIdent) return;
    const auto findSignal = simCallouts().findSignal;
    if (!fldFind(tok->text) && findSignal && findSignal(tok->text) >= 0) {
        errQueue(smFieldDefined, tok->text);
        return;
    }
    lists.fieldTarget = fldNew(tok->text);
}

void actFieldNegate(SimToken*&) { lists.fieldPositive = false; }

// The collected members go to the field; a field named again gets the new
// members in place of the old.
void actFieldEnd(SimToken*&) {
    SimList* members = ctxCurrent();
    if (FieldEntry* f = lists.fieldTarget) {
        tokListClear(&f->members);
        tokListCopyHead(&f->members, members);
    } else {
        tokListClear(members);
    }
    tokListClearHead(members);
    ctxPop();
    lists.elementPositive = lists.fieldPositive = true;
}

void actFieldClose(SimToken*&) {
    lists.elementPositive = lists.fieldPositive = true;
    lists.fieldTarget = nullptr;
}
