// The TABLE statement: inputs => outputs { rows }. Each row, as soon as it
// is read, becomes a generated APPEND statement that the parser reads next:
// every output whose bit of the row's value is 1 gets the match of the
// inputs on the row's input values OR-ed to its expression.
#pragma once

#include "reader/pools.h"

struct TableState {
    TokenList* inputs = nullptr;    // the input variable list
    TokenList* outputs = nullptr;   // the output variable list
    TokenList* rowInput = nullptr;  // the current row's input values
    TokenList* rowOutput = nullptr; // the current row's output value
};
const TableState& tblState();

void tblReset();

// The grammar actions, in the order of the statement.
void tblInputVars();
void tblOutputVars();
void tblRowInput();
// The row's output value: the row statement goes in front of the given
// pending list, and the bit context starts again for the next row.
void tblRowOutputTo(TokenList* pending);
void tblEnd(TokenNode* token);

// The generated statement of a row:
//   append [outputs] = .odel 'b'value & [inputs] : 'h'values .fdel
// (without its ";", which is the row's own from the source).
TokenList* tblBuildRow(const TokenList* inputs, const TokenList* outputs, const TokenList* inValues,
                       const NumberPair& outValue);
// "[" the variables separated by "," "]".
TokenList* tblVarList(const TokenList* vars);
