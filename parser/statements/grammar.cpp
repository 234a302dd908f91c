// The grammar node table of the design language, written as the language's
// description gives it: node, what it accepts (for a call, the sub-grammar),
// kind, the node it goes to after acceptance (absolute; -1 for end nodes),
// and the action. Successors are stored relative to the sub-grammar's head.
#include "grammar.h"

#include "reader/keywords.h"

namespace {

// One row as the table is written; the Table constructor below turns each row into a GrammarNode,
// moving a call's sub-grammar head into psub and making the successor relative.
struct Row {
    // Only a reading aid: the constructor goes by a row's position in rows, not by this field, so
    // the rows must stay in node order with no gaps.
    int16_t node;
    int16_t accepts;  // token code; for call nodes the head of the sub-grammar
    // A NodeKind value written as a bare number: 0 token, 1 call, 2 end, 3 fail, 6 required, 7
    // missing, 8 accept, 9 last, 11 call with recovery, 12 token or invalid syntax, 13 call or
    // invalid syntax, 14 predicate, 15 any token.
    uint16_t kind;
    // Absolute node number of the successor, or end where none is followed. A successor equal to
    // the sub-grammar's head, such as the semicolons closing FIELD (56 to 49) or PIN (62 to 57),
    // is stored as psucc 0, the same value an end row gets.
    int16_t then;
    Act action;
};

// Readable names for the table.
constexpr int16_t ident = tcIdent, indexed = tcIndexed, number = tcNumber, text = tcText, eof = tcEndOfFile;
// filler is the token of every head and end row and, after conversion, of every call row.
constexpr int16_t name = tcNameTok, anyButEof = tcAny, filler = tcFiller;
// Successor of end rows; the constructor stores it as psucc 0.
constexpr int16_t end = -1;
using A = Act;

// Every sub-grammar begins with a head row that tests no token, has kind nkHead and has no
// successor; an action given here belongs to the head, as wsPush does for vars and var objects.
constexpr Row head(int16_t node, Act action = A::none) { return Row{node, filler, nkHead, end, action}; }

// A node's alternatives are the rows after it: a token test of kind 0 that fails passes on to the
// next row, so top tries NAME at 1, PARTNO at 2 and so on down to the statement call at 34. The
// array holds exactly prsNodeCount rows, 0 to 301, and each head must come before its
// sub-grammar's rows.
const Row rows[prsNodeCount] = {
    // Sub-grammar top (head node 0)
    head(0),
    {1, tcName, 0, 36, A::hdrKeyword},
    {2, tcPartno, 0, 35, A::hdrKeyword},
    {3, tcRev, 0, 35, A::hdrKeyword},
    {4, tcRevision, 0, 35, A::hdrKeyword},
    {5, tcDate, 0, 35, A::hdrKeyword},
    {6, tcCompany, 0, 35, A::hdrKeyword},
    {7, tcDesigner, 0, 35, A::hdrKeyword},
    {8, tcAssembly, 0, 35, A::hdrKeyword},
    {9, tcAssy, 0, 35, A::hdrKeyword},
    {10, tcLoc, 0, 35, A::hdrKeyword},
    {11, tcLocation, 0, 35, A::hdrKeyword},
    {12, tcDevice, 0, 37, A::hdrKeyword},
    {13, tcFormat, 0, 38, A::hdrKeyword},
    {14, sgPin, 1, 1, A::none},
    {15, sgPinNode, 1, 1, A::none},
    {16, sgNode, 1, 1, A::none},
    {17, sgExternal, 1, 1, A::none},
    {18, sgFunction, 1, 1, A::none},
    {19, sgSequence, 1, 1, A::none},
    {20, sgSequence, 1, 1, A::none},
    {21, sgSequence, 1, 1, A::none},
    {22, sgSequence, 1, 1, A::none},
    {23, sgSequence, 1, 1, A::none},
    {24, sgTable, 1, 1, A::none},
    {25, sgField, 1, 1, A::none},
    {26, sgMinimization, 1, 1, A::none},
    {27, sgGroup, 1, 1, A::none},
    {28, sgDeclare, 1, 1, A::none},
    {29, sgProperty, 1, 1, A::none},
    {30, sgCondition, 1, 1, A::none},
    {31, sgDemorgan, 1, 1, A::none},
    {32, sgRegisterSelect, 1, 1, A::none},
    {33, eof, 0, 39, A::none},
    {34, sgStatement, 1, 1, A::none},
    {35, text, 8, 1, A::hdrText},
    {36, text, 8, 1, A::hdrName},
    {37, text, 8, 1, A::hdrDevice},
    {38, text, 8, 1, A::hdrFormat},
    {39, filler, 2, end, A::none},

    // Sub-grammar statement (head node 40)
    head(40),
    {41, tcAppend, 0, 41, A::actMarker},
    {42, tcGlobal, 0, 41, A::actMarker},
    {43, sgVars, 11, 44, A::stmtTargets},
    {44, tcEquals, 0, 46, A::actBitModeOff},
    {45, tcSemicolon, 7, 48, A::stmtEndNoExpr},
    {46, sgExpression, 11, 47, A::stmtEndExpression},
    {47, tcSemicolon, 7, 48, A::stmtEnd},
    {48, filler, 2, end, A::none},

    // Sub-grammar field (head node 49)
    head(49),
    {50, tcFld, 0, 52, A::none},
    {51, tcField, 6, 52, A::none},
    {52, ident, 0, 54, A::fieldName},
    {53, indexed, 7, 54, A::fieldName},
    {54, tcEquals, 12, 55, A::none},
    {55, sgVars, 13, 56, A::fieldList},
    {56, tcSemicolon, 9, 49, A::none},

    // Sub-grammar pin (head node 57)
    head(57),
    {58, tcPin, 6, 59, A::pinKeyword},
    {59, sgNumber, 13, 60, A::wsPop},
    {60, tcEquals, 12, 61, A::none},
    {61, sgVars, 13, 62, A::pinAssign},
    {62, tcSemicolon, 9, 57, A::none},

    // Sub-grammar external (head node 63)
    head(63),
    {64, tcExtern, 6, 65, A::none},
    {65, name, 12, 63, A::none},
    {66, sgVars, 1, 63, A::none},
    {67, tcSemicolon, 0, 63, A::none},
    {68, tcEquals, 7, 63, A::none},
    {69, name, 12, 63, A::none},
    {70, filler, 12, 63, A::none},
    {71, tcSemicolon, 9, 63, A::none},

    // Sub-grammar node (head node 72)
    head(72),
    {73, tcNode, 6, 74, A::none},
    {74, sgVars, 1, 75, A::nodeAssign},
    {75, tcSemicolon, 9, 72, A::none},

    // Sub-grammar pin_node (head node 76)
    head(76),
    {77, tcPinnode, 6, 78, A::pinKeyword},
    {78, sgNumber, 13, 79, A::wsPop},
    {79, tcEquals, 12, 80, A::none},
    {80, sgVars, 13, 81, A::pinNodeAssign},
    {81, tcSemicolon, 9, 76, A::none},

    // Sub-grammar sequence (head node 82)
    head(82),
    {83, tcSequence, 0, 88, A::seqBegin},
    {84, tcSequenced, 0, 88, A::seqBeginD},
    {85, tcSequenceJK, 0, 88, A::seqBeginJK},
    {86, tcSequenceRS, 0, 88, A::seqBeginRS},
    {87, tcSequenceT, 6, 88, A::seqBeginT},
    {88, sgVars, 11, 89, A::seqStateVars},
    {89, tcOpenBrace, 12, 90, A::none},
    {90, tcCloseBrace, 0, 121, A::seqEndBlock},
    {91, tcPresent, 0, 98, A::actBitModeOn},
    {92, tcColon, 0, 93, A::none},
    {93, tcIf, 0, 99, A::seqIfCondition},
    {94, tcNext, 0, 112, A::seqNextAlways},
    {95, tcNextBlank, 0, 119, A::seqNextKind3},
    {96, tcOut, 0, 116, A::seqOutAlways},
    {97, tcDefault, 7, 125, A::none},
    {98, sgNumber, 11, 92, A::seqPresentState},
    {99, sgExpression, 11, 100, A::none},
    {100, tcNext, 0, 105, A::seqNextIf},
    {101, tcOut, 0, 109, A::seqOutIf},
    {102, tcNextBlank, 7, 103, A::seqNextKind4},
    {103, sgNumber, 11, 104, A::seqNextState},
    {104, tcSemicolon, 7, 90, A::seqEndTransition},
    {105, sgNumber, 11, 106, A::seqNextState},
    {106, tcOut, 0, 108, A::seqOutKind4},
    {107, tcSemicolon, 7, 90, A::seqEndTransition},
    {108, sgVars, 11, 106, A::seqOutputVars},
    {109, sgVars, 11, 110, A::seqOutputVars},
    {110, tcOut, 0, 109, A::seqOutIf},
    {111, tcSemicolon, 7, 90, A::seqEndTransition},
    {112, sgNumber, 11, 113, A::seqNextState},
    {113, tcOut, 0, 115, A::seqOutKind3},
    {114, tcSemicolon, 7, 90, A::seqEndTransition},
    {115, sgVars, 11, 113, A::seqOutputVars},
    {116, sgVars, 11, 117, A::seqOutputVars},
    {117, tcOut, 0, 116, A::seqOutAlways},
    {118, tcSemicolon, 7, 90, A::seqEndTransition},
    {119, sgNumber, 11, 120, A::seqNextState},
    {120, tcSemicolon, 7, 90, A::seqEndTransition},
    {121, tcNsq, 0, 122, A::seqNextTransition},
    {122, tcEsq, 0, 124, A::seqFinish},
    {123, sgStatement, 11, 121, A::seqEmitNext},
    {124, filler, 2, end, A::none},
    {125, tcNext, 0, 130, A::seqNextDefault},
    {126, tcOut, 0, 134, A::seqOutDefault},
    {127, tcNextBlank, 7, 128, A::seqNextKind6},
    {128, sgNumber, 11, 129, A::seqNextState},
    {129, tcSemicolon, 7, 90, A::seqEndTransition},
    {130, sgNumber, 11, 131, A::seqNextState},
    {131, tcOut, 0, 133, A::seqOutKind6},
    {132, tcSemicolon, 7, 90, A::seqEndTransition},
    {133, sgVars, 11, 131, A::seqOutputVars},
    {134, sgVars, 11, 135, A::seqOutputVars},
    {135, tcOut, 0, 134, A::seqOutDefault},
    {136, tcSemicolon, 7, 90, A::seqEndTransition},

    // Sub-grammar function (head node 137)
    head(137),
    {138, tcFunction, 6, 139, A::none},
    {139, ident, 0, 141, A::fnName},
    {140, indexed, 7, 141, A::fnName},
    {141, tcOpenParen, 12, 142, A::none},
    {142, sgVars, 1, 143, A::fnParams},
    {143, tcCloseParen, 12, 144, A::none},
    {144, tcOpenBrace, 12, 145, A::fnOpenBrace},
    {145, tcCloseBrace, 14, 151, A::fnCloseBrace},
    {146, ident, 0, 145, A::fnBodyIdent},
    {147, indexed, 0, 145, A::fnBodyIdent},
    {148, tcOpenBrace, 0, 145, A::fnOpenBrace},
    {149, anyButEof, 0, 145, A::fnBodyToken},
    {150, eof, 7, 137, A::none},
    {151, filler, 2, end, A::none},

    // Sub-grammar vars (head node 152, entry action wsPush)
    head(152, A::wsPush),
    {153, sgVarObjects, 1, 155, A::varMergeList},
    {154, filler, 3, end, A::none},
    {155, tcComma, 0, 153, A::none},
    {156, filler, 2, end, A::none},

    // Sub-grammar var objects (head node 157, entry action wsPush)
    head(157, A::wsPush),
    {158, tcNot, 0, 159, A::actMarker},
    {159, tcOpenBracket, 0, 171, A::varOpenBracket},
    {160, sgPrefix, 1, 163, A::none},
    {161, indexed, 0, 164, A::varRangeStart},
    {162, ident, 6, 173, A::varItem},
    {163, name, 6, 166, A::numVarItem},
    {164, sgCall, 1, 159, A::fnCall},
    {165, tcDot, 0, 167, A::none},
    {166, filler, 2, end, A::none},
    {167, tcDot, 0, 169, A::none},
    {168, ident, 7, 165, A::varExtension},
    {169, number, 0, 166, A::varRangeEnd},
    {170, indexed, 7, 166, A::varRangeEnd},
    {171, sgVars, 13, 172, A::varMergeList},
    {172, tcCloseBracket, 7, 174, A::varCloseBracket},
    {173, sgCall, 1, 159, A::fnCall},
    {174, tcDot, 0, 176, A::none},
    {175, filler, 2, end, A::none},
    {176, ident, 7, 166, A::varExtension},
    {177, filler, 2, end, A::none},

    // Sub-grammar prefix (head node 178)
    head(178),
    {179, tcApostrophe, 6, 180, A::none},
    {180, ident, 0, 181, A::numBasePrefix},
    {181, tcApostrophe, 9, 182, A::none},

    // Sub-grammar number (head node 182)
    head(182),
    {183, sgPrefix, 1, 184, A::none},
    {184, tcOpenBracket, 0, 186, A::actMarker},
    {185, name, 6, 194, A::numListItem},
    {186, sgPrefix, 1, 187, A::none},
    {187, name, 7, 188, A::numListItem},
    {188, tcDot, 0, 191, A::none},
    {189, tcComma, 0, 186, A::none},
    {190, tcCloseBracket, 7, 194, A::actMarker},
    {191, tcDot, 7, 192, A::none},
    {192, sgPrefix, 1, 193, A::none},
    {193, name, 7, 189, A::numListRange},
    {194, filler, 2, end, A::none},

    // Sub-grammar call (head node 195)
    head(195),
    {196, tcOpenParen, 6, 197, A::fnCallOpen},
    {197, sgVars, 1, 198, A::fnCallArgs},
    {198, tcCloseParen, 12, 199, A::fnCallClose},
    {199, filler, 2, end, A::none},

    // Sub-grammar range (head node 200)
    head(200),
    {201, tcColon, 6, 202, A::actBitModeOn},
    {202, tcAnd, 0, 206, A::rngMatchOperator},
    {203, tcOr, 0, 206, A::rngMatchOperator},
    {204, tcXor, 0, 206, A::rngMatchOperator},
    {205, sgNumber, 11, 206, A::rngMatchValues},
    {206, filler, 2, end, A::none},

    // Sub-grammar expression (head node 207)
    head(207),
    {208, tcOdel, 0, 209, A::exprOperator},
    {209, sgSubExpression, 11, 210, A::none},
    {210, tcAnd, 0, 208, A::exprOperator},
    {211, tcOr, 0, 208, A::exprOperator},
    {212, tcXor, 0, 208, A::exprOperator},
    {213, tcCompare, 0, 208, A::exprOperator},
    {214, tcFdel, 0, 210, A::exprOperator},
    {215, filler, 2, end, A::none},

    // Sub-grammar sub_expression (head node 216)
    head(216),
    {217, tcNot, 0, 218, A::actMarker},
    {218, tcOpenParen, 0, 220, A::exprOperator},
    {219, sgVars, 11, 222, A::none},
    {220, sgExpression, 11, 221, A::none},
    {221, tcCloseParen, 7, 224, A::exprOperator},
    {222, sgRange, 1, 217, A::none},
    {223, anyButEof, 0, 224, A::exprOperand},
    {224, filler, 2, end, A::none},

    // Sub-grammar table (head node 225)
    head(225),
    {226, tcTable, 6, 227, A::none},
    {227, sgVars, 11, 228, A::tblInputVars},
    {228, tcEquals, 7, 229, A::none},
    {229, tcGreater, 7, 230, A::none},
    {230, sgVars, 11, 231, A::tblOutputVars},
    {231, tcOpenBrace, 7, 232, A::none},
    {232, tcCloseBrace, 0, 238, A::tblEnd},
    {233, sgNumber, 11, 234, A::tblRowInput},
    {234, tcEquals, 7, 235, A::none},
    {235, tcGreater, 7, 236, A::none},
    {236, sgNumber, 11, 237, A::tblRowOutput},
    {237, sgStatement, 11, 232, A::actBitModeOn},
    {238, filler, 2, end, A::none},

    // Sub-grammar minimization (head node 239)
    head(239),
    {240, tcMin, 6, 241, A::none},
    {241, sgVars, 11, 242, A::none},
    {242, tcEquals, 7, 243, A::actDecimalBase},
    {243, sgNumber, 11, 244, A::minAssign},
    {244, tcSemicolon, 9, 239, A::none},

    // Sub-grammar group (head node 245)
    head(245),
    {246, tcGrp, 0, 248, A::none},
    {247, tcGroup, 6, 248, A::none},
    {248, ident, 0, 250, A::groupName},
    {249, indexed, 7, 250, A::groupName},
    {250, tcEquals, 12, 251, A::none},
    {251, sgVars, 13, 252, A::groupList},
    {252, tcSemicolon, 9, 245, A::none},

    // Sub-grammar declare (head node 253)
    head(253),
    {254, tcDeclare, 6, 255, A::none},
    {255, ident, 0, 257, A::dclEntity},
    {256, indexed, 0, 257, A::dclEntity},
    {257, ident, 0, 259, A::dclInstance},
    {258, indexed, 0, 259, A::dclInstance},
    {259, sgVars, 13, 260, A::dclVars},
    {260, tcEquals, 0, 262, A::dclInitTo},
    {261, tcSemicolon, 9, 253, A::dclEnd},
    {262, tcOpenParen, 12, 263, A::dclOpenParen},
    {263, tcCloseParen, 0, 261, A::dclCloseParen},
    {264, anyButEof, 15, 263, A::dclInitToken},

    // Sub-grammar property (head node 265)
    head(265),
    {266, tcProperty, 6, 267, A::none},
    {267, ident, 0, 269, A::propName},
    {268, indexed, 0, 269, A::propName},
    {269, tcOpenBrace, 12, 270, A::none},
    {270, tcCloseBrace, 0, 272, A::propEnd},
    {271, anyButEof, 15, 270, A::propToken},
    {272, tcSemicolon, 9, 265, A::none},

    // Sub-grammar condition (head node 273)
    head(273),
    {274, tcCondition, 6, 275, A::seqBeginCondition},
    {275, tcOpenBrace, 12, 276, A::none},
    {276, tcCloseBrace, 0, 286, A::seqEndBlock},
    {277, tcDefault, 0, 284, A::none},
    {278, tcIf, 7, 279, A::seqIfCondition},
    {279, sgExpression, 11, 281, A::none},
    {280, sgVars, 11, 281, A::seqOutputVars},
    {281, tcOut, 0, 280, A::seqOutIf},
    {282, tcSemicolon, 7, 276, A::seqEndTransition},
    {283, sgVars, 11, 284, A::seqOutputVars},
    {284, tcOut, 0, 283, A::seqOutDefault},
    {285, tcSemicolon, 7, 276, A::seqEndTransition},
    {286, tcNsq, 0, 287, A::seqNextTransition},
    {287, tcEsq, 0, 289, A::seqFinish},
    {288, sgStatement, 11, 286, A::seqEmitNext},
    {289, filler, 2, end, A::none},

    // Sub-grammar demorgan (head node 290)
    head(290),
    {291, tcDemorgan, 6, 292, A::none},
    {292, sgVars, 13, 293, A::none},
    {293, tcEquals, 7, 294, A::actDecimalBase},
    {294, sgNumber, 11, 295, A::demorganAssign},
    {295, tcSemicolon, 9, 290, A::none},

    // Sub-grammar register_select (head node 296)
    head(296),
    {297, tcRegisterSelect, 6, 298, A::none},
    {298, sgVars, 13, 299, A::none},
    {299, tcEquals, 7, 300, A::actDecimalBase},
    {300, sgNumber, 11, 301, A::regSelectAssign},
    {301, tcSemicolon, 9, 296, A::none},
};

// The head of each of the 25 sub-grammars, for prsIsHead; each is the index of a head row in rows.
constexpr int16_t heads[prsSubGrammarCount] = {
    sgTop, sgStatement, sgField, sgPin, sgExternal, sgNode, sgPinNode, sgSequence, sgFunction,
    sgVars, sgVarObjects, sgPrefix, sgNumber, sgCall, sgRange, sgExpression, sgSubExpression,
    sgTable, sgMinimization, sgGroup, sgDeclare, sgProperty, sgCondition, sgDemorgan, sgRegisterSelect,
};

// The three kinds whose accepts field holds a sub-grammar head rather than a token code.
bool isCall(uint16_t kind) { return kind == nkCall || kind == nkCallRecover || kind == nkCallSyntax; }

// The converted nodes and, for each node, the head of its sub-grammar; built once, when the const
// table below is initialized.
struct Table {
    GrammarNode nodes[prsNodeCount];
    int16_t headOf[prsNodeCount];
    Table() {
        // h follows the latest head row seen; because each head precedes its own rows, every row
        // is counted from its own sub-grammar's head.
        int h = 0;
        for (int i = 0; i < prsNodeCount; ++i) {
            const Row& r = rows[i];
            if (r.kind == nkHead) h = i;
            headOf[i] = static_cast<int16_t>(h);
            GrammarNode& n = nodes[i];
            n.pflags = r.kind;
            n.action = r.action;
            // A call tests no token itself: its token becomes filler, and the head it names goes
            // to psub.
            n.ptoken = isCall(r.kind) ? filler : r.accepts;
            // psub: a head points to itself, a call to the sub-grammar it enters, and any other
            // node holds 0.
            n.psub = r.kind == nkHead ? static_cast<int16_t>(i) : isCall(r.kind) ? r.accepts : 0;
            // Successors are rebased on the head. In var objects (head 157), row 164 calls call
            // (head 195) and goes on to 159, so it gets ptoken filler, psub 195 and psucc 2; row
            // 50 of field (head 49) goes to 52 and gets psucc 3.
            n.psucc = r.then < 0 ? 0 : static_cast<int16_t>(r.then - h);
        }
    }
};
// Built during static initialization of this file; prsNodes and prsHeadOf read from it.
const Table table;

}  // namespace

