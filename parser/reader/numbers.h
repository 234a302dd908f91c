// Numbers with don't-care digits: parsing in every base, the number lists
// and ranges of the number sub-grammar, comparison, and the text of a pair
// in its best base when it is written back into a generated token stream.
#pragma once

#include <cstdint>
#include <string>

#include "pools.h"

void numReset();  // per call: hexadecimal, no bit context, empty number list

// The default base, as a base code: 31 binary, 34 decimal, 50 hex, 61 octal.
void numSetBase(int code);
int numBase();
// In a bit context numbers get code 98 instead of 82.
void numSetBitContext(bool on);
bool numBitContext();
// The list the number sub-grammar fills, and the start of the last range.
TokenList* numList();
void numListEmpty();

NumberPair numParse(const char* text, int baseCode);
int numCompare(const NumberPair& a, const NumberPair& b);
int numBestBase(const NumberPair& pair);
std::string numFormat(const NumberPair& pair, int base);
std::string numHexText(uint32_t value);
// The base letter of a base (2, 8, 16; 10 gives "d").
const char* numBaseLetter(int base);

// The complement of a number token's value (its don't-care bits stay):
// the token gets a pair of its own, so copies sharing the old one keep it.
void numNegate(TokenNode* token);

// The token becomes a number of the default base and the start of the
// next range.
void numMakeItem(TokenNode* token);

// Grammar actions.
void numListItem(TokenNode* token);
void numListRange(TokenNode* token);
void numBasePrefix(TokenNode* token);
