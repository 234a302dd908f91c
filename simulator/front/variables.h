// Variables of the vectors section: one per field and per ORDER signal,
// more by VAR; SET gives them constants or numbers, COMP the value of an
// integer expression; the test values go to their members' ORDER columns.
#pragma once

#include <cstdint>
#include <string>

#include "tokens.h"

struct OrderEntry;

// Variable kinds.
enum VarKind { varNoValue = 0, varLetters = 1, varInteger = 2 };

struct Variable {
    const char* name = nullptr;
    SimList* members = nullptr;  // signal names, tokPositive when not negated
    int kind = varNoValue;
    std::string text;            // the last SET constant or the digits of the last value
    uint32_t value = 0;
    Variable* next = nullptr;
};

void varReset();
// ORDER forgets every variable; afterwards the fields and the ORDER
// signals become variables again (varCreateForOrder).
void varClear();
void varCreateForOrder();
bool varDefined();  // an ORDER has made the variables
Variable* varFind(const char* name);

// The ORDER column whose signal has that name, or none.
OrderEntry* varColumn(const char* name);
// Whether ORDER wrote the column's signal without '!'.
bool varOrderPositive(const OrderEntry& column);
// The value's bit shifted in below value: H and 1 are 1, L and 0 are 0;
// any other value is fatal 9 with the text.
uint32_t varShiftBit(uint32_t value, uint16_t code, const char* notBinary);
// A value code seen in the opposite sense: H and L, C and K, 0 and 1 exchanged.
uint16_t varExchange(uint16_t code);
// An unsigned decimal of at most limit; false when the text is none or
// not such a number.
bool varDecimal(const char* text, uint32_t limit, uint32_t* value);
// A copy of the members, each member's sense inverted when negate is set.
SimList* varCopyMembers(const Variable& v, bool negate);
