// Matches and ranges: a variable list followed by ":" and an operator
// (var:&, var:#, var:$) or a number list of values and ranges lo..hi. A
// value is the product term of the variables holding it; a range is first
// minimized into a few product terms. The result is a token stream that the
// parser reads in place of the match.
#pragma once

#include <cstdint>

#include "reader/pools.h"

// Kinds of the last merge of rngTryMerge.
constexpr int rngMergeIdentical = 1;
constexpr int rngMergeBit = 2;
constexpr int rngMergeCovered = 3;

// Ranges of up to this many steps are walked value by value; longer ones
// are cut into aligned blocks.
constexpr uint64_t rngWalkLimit = 4096;

struct RangeContext {
    uint32_t mask;       // the bits that stand for variables
    uint8_t indexed;     // the list has indexed items
    uint8_t nonIndexed;  // the list has items without index: positional numbering
    int32_t top;         // the highest position
    int32_t items;       // items of the variable list (extension markers not counted)
    int32_t termCount;   // terms in poolArrays.terms
    NumberPair low, high;
    uint32_t step;
    int32_t lastMerge;
    bool mixedWarned;    // warning 19 was given
    bool machineBegun;   // a SEQUENCE or CONDITION statement has begun
    bool generatedMachine;  // a state machine's generated equations are being read
};
RangeContext& rngContext();

void rngReset();
// Called when an untyped SEQUENCE or a CONDITION statement begins: from then
// on warning 19 is given once only.
void rngNoteStateMachine();
// Whether a value has bits above the highest position of the list (its
// last item's position, or its highest index): a match would cut them.
bool rngWiderThanList(const TokenList* vars, const NumberPair& value);
// Warning 19, a list of indexed and plain names (after a SEQUENCE or
// CONDITION has begun, once only).
void rngWarnMixed();
// Whether a list holds both indexed and plain names.
bool rngMixedList(const TokenList* vars);
// The positions a match of the list tests: the low bits of its length when
// an item has no index, else the bits of the indexes below 32.
uint32_t rngListMask(const TokenList* vars);
// On while a state machine's generated equations are read: their matches
// carry state numbers that were checked where they were written.
void rngNoteGeneratedMachine(bool on);

// The grammar actions: var:&, var:#, var:$ and var:number-list (after the
// number list, in a bit context). Each puts its stream in front of the
// given pending list, empties and pops the work list and ends the bit
// context; the values also empty the number list and return to hexadecimal.
void rngMatchOperatorTo(TokenList* pending, TokenNode* op);
void rngMatchValuesTo(TokenList* pending);
// Joins a generated stream in front of the pending list and gives the
// stream's head back.
void rngPutInFront(TokenList* pending, TokenList* stream);

// The streams themselves, from the variable list and the number list.
TokenList* rngOperatorStream(const TokenList* vars, const TokenNode* op);
TokenList* rngValuesStream(const TokenList* vars, const TokenList* numbers);

void rngScanVars(const TokenList* vars);
// The product term of the variables for mask and pair; 'h'0 when nothing is
// selected.
TokenList* rngTerm(const TokenList* vars, uint32_t mask, const NumberPair& pair);
// The minimized range low..high of the context as "(" t1 "#" t2 ... ")".
TokenList* rngTerms(const TokenList* vars);
void rngMinimize();
void rngNormalize();
// With the default minimization level 0 (option m0) nothing merges.
int rngTryMerge(uint32_t mask, uint32_t value, int skip);
void rngReduce();
void rngRemove(int index);

// A copy of a variable list as tokens the parser reads back: a copy of sep
// between variables (none when sep is null), each extension marker as "."
// and an identifier, each number as a prefixed number.
TokenList* rngVarStream(const TokenList* vars, const TokenNode* sep);
// Appends "'" base-letter "'" and the text of pair in that base.
void rngAppendNumber(TokenList* out, const NumberPair& pair, int base);
