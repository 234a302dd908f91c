// The action table: one routine per action a grammar node can name, in
// the order of the Act codes.
#include "actions.h"

#include <cstddef>

#include "tokens.h"

namespace {

// Pairs each routine with the name that actName returns for its code.
struct ActionEntry {
    const char* name;
    ActionFn fn;
};

// The table is indexed by the numeric value of an Act, so entry i must hold the routine of the
// enumerator whose value is i. An enumerator added to Act therefore goes in at the same position
// here. The names carry the act prefix, which the enumerators do not. The first entry, none, has
// no routine, so running Act::none does nothing.
const ActionEntry table[] = {
    {"none", nullptr},
    {"actHeaderStart", actHeaderStart},
    {"actHeaderCheck", actHeaderCheck},
    {"actListBegin", actListBegin},
    {"actListNegate", actListNegate},
    {"actListElement", actListElement},
    {"actListIndexed", actListIndexed},
    {"actListRange", actListRange},
    {"actListStringStart", actListStringStart},
    {"actListString", actListString},
    {"actListSpacing", actListSpacing},
    {"actListToPending", actListToPending},
    {"actGroupEnd", actGroupEnd},
    {"actFieldBegin", actFieldBegin},
    {"actFieldNegate", actFieldNegate},
    {"actFieldEnd", actFieldEnd},
    {"actFieldClose", actFieldClose},
    {"actOrderBegin", actOrderBegin},
    {"actOrderSignal", actOrderSignal},
    {"actOrderItem", actOrderItem},
    {"actOrderEnd", actOrderEnd},
    {"actBaseSet", actBaseSet},
    {"actVectorsBegin", actVectorsBegin},
    {"actVectorValue", actVectorValue},
    {"actVectorEnd", actVectorEnd},
    {"actStatementStart", actStatementStart},
    {"actStatementEnd", actStatementEnd},
    {"actQuoteOpen", actQuoteOpen},
    {"actQuoteValue", actQuoteValue},
    {"actQuoteStar", actQuoteStar},
    {"actQuoteClose", actQuoteClose},
    {"actVectorsLeave", actVectorsLeave},
    {"actRepeat", actRepeat},
    {"actTrace", actTrace},
    {"actSimOn", actSimOn},
    {"actSimOff", actSimOff},
    {"actStuckLow", actStuckLow},
    {"actStuckHigh", actStuckHigh},
    {"actMessage", actMessage},
    {"actExit", actExit},
    {"actIfBegin", actIfBegin},
    {"actWhileBegin", actWhileBegin},
    {"actUntilBegin", actUntilBegin},
    {"actCondElement", actCondElement},
    {"actCondRelation", actCondRelation},
    {"actCondQuote", actCondQuote},
    {"actCondLetters", actCondLetters},
    {"actCondNumber", actCondNumber},
    {"actCondQuoteEnd", actCondQuoteEnd},
    {"actIfTest", actIfTest},
    {"actWhileTest", actWhileTest},
    {"actUntilTest", actUntilTest},
    {"actElse", actElse},
    {"actEndif", actEndif},
    {"actDoBegin", actDoBegin},
    {"actEndw", actEndw},
    {"actForBegin", actForBegin},
    {"actForIndex", actForIndex},
    {"actForFrom", actForFrom},
    {"actForTo", actForTo},
    {"actForBody", actForBody},
    {"actEndf", actEndf},
    {"actVarDeclare", actVarDeclare},
    {"actVarMembers", actVarMembers},
    {"actSetTarget", actSetTarget},
    {"actSetText", actSetText},
    {"actSetEnd", actSetEnd},
    {"actSetNumber", actSetNumber},
    {"actCompTarget", actCompTarget},
    {"actCompOperator", actCompOperator},
    {"actCompOperand", actCompOperand},
    {"actCompNumber", actCompNumber},
    {"actCompOpen", actCompOpen},
    {"actCompClose", actCompClose},
    {"actCompEnd", actCompEnd},
    {"actOut", actOut},
    {"actMacroBegin", actMacroBegin},
    {"actMacroName", actMacroName},
    {"actMacroParam", actMacroParam},
    {"actMacroBody", actMacroBody},
    {"actMend", actMend},
    {"actCallBegin", actCallBegin},
    {"actCallComma", actCallComma},
    {"actCallWord", actCallWord},
    {"actCallQuote", actCallQuote},
    {"actCallQuoted", actCallQuoted},
    {"actCallClose", actCallClose},
    {"actCallEnd", actCallEnd},
};
// This checks only that the table and the enum have the same number of entries; two entries in the
// wrong order still compile.
static_assert(sizeof table / sizeof table[0] == static_cast<size_t>(Act::count));

}  // namespace

// The token pointer is passed straight through by reference, so a routine that keeps the token and
// sets its pointer to null also sets the caller's pointer to null.
void actRun(Act action, SimToken*& tok) {
    // The enum value is converted to an index, so range and table lookups compare like with like.
    const auto i = static_cast<size_t>(action);
    // A code at or above Act::count, or an entry without a routine, is skipped without any report.
    if (i < static_cast<size_t>(Act::count) && table[i].fn) table[i].fn(tok);
}

// Returns "?" for a code outside the table and "none" for Act::none; every result is a string
// literal, so the caller may keep the pointer.
const char* actName(Act action) {
    const auto i = static_cast<size_t>(action);
    return i < static_cast<size_t>(Act::count) ? table[i].name : "?";
}