// Each entry pairs a name with its head's node number, the same values as in SubGrammar; 21 of the
// 25 sub-grammars are listed.
const SubGrammarName prsSubGrammarNames[21] = {
    {"top", 0},           {"statement", 40}, {"field", 49},         {"pin", 57},          {"external", 63},
    {"node", 72},         {"pin_node", 76},  {"sequence", 82},      {"function", 137},    {"vars", 152},
    {"var objects", 157}, {"prefix", 178},   {"number", 182},       {"call", 195},        {"range", 200},
    {"expression", 207},  {"sub_expression", 216}, {"table", 225},  {"minimization", 239}, {"group", 245},
    {"condition", 273},
};

// Indexed by node number, with prsNodeCount entries; for a row that has a successor, the
// successor's number is prsHeadOf of the row plus its psucc.
const GrammarNode* prsNodes() { return table.nodes; }

// Linear search over the 25 heads. Any number that is not a head gives false, including one
// outside the table; node 0 is the head of top.
bool prsIsHead(int node) {
    for (int16_t h : heads)
        if (h == node) return true;
    return false;
}

// Numbers outside 0 to 301 give -1; prsHeadOf(164) is 157, and a head such as 157 gives itself.
int prsHeadOf(int node) { return node >= 0 && node < prsNodeCount ? table.headOf[node] : -1; }
