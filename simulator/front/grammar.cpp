// The grammar node table of the simulation language, written sub-grammar by
// sub-grammar as the language's description gives it: position, kind, the
// token tested (for a call, the sub-grammar called), action, and the
// position that follows a match. Alternatives stand at consecutive
// positions.
#include "grammar.h"

#include "tables.h"

namespace {

// Each Row is one hand-written line of the table. build turns each row into the GrammarNode at the
// same index, so the order of the rows, not their pos values, decides where each node stands.
struct Row {
    // build never reads pos, so a row at the wrong index keeps its written pos, and only
    // prsRowPosition exposes the mismatch. Example: the head of VECTORS is index 22, and its
    // blanks row at index 25 has pos 25 - 22 = 3.
    int16_t pos;     // distance from the head; 0 for the head itself
    uint16_t kind;
    // For a token node build keeps only the low 8 bits, so token codes must lie in 0..255. For a
    // head the value is not used; the head's own index is stored instead.
    int16_t what;    // token code, or the head of the called sub-grammar
    Act action;
    // This is copied unchanged into the node's succ, so it stays a distance from the head: the
    // following node is prsHeadOf(node) + next. Example: a header keyword row of the start grammar
    // (head 0) has next 21, the RESTART row at index 21, whose next of 1 leads back to the first
    // alternative.
    int16_t next;    // position after a match; 0 for end nodes
};

// These are short aliases for the node kinds so that each row fits on one line; their type matches
// Row::kind.
constexpr uint16_t ALT = nkAlt, CALL = nkCall, ACCEPT = nkAccept, FAIL = nkFail, REJECT = nkReject,
                   LEAD = nkLead, MUST = nkMust, RESTART = nkRestart, END = nkEnd, MCALL = nkMustCall,
                   EXPECT = nkExpect;
using A = Act;
// Written as what for rows that test no token (ACCEPT, REJECT, FAIL), and as next for rows that
// end a sub-grammar.
constexpr int16_t none = 0;

// Every head stands at position 0 and continues at position 1. A head's action, such as ListBegin
// for sgList, is stored on the head node itself. self is stored in what, but build ignores it and
// uses the row's index.
constexpr Row head(int16_t self, Act action = A::none) { return Row{0, nkHead, self, action, 1}; }

// The array is sized by prsNodeCount, so more rows than that fail to compile, and fewer leave
// zero-initialised rows at the end, which build converts like any others. Each sub-grammar must be
// its head row followed by its positions 1, 2 and so on, because build assigns every row to the
// nearest head above it. Example: the start grammar fills indices 0 to 21, so the head of VECTORS
// is index 22 and its position 20 is index 42.
const Row rows[prsNodeCount] = {
    // Start grammar, outside the vectors section.
    head(sgStart),
    {1, CALL, sgMsg, A::none, 1},
    {2, ALT, tcName, A::HeaderStart, 21},
    {3, ALT, tcPartno, A::HeaderStart, 21},
    {4, ALT, tcRev, A::HeaderStart, 21},
    {5, ALT, tcDate, A::HeaderStart, 21},
    {6, ALT, tcDesigner, A::HeaderStart, 21},
    {7, ALT, tcCompany, A::HeaderStart, 21},
    {8, ALT, tcAssy, A::HeaderStart, 21},
    {9, ALT, tcLocation, A::HeaderStart, 21},
    {10, ALT, tcDevice, A::HeaderStart, 21},
    {11, ALT, tcFormat, A::HeaderStart, 21},
    {12, CALL, sgExit, A::none, 1},
    {13, CALL, sgOrder, A::none, 1},
    {14, CALL, sgBase, A::none, 1},
    {15, CALL, sgVectors, A::none, 1},
    {16, CALL, sgField, A::none, 1},
    {17, CALL, sgStuck, A::none, 1},
    {18, CALL, sgVar, A::none, 1},
    {19, END, tcEof, A::none, none},
    {20, REJECT, none, A::none, none},
    {21, RESTART, tcText, A::HeaderCheck, 1},

    // VECTORS: test values up to each end of line, '$' statements, quoted
    // numbers; any other character ends the section.
    head(sgVectors),
    {1, LEAD, tcVectors, A::none, 2},
    {2, MUST, tcColon, A::VectorsBegin, 3},
    {3, ALT, tcBlanks, A::none, 3},
    {4, ALT, tvX, A::VectorValue, 3},
    {5, ALT, tv0, A::VectorValue, 3},
    {6, ALT, tv1, A::VectorValue, 3},
    {7, ALT, tvH, A::VectorValue, 3},
    {8, ALT, tvL, A::VectorValue, 3},
    {9, ALT, tvZ, A::VectorValue, 3},
    {10, ALT, tvC, A::VectorValue, 3},
    {11, ALT, tvP, A::VectorValue, 3},
    {12, ALT, tvN, A::VectorValue, 3},
    {13, ALT, tvK, A::VectorValue, 3},
    {14, ALT, tvStar, A::VectorValue, 3},
    {15, ALT, tvR, A::VectorValue, 3},
    {16, ALT, tcEol, A::VectorEnd, 3},
    {17, ALT, tcDollar, A::StatementStart, 22},
    {18, ALT, tcQuote, A::QuoteOpen, 26},
    {19, ALT, tcDQuote, A::QuoteOpen, 28},
    {20, ALT, tcChar, A::VectorsLeave, 21},
    {21, ACCEPT, none, A::none, none},
    {22, CALL, sgStatement, A::none, 23},
    {23, ALT, tcSemicolon, A::none, 25},
    {24, ALT, tcColon, A::none, 25},
    {25, ALT, tcEol, A::StatementEnd, 3},
    {26, RESTART, tcValue, A::QuoteValue, 27},
    {27, RESTART, tcQuote, A::QuoteClose, 3},
    {28, ALT, tcValue, A::QuoteValue, 30},
    {29, ALT, tcStar, A::QuoteStar, 29},
    {30, RESTART, tcDQuote, A::QuoteClose, 3},

    // Statement of a '$' line: no statement starting here consumes nothing.
    head(sgStatement),
    {1, CALL, sgCall, A::none, 26},
    {2, CALL, sgSet, A::none, 26},
    {3, CALL, sgComp, A::none, 26},
    {4, CALL, sgOut, A::none, 26},
    {5, CALL, sgFor, A::none, 26},
    {6, CALL, sgEndf, A::none, 26},
    {7, CALL, sgWhile, A::none, 26},
    {8, CALL, sgEndw, A::none, 26},
    {9, CALL, sgIf, A::none, 26},
    {10, CALL, sgElse, A::none, 26},
    {11, CALL, sgEndif, A::none, 26},
    {12, CALL, sgDo, A::none, 26},
    {13, CALL, sgUntil, A::none, 26},
    {14, CALL, sgRepeat, A::none, 26},
    {15, CALL, sgMacro, A::none, 26},
    {16, CALL, sgMend, A::none, 26},
    {17, CALL, sgMsg, A::none, 26},
    {18, CALL, sgExit, A::none, 26},
    {19, CALL, sgTrace, A::none, 26},
    {20, CALL, sgSimoff, A::none, 26},
    {21, CALL, sgSimon, A::none, 26},
    {22, CALL, sgOrder, A::none, 26},
    {23, CALL, sgBase, A::none, 26},
    {24, CALL, sgVectors, A::none, 26},
    {25, CALL, sgPreload, A::none, 26},
    {26, ACCEPT, none, A::none, none},

    // Signal list: [!]name, [!]number, [!]indexed name, ranges, strings,
    // spacings, groups; it ends, unconsumed, at any other token. A group's
    // elements join the list where the group stands.
    head(sgList, A::ListBegin),
    {1, ALT, tcBang, A::ListNegate, 2},
    {2, ALT, tcIndexed, A::ListIndexed, 9},
    {3, ALT, tcIdent, A::ListElement, 10},
    {4, ALT, tcNumber, A::ListElement, 10},
    {5, ALT, tcDQuote, A::ListStringStart, 17},
    {6, ALT, tcPercent, A::none, 18},
    {7, ACCEPT, none, A::none, none},
    {8, REJECT, none, A::none, none},
    {9, ALT, tcDot, A::none, 16},
    {10, ALT, tcComma, A::none, 1},
    {11, CALL, sgGroup, A::GroupEnd, 10},
    {12, ACCEPT, none, A::none, none},
    {13, ALT, tcBang, A::ListNegate, 14},
    {14, ALT, tcNumber, A::ListIndexed, 10},
    {15, MUST, tcIndexed, A::ListIndexed, 10},
    {16, MUST, tcDot, A::ListRange, 13},
    {17, MUST, tcText, A::ListString, 10},
    {18, MUST, tcNumber, A::ListSpacing, 10},

    // GROUP
    head(sgGroup),
    {1, LEAD, tcLParen, A::none, 2},
    {2, CALL, sgList, A::none, 3},
    {3, EXPECT, tcRParen, A::none, 4},
    {4, ACCEPT, none, A::none, none},

    // MSG
    head(sgMsg),
    {1, LEAD, tcMsg, A::none, 2},
    {2, MCALL, sgList, A::Message, 3},
    {3, END, tcSemicolon, A::none, none},

    // EXIT
    head(sgExit),
    {1, LEAD, tcExit, A::none, 2},
    {2, MCALL, sgList, A::none, 3},
    {3, END, tcSemicolon, A::Exit, none},

    // ORDER
    head(sgOrder),
    {1, LEAD, tcOrder, A::OrderBegin, 2},
    {2, EXPECT, tcColon, A::none, 3},
    {3, MCALL, sgList, A::ListToPending, 4},
    {4, ALT, tcIndexed, A::OrderSignal, 4},
    {5, ALT, tcIdent, A::OrderSignal, 4},
    {6, ALT, tcString, A::OrderItem, 4},
    {7, ALT, tcSpacing, A::OrderItem, 4},
    {8, END, tcSemicolon, A::OrderEnd, none},

    // BASE
    head(sgBase),
    {1, LEAD, tcBase, A::none, 2},
    {2, EXPECT, tcColon, A::none, 3},
    {3, ALT, tcHex, A::BaseSet, 7},
    {4, ALT, tcOctal, A::BaseSet, 7},
    {5, ALT, tcDecimal, A::BaseSet, 7},
    {6, MUST, tcBinary, A::BaseSet, 7},
    {7, END, tcSemicolon, A::none, none},

    // FIELD
    head(sgField),
    {1, LEAD, tcField, A::none, 2},
    {2, MUST, tcIdent, A::FieldBegin, 3},
    {3, EXPECT, tcEquals, A::none, 4},
    {4, ALT, tcBang, A::FieldNegate, 5},
    {5, EXPECT, tcLBracket, A::none, 6},
    {6, MCALL, sgList, A::FieldEnd, 7},
    {7, EXPECT, tcRBracket, A::FieldClose, 8},
    {8, END, tcSemicolon, A::none, none},

    // STUCKL and STUCKH
    head(sgStuck),
    {1, ALT, tcStuckl, A::none, 3},
    {2, LEAD, tcStuckh, A::none, 4},
    {3, EXPECT, tcNumber, A::StuckLow, 5},
    {4, EXPECT, tcNumber, A::StuckHigh, 5},
    {5, END, tcSemicolon, A::none, none},

    // VAR
    head(sgVar),
    {1, LEAD, tcVar, A::none, 2},
    {2, ALT, tcIdent, A::VarDeclare, 4},
    {3, MUST, tcIndexed, A::VarDeclare, 4},
    {4, EXPECT, tcEquals, A::none, 5},
    {5, MCALL, sgList, A::VarMembers, 6},
    {6, END, tcSemicolon, A::none, none},

    // CALL
    head(sgCall),
    {1, LEAD, tcCall, A::none, 2},
    {2, ALT, tcIdent, A::CallBegin, 4},
    {3, MUST, tcIndexed, A::CallBegin, 4},
    {4, MUST, tcLParen, A::CallComma, 5},
    {5, ALT, tcRParen, A::CallClose, 18},
    {6, ALT, tcQuote, A::CallQuote, 12},
    {7, ALT, tcDQuote, A::CallQuote, 14},
    {8, ALT, tcStar, A::CallWord, 8},
    {9, ALT, tcValue, A::CallWord, 8},
    {10, ALT, tcComma, A::CallComma, 6},
    {11, MUST, tcRParen, A::CallClose, 18},
    {12, EXPECT, tcValue, A::CallQuoted, 13},
    {13, MUST, tcQuote, A::none, 16},
    {14, EXPECT, tcValue, A::CallQuoted, 15},
    {15, MUST, tcDQuote, A::none, 16},
    {16, ALT, tcComma, A::CallComma, 6},
    {17, MUST, tcRParen, A::CallClose, 18},
    {18, END, tcSemicolon, A::CallEnd, none},

    // SET
    head(sgSet),
    {1, LEAD, tcSet, A::none, 2},
    {2, ALT, tcIdent, A::SetTarget, 4},
    {3, MUST, tcIndexed, A::SetTarget, 4},
    {4, MUST, tcEquals, A::none, 5},
    {5, ALT, tcQuote, A::CondQuote, 10},
    {6, ALT, tcDQuote, A::CondQuote, 12},
    {7, ALT, tcStar, A::SetText, 7},
    {8, ALT, tcValue, A::SetText, 7},
    {9, END, tcSemicolon, A::SetEnd, none},
    {10, EXPECT, tcValue, A::SetNumber, 11},
    {11, MUST, tcQuote, A::none, 14},
    {12, EXPECT, tcValue, A::SetNumber, 13},
    {13, MUST, tcDQuote, A::none, 14},
    {14, END, tcSemicolon, A::none, none},

    // COMP
    head(sgComp),
    {1, LEAD, tcComp, A::none, 2},
    {2, ALT, tcIdent, A::CompTarget, 4},
    {3, LEAD, tcIndexed, A::CompTarget, 4},
    {4, MUST, tcEquals, A::none, 5},
    {5, ALT, tcBang, A::CompOperator, 6},
    {6, ALT, tcIdent, A::CompOperand, 10},
    {7, ALT, tcIndexed, A::CompOperand, 10},
    {8, ALT, tcNumber, A::CompNumber, 10},
    {9, MUST, tcLParen, A::CompOpen, 5},
    {10, ALT, tcRParen, A::CompClose, 10},
    {11, ALT, tcPlus, A::CompOperator, 5},
    {12, ALT, tcMinus, A::CompOperator, 5},
    {13, ALT, tcStar, A::CompOperator, 5},
    {14, ALT, tcSlash, A::CompOperator, 5},
    {15, ALT, tcHash, A::CompOperator, 5},
    {16, ALT, tcDollar, A::CompOperator, 5},
    {17, ALT, tcAmp, A::CompOperator, 5},
    {18, END, tcSemicolon, A::CompEnd, none},

    // OUT
    head(sgOut),
    {1, LEAD, tcOut, A::Out, 2},
    {2, END, tcSemicolon, A::none, none},

    // FOR
    head(sgFor),
    {1, LEAD, tcFor, A::ForBegin, 2},
    {2, MUST, tcIdent, A::ForIndex, 3},
    {3, EXPECT, tcEquals, A::none, 4},
    {4, MUST, tcValue, A::ForFrom, 5},
    {5, MUST, tcDot, A::none, 6},
    {6, MUST, tcDot, A::none, 7},
    {7, MUST, tcValue, A::ForTo, 8},
    {8, END, tcColon, A::ForBody, none},

    // ENDF
    head(sgEndf),
    {1, LEAD, tcEndf, A::none, 2},
    {2, END, tcSemicolon, A::Endf, none},

    // WHILE, IF and UNTIL: a signal list, a relation and a value.
    head(sgWhile),
    {1, LEAD, tcWhile, A::WhileBegin, 2},
    {2, MCALL, sgList, A::ListToPending, 3},
    {3, ALT, tcIndexed, A::CondElement, 3},
    {4, ALT, tcIdent, A::CondElement, 3},
    {5, ALT, tcGreater, A::CondRelation, 9},
    {6, ALT, tcLess, A::CondRelation, 9},
    {7, ALT, tcHash, A::CondRelation, 9},
    {8, MUST, tcEquals, A::CondRelation, 10},
    {9, ALT, tcEquals, A::CondRelation, 10},
    {10, ALT, tcQuote, A::CondQuote, 13},
    {11, ALT, tcDQuote, A::CondQuote, 15},
    {12, MUST, tcValue, A::CondLetters, 17},
    {13, EXPECT, tcValue, A::CondNumber, 14},
    {14, MUST, tcQuote, A::CondQuoteEnd, 17},
    {15, EXPECT, tcValue, A::CondNumber, 16},
    {16, MUST, tcDQuote, A::CondQuoteEnd, 17},
    {17, END, tcColon, A::WhileTest, none},

    head(sgIf),
    {1, LEAD, tcIf, A::IfBegin, 2},
    {2, MCALL, sgList, A::ListToPending, 3},
    {3, ALT, tcIndexed, A::CondElement, 3},
    {4, ALT, tcIdent, A::CondElement, 3},
    {5, ALT, tcGreater, A::CondRelation, 9},
    {6, ALT, tcLess, A::CondRelation, 9},
    {7, ALT, tcHash, A::CondRelation, 9},
    {8, MUST, tcEquals, A::CondRelation, 10},
    {9, ALT, tcEquals, A::CondRelation, 10},
    {10, ALT, tcQuote, A::CondQuote, 13},
    {11, ALT, tcDQuote, A::CondQuote, 15},
    {12, MUST, tcValue, A::CondLetters, 17},
    {13, EXPECT, tcValue, A::CondNumber, 14},
    {14, MUST, tcQuote, A::CondQuoteEnd, 17},
    {15, EXPECT, tcValue, A::CondNumber, 16},
    {16, MUST, tcDQuote, A::CondQuoteEnd, 17},
    {17, END, tcColon, A::IfTest, none},

    head(sgUntil),
    {1, LEAD, tcUntil, A::UntilBegin, 2},
    {2, MCALL, sgList, A::ListToPending, 3},
    {3, ALT, tcIndexed, A::CondElement, 3},
    {4, ALT, tcIdent, A::CondElement, 3},
    {5, ALT, tcGreater, A::CondRelation, 9},
    {6, ALT, tcLess, A::CondRelation, 9},
    {7, ALT, tcHash, A::CondRelation, 9},
    {8, MUST, tcEquals, A::CondRelation, 10},
    {9, ALT, tcEquals, A::CondRelation, 10},
    {10, ALT, tcQuote, A::CondQuote, 13},
    {11, ALT, tcDQuote, A::CondQuote, 15},
    {12, MUST, tcValue, A::CondLetters, 17},
    {13, EXPECT, tcValue, A::CondNumber, 14},
    {14, MUST, tcQuote, A::CondQuoteEnd, 17},
    {15, EXPECT, tcValue, A::CondNumber, 16},
    {16, MUST, tcDQuote, A::CondQuoteEnd, 17},
    {17, END, tcSemicolon, A::UntilTest, none},

    // ENDW: its ';' must be the last thing on its line.
    head(sgEndw),
    {1, LEAD, tcEndw, A::none, 2},
    {2, MUST, tcSemicolon, A::none, 3},
    {3, END, tcEol, A::Endw, none},

    // ELSE, ENDIF, DO
    head(sgElse),
    {1, LEAD, tcElse, A::Else, 2},
    {2, END, tcColon, A::none, none},
    head(sgEndif),
    {1, LEAD, tcEndif, A::Endif, 2},
    {2, END, tcSemicolon, A::none, none},
    head(sgDo),
    {1, LEAD, tcDo, A::none, 2},
    {2, END, tcColon, A::DoBegin, none},

    // REPEAT
    head(sgRepeat),
    {1, LEAD, tcRepeat, A::none, 2},
    {2, MUST, tcNumber, A::Repeat, 3},
    {3, END, tcSemicolon, A::none, none},

    // MACRO: the body is skipped up to its MEND.
    head(sgMacro),
    {1, LEAD, tcMacro, A::MacroBegin, 2},
    {2, ALT, tcIdent, A::MacroName, 4},
    {3, MUST, tcIndexed, A::MacroName, 4},
    {4, MUST, tcLParen, A::none, 5},
    {5, ALT, tcRParen, A::none, 9},
    {6, MUST, tcIdent, A::MacroParam, 7},
    {7, ALT, tcComma, A::none, 6},
    {8, MUST, tcRParen, A::none, 9},
    {9, MUST, tcSemicolon, A::MacroBody, 10},
    {10, MUST, tcMend, A::none, 11},
    {11, END, tcSemicolon, A::none, none},

    // MEND
    head(sgMend),
    {1, LEAD, tcMend, A::none, 2},
    {2, END, tcSemicolon, A::Mend, none},

    // TRACE, SIMOFF, SIMON
    head(sgTrace),
    {1, LEAD, tcTrace, A::none, 2},
    {2, EXPECT, tcNumber, A::Trace, 3},
    {3, END, tcSemicolon, A::none, none},
    head(sgSimoff),
    {1, LEAD, tcSimoff, A::SimOff, 2},
    {2, END, tcSemicolon, A::none, none},
    head(sgSimon),
    {1, LEAD, tcSimon, A::SimOn, 2},
    {2, END, tcSemicolon, A::none, none},

    // PRELOAD: only the keyword directly followed by ';'; positions 3 to 6
    // are never reached.
    head(sgPreload),
    {1, LEAD, tcPreload, A::none, 2},
    {2, END, tcSemicolon, A::none, none},
    {3, FAIL, none, A::none, none},
    {4, FAIL, none, A::none, none},
    {5, FAIL, none, A::none, none},
    {6, FAIL, none, A::none, none},
};

// Holds the built nodes and, for each node, the index of its sub-grammar's head; both arrays are
// indexed like rows.
struct Built {
    GrammarNode nodes[prsNodeCount];
    // This lets a node's relative succ be turned into an absolute index without searching back for
    // the head.
    int16_t headOf[prsNodeCount];
};

// A single pass in row order. current holds the index of the last head seen, which is why a
// sub-grammar's rows must follow its head with no other head between them.
Built build() {
    // Value-initialised, so every field not set below starts at zero.
    Built b{};
    // Row 0 is a head, so current is overwritten on the first row before any other row reads it.
    int16_t current = 0;
    for (int i = 0; i < prsNodeCount; ++i) {
        const Row& r = rows[i];
        GrammarNode& n = b.nodes[i];
        n.kind = r.kind;
        n.action = r.action;
        n.succ = r.next;
        // A head's sub is its own index, whatever sg code its row names. A call stores the code
        // from its row, so a call reaches the intended head only when that code equals the head's
        // index in rows.
        if (r.kind == nkHead) {
            current = static_cast<int16_t>(i);
            n.sub = current;
            n.token = 0;
        } else if (r.kind == nkCall || r.kind == nkMustCall) {
            n.sub = r.what;
            n.token = 0;
        } else {
            // -1 marks a node that calls nothing; such a node tests the token held in what.
            n.sub = -1;
            // The cast narrows to uint8_t, so a code of 256 or more would be stored modulo 256.
            n.token = static_cast<uint8_t>(r.what);
        }
        // This is recorded for heads too, so a head's headOf is itself. Example: for index 25, the
        // blanks row of VECTORS, the value is 22.
        b.headOf[i] = current;
    }
    // Returned by value; built() keeps the only lasting copy.
    return b;
}

// A function-local static builds the table once, on the first call; C++11 makes that
// initialisation thread-safe. Later calls return the same object, so pointers into it stay valid
// for the whole run.
const Built& built() {
    // rows never changes, so building once gives the same result as building on every call.
    static const Built b = build();
    return b;
}

}  // namespace

// Returns an array of prsNodeCount nodes, indexed like rows, built on first use.
const GrammarNode* prsNodes() { return built().nodes; }

// Returns -1 for an index outside the table. Adding a node's succ to the result gives the absolute
// index of the node that follows a match, for example 22 + 3 = 25 for the blanks row of VECTORS.
int prsHeadOf(int node) { return node >= 0 && node < prsNodeCount ? built().headOf[node] : -1; }

// The rows' own positions, for the table's tests.
int prsRowPosition(int node) { return node >= 0 && node < prsNodeCount ? rows[node].pos : -1; }
