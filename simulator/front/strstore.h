// The string store, in which every text of a run is interned once, with the
// two marks (first ORDER; latest CALL or COMP) it can be cut back to, and the
// small text routines of the parser and actions.
#pragma once

#include <cstdint>
#include <string>

void strReset();  // empty store, no marks

// The stored copy of text, or none for none or an empty text.
const char* strIntern(const char* text);
int strStoredCount();   // texts that can still be found
long strStoredBytes();  // bytes stored in the run

// A cut makes the texts interned after the mark unfindable, so they are
// stored anew; it frees none of them, since tokens may still point there.
bool strOrderMarked();
void strMarkOrder();
void strCutToOrderMark();
void strMarkCall();
void strCutToCallMark();

// text without the decimal digits at its end.
std::string strStripIndex(const char* text);
// base followed by the decimal index, cut to 32 characters.
std::string strIndexedName(const char* base, int index);
// The value of text in the base of a keyword code (hex, octal, decimal,
// binary); a digit not below the base is queued error 2 and counts as 0.
uint32_t strToValue(const char* text, int baseCode);
std::string strFill(int n, char character);
