// Pass C's message table and the message forms that name symbol entries.
#pragma once

#include "termframe.h"

constexpr int vcMessageCount = 27;
extern const char* const vcMessages[vcMessageCount];

// Codes that several modules of pass C raise.
namespace vcmsg {
constexpr int programError = 0;
constexpr int couldNotOpen = 1;
constexpr int invalidFile = 2;
constexpr int badInterface = 4;
constexpr int badLibrary = 5;
constexpr int tooManyTerms = 6;
constexpr int downloadFormat = 7;
constexpr int notInput = 8;
constexpr int noName = 9;
constexpr int diskWrite = 10;
constexpr int outOfMemory = 11;
constexpr int diskRead = 12;
constexpr int conflictingUse = 13;
constexpr int localFeedback = 15;
constexpr int expanderTerms = 16;
constexpr int globalInLocal = 17;
constexpr int notSupported = 25;
constexpr int otherDesign = 26;
}  // namespace vcmsg

// The symbol as "name.ext", or its name alone when the extension is empty
// or begins with a blank; counted as an error.
void vcReportSymbol(int code, const SymbolEntry& symbol);
// Error 6 for an output whose terms its cell cannot hold: "y: 9 terms, its
// cell takes 8 at most", the count after minimization and the cell's rows.
void vcReportTerms(const SymbolEntry& symbol, int needs, int holds);
// The same for a cell of two arrays before an exclusive-or: the count of
// each and the rows of each.
void vcReportTwoArrayTerms(const SymbolEntry& symbol, const int needs[2], const int holds[2]);
// "from a.x to b.y", each name under the same rule; counted as an error.
void vcReportRange(int code, const SymbolEntry& from, const SymbolEntry& to);
