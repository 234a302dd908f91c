// Register-type conversion: the REGISTER_SELECT level of a signal becomes a
// conversion code (register kind of the described input << 8 | selected
// level) on the exported symbols of a block; a two-input flip-flop gets its
// second input as an entry of its own, the inputs the conversion replaces
// are hidden, and each converted input is written as the formula that
// realises the described flip-flop with the selected one.
#pragma once

#include <cstdint>
#include <functional>

#include "reader/symtab.h"

// Register kinds of the input extensions; 0 for any other extension.
constexpr int regKindD = 1, regKindS = 8, regKindR = 9, regKindJ = 10, regKindK = 11, regKindT = 27;

int extRegKind(const char* ext);
// The extension of the type a level selects: 1 "d", 2 "t", 3 "j", 4 "s",
// 5 "d" (D and T); "" for 0 and other levels.
const char* ffExtensionLetter(int level);
uint16_t regConvMakeCode(const char* ext, int level);
// Codes whose conversion adds an entry: 0x0103 0x0104 0x0105 0x1B03 0x1B04 0x1B05.
bool regConvHasTwin(uint16_t code);

// Settles the codes of the sorted export of a block (before the conversion
// entries are added). A level the device lacks is warning 50.
void regConvCodes(SymbolTable* table, SymExport* array);
void regConvApply(int symbol, SymExport* array);
int regConvFind(const char* name, const char* ext, const SymExport& array);  // -1 none
// Adds the second inputs behind the array, then sorts and numbers it again.
void symAddConversionEntries(SymExport* array);

// The written form of a code for an input with extension ext, as tokens
// separated by blanks: ( !( ) # & $, E the input's own expression, S R J K
// the inputs of a two-input type, Q and !Q the register's output.
const char* regConvFormula(uint16_t code, const char* ext);

// What writing a formula needs of the VB writer.
struct RegConvOutput {
    std::function<void(uint8_t tok, uint8_t flags, uint32_t value)> token;
    std::function<void(int entry)> expression;  // an entry's expression, intermediates substituted
};
// Writes the equation body of the entry at `x` (code not 0 or 5): no base
// symbol is fatal 1050.
void regConvEquation(const SymExport& array, int x, const RegConvOutput& out);
