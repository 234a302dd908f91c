// The grammar's actions. Each receives the current token: an action that
// keeps it (appends it to a list, puts it back in front of the pending
// list) sets the pointer to null, and the engine releases whatever is left.
// After a syntax error an action also runs on the token that failed, which
// may be any token (the end of the file included), so that its statement is
// closed as if it had ended there. The action of a call node gets none.
#pragma once

#include <cstdint>

struct SimToken;

enum class Act : uint8_t {
    none,
    // header items
    HeaderStart, HeaderCheck,
    // signal lists and FIELD
    ListBegin, ListNegate, ListElement, ListIndexed, ListRange, ListStringStart, ListString, ListSpacing,
    ListToPending, GroupEnd, FieldBegin, FieldNegate, FieldEnd, FieldClose,
    // ORDER and BASE
    OrderBegin, OrderSignal, OrderItem, OrderEnd, BaseSet,
    // the vectors section
    VectorsBegin, VectorValue, VectorEnd, StatementStart, StatementEnd, QuoteOpen, QuoteValue, QuoteStar,
    QuoteClose, VectorsLeave,
    // simple statements
    Repeat, Trace, SimOn, SimOff, StuckLow, StuckHigh, Message, Exit,
    // conditions and loops
    IfBegin, WhileBegin, UntilBegin, CondElement, CondRelation, CondQuote, CondLetters, CondNumber,
    CondQuoteEnd, IfTest, WhileTest, UntilTest, Else, Endif, DoBegin, Endw, ForBegin, ForIndex, ForFrom,
    ForTo, ForBody, Endf,
    // variables, SET, COMP, OUT
    VarDeclare, VarMembers, SetTarget, SetText, SetEnd, SetNumber, CompTarget, CompOperator, CompOperand,
    CompNumber, CompOpen, CompClose, CompEnd, Out,
    // macros
    MacroBegin, MacroName, MacroParam, MacroBody, Mend, CallBegin, CallComma, CallWord, CallQuote,
    CallQuoted, CallClose, CallEnd,
    count
};

using ActionFn = void (*)(SimToken*& tok);

void actRun(Act action, SimToken*& tok);
const char* actName(Act action);

// Header, ORDER, BASE, vectors and the simple statements (statements.cpp).
void actHeaderStart(SimToken*& tok);
void actHeaderCheck(SimToken*& tok);
void actOrderBegin(SimToken*& tok);
void actOrderSignal(SimToken*& tok);
void actOrderItem(SimToken*& tok);
void actOrderEnd(SimToken*& tok);
void actBaseSet(SimToken*& tok);
void actVectorsBegin(SimToken*& tok);
void actVectorValue(SimToken*& tok);
void actVectorEnd(SimToken*& tok);
void actStatementStart(SimToken*& tok);
void actStatementEnd(SimToken*& tok);
void actQuoteOpen(SimToken*& tok);
void actQuoteValue(SimToken*& tok);
void actQuoteStar(SimToken*& tok);
void actQuoteClose(SimToken*& tok);
void actVectorsLeave(SimToken*& tok);
void actRepeat(SimToken*& tok);
void actTrace(SimToken*& tok);
void actSimOn(SimToken*& tok);
void actSimOff(SimToken*& tok);
void actStuckLow(SimToken*& tok);
void actStuckHigh(SimToken*& tok);
void actMessage(SimToken*& tok);
void actExit(SimToken*& tok);

// Signal lists and FIELD (lists.cpp).
void actListBegin(SimToken*& tok);
void actListNegate(SimToken*& tok);
void actListElement(SimToken*& tok);
void actListIndexed(SimToken*& tok);
void actListRange(SimToken*& tok);
void actListStringStart(SimToken*& tok);
void actListString(SimToken*& tok);
void actListSpacing(SimToken*& tok);
void actListToPending(SimToken*& tok);
void actGroupEnd(SimToken*& tok);
void actFieldBegin(SimToken*& tok);
void actFieldNegate(SimToken*& tok);
void actFieldEnd(SimToken*& tok);
void actFieldClose(SimToken*& tok);

// Conditions, loops, variables, SET, COMP, OUT and macros (control.cpp).
void actIfBegin(SimToken*& tok);
void actWhileBegin(SimToken*& tok);
void actUntilBegin(SimToken*& tok);
void actCondElement(SimToken*& tok);
void actCondRelation(SimToken*& tok);
void actCondQuote(SimToken*& tok);
void actCondLetters(SimToken*& tok);
void actCondNumber(SimToken*& tok);
void actCondQuoteEnd(SimToken*& tok);
void actIfTest(SimToken*& tok);
void actWhileTest(SimToken*& tok);
void actUntilTest(SimToken*& tok);
void actElse(SimToken*& tok);
void actEndif(SimToken*& tok);
void actDoBegin(SimToken*& tok);
void actEndw(SimToken*& tok);
void actForBegin(SimToken*& tok);
void actForIndex(SimToken*& tok);
void actForFrom(SimToken*& tok);
void actForTo(SimToken*& tok);
void actForBody(SimToken*& tok);
void actEndf(SimToken*& tok);
void actVarDeclare(SimToken*& tok);
void actVarMembers(SimToken*& tok);
void actSetTarget(SimToken*& tok);
void actSetText(SimToken*& tok);
void actSetEnd(SimToken*& tok);
void actSetNumber(SimToken*& tok);
void actCompTarget(SimToken*& tok);
void actCompOperator(SimToken*& tok);
void actCompOperand(SimToken*& tok);
void actCompNumber(SimToken*& tok);
void actCompOpen(SimToken*& tok);
void actCompClose(SimToken*& tok);
void actCompEnd(SimToken*& tok);
void actOut(SimToken*& tok);
void actMacroBegin(SimToken*& tok);
void actMacroName(SimToken*& tok);
void actMacroParam(SimToken*& tok);
void actMacroBody(SimToken*& tok);
void actMend(SimToken*& tok);
void actCallBegin(SimToken*& tok);
void actCallComma(SimToken*& tok);
void actCallWord(SimToken*& tok);
void actCallQuote(SimToken*& tok);
void actCallQuoted(SimToken*& tok);
void actCallClose(SimToken*& tok);
void actCallEnd(SimToken*& tok);
