// Actions of the control statements of '$' lines: conditions, loops,
// variables, SET, COMP, OUT and macros. A macro's body is skipped where it
// is defined, and ENDW hands the end of its line back to the '$' line.
#include "control.h"

#include "actions.h"
#include "errors.h"
#include "messages.h"
#include "parse.h"
#include "source.h"
#include "tables.h"
#include "tokens.h"

namespace {

struct ControlState {
    uint32_t bodyPosition = 0;  // input position after the latest MACRO's ';'
};
ControlState ctl;

}  // namespace

void ctlReset() { ctl = ControlState{}; }

uint32_t ctlLastBodyPosition() { return ctl.bodyPosition; }

// Without conditions and loops every statement takes effect.
bool stmtActive() { return true; }
int nestDepth() { return 0; }
void ctlOrderReset() {}
void ctlOrderVariables() {}

// The body is read and dropped up to the keyword mend, which goes back for
// the MACRO statement's own end.
void actMacroBody(SimToken*&) {
    ctl.bodyPosition = srcTell();
    for (;;) {
        SimToken* t = prsFetchToken();
        const int code = t->code;
        if (code == tcMend) {
            prsPutBack(t);
            return;
        }
        nodeFree(t);
        if (code == tcMacro) errFatal(smSyntax, "misplaced macro definition");
        if (code == tcEof) errFatal(smSyntax, "unexpected end of file");
    }
}

void actEndw(SimToken*& tok) {
    if (tok->code == tcEol) {
        prsPutBack(tok);
        tok = nullptr;
    }
}

void actIfBegin(SimToken*&) {}
void actWhileBegin(SimToken*&) {}
void actUntilBegin(SimToken*&) {}
void actCondElement(SimToken*&) {}
void actCondRelation(SimToken*&) {}
void actCondQuote(SimToken*&) {}
void actCondLetters(SimToken*&) {}
void actCondNumber(SimToken*&) {}
void actCondQuoteEnd(SimToken*&) {}
void actIfTest(SimToken*&) {}
void actWhileTest(SimToken*&) {}
void actUntilTest(SimToken*&) {}
void actElse(SimToken*&) {}
void actEndif(SimToken*&) {}
void actDoBegin(SimToken*&) {}
void actForBegin(SimToken*&) {}
void actForIndex(SimToken*&) {}
void actForFrom(SimToken*&) {}
void actForTo(SimToken*&) {}
void actForBody(SimToken*&) {}
void actEndf(SimToken*&) {}
void actVarDeclare(SimToken*&) {}
// The members go to the variable declared; the list's context is dropped.
void actVarMembers(SimToken*&) {
    tokListClear(ctxCurrent());
    ctxPop();
}
void actSetTarget(SimToken*&) {}
void actSetText(SimToken*&) {}
void actSetEnd(SimToken*&) {}
void actSetNumber(SimToken*&) {}
void actCompTarget(SimToken*&) {}
void actCompOperator(SimToken*&) {}
void actCompOperand(SimToken*&) {}
void actCompNumber(SimToken*&) {}
void actCompOpen(SimToken*&) {}
void actCompClose(SimToken*&) {}
void actCompEnd(SimToken*&) {}
void actOut(SimToken*&) {}
void actMacroBegin(SimToken*&) {}
void actMacroName(SimToken*&) {}
void actMacroParam(SimToken*&) {}
void actMend(SimToken*&) {}
void actCallBegin(SimToken*&) {}
void actCallComma(SimToken*&) {}
void actCallWord(SimToken*&) {}
void actCallQuote(SimToken*&) {}
void actCallQuoted(SimToken*&) {}
void actCallClose(SimToken*&) {}
void actCallEnd(SimToken*&) {}
