// The token codes of the simulation language and its three fixed tables:
// keywords, test values and punctuation, with their lookups.
#pragma once

#include <cstdint>

// Token codes (8-bit). Keywords that share a spelling's meaning share a code.
enum TokenCode : uint8_t {
    tcName = 3, tcPartno = 4, tcRev = 5, tcDate = 6, tcDesigner = 7, tcCompany = 8, tcAssy = 9,
    tcOrder = 10, tcBase = 11, tcVectors = 12, tcPreload = 14, tcMacro = 15, tcMend = 16, tcHex = 17,
    tcOctal = 18, tcDecimal = 19, tcWhile = 29, tcFor = 30, tcRepeat = 34, tcMsg = 58, tcExit = 59,
    tcBinary = 60, tcField = 61, tcIf = 62, tcStuckh = 72, tcStuckl = 73, tcLocation = 77, tcTrace = 78,
    tcDevice = 79, tcFormat = 80, tcSimon = 81, tcSimoff = 82, tcElse = 84, tcEndif = 85, tcDo = 86,
    tcUntil = 87, tcVar = 88, tcSet = 89, tcEndf = 90, tcEndw = 95, tcComp = 96, tcOut = 97, tcCall = 99,

    // Test values.
    tvH = 39, tvL = 40, tvZ = 41, tvX = 42, tvP = 43, tvC = 44, tvK = 45, tvN = 46, tv0 = 47, tv1 = 48,
    tvStar = 49, tvR = 83,

    // Punctuation.
    tcSemicolon = 22, tcLParen = 37, tcRParen = 38, tcDot = 28, tcQuote = 25, tcDQuote = 26, tcColon = 20,
    tcComma = 27, tcBang = 56, tcLBracket = 64, tcRBracket = 65, tcEquals = 23, tcPercent = 70, tcLess = 32,
    tcGreater = 31, tcHash = 33, tcDollar = 71, tcPlus = 91, tcMinus = 92, tcStar = 93, tcSlash = 94,
    tcAmp = 98,

    // Made by the scanners and the grammar.
    tcIdent = 13,      // NAME: not a keyword, does not end in a digit
    tcNumber = 50,     // a run of decimal digits
    tcIndexed = 51,    // INAME: a name that ends in a digit
    tcText = 22,       // raw text up to its terminator (shares the code of ';')
    tcEol = 35,        // end of a line (vector and statement-line modes)
    tcEof = 36,        // end of the input file
    tcVectorSlash = 52,  // a '/' in the vectors section that begins no comment
    tcMalformed = 53,  // reserved for a malformed token
    tcPunct = 54,      // a punctuation character not in the table
    tcChar = 55,       // a vectors-section character that is no value and no punctuation
    tcBlanks = 57,     // a run of blanks in the vectors section
    tcValue = 24,      // grammar only: accepts NUMBER, NAME and INAME
    tcString = 67,     // list item made from a quoted string
    tcSpacing = 68,    // list item made from "%" n
};

struct TableEntry {
    const char* text;
    uint8_t code;
};

extern const TableEntry lexKeywords[];
extern const int lexKeywordCount;
extern const TableEntry lexValues[];
extern const int lexValueCount;
extern const TableEntry lexPunctuation[];
extern const int lexPunctuationCount;

// The entry of the value or punctuation table whose text is that character
// (a lower-case letter is upper-cased first), else none.
const TableEntry* lexFindInTable(const TableEntry* table, int count, int character);
// For texts of two or more characters, the keyword equal to the lower-cased text.
const TableEntry* lexFindKeyword(const char* text);
// The text of an expected token: keyword, then punctuation, then value
// table; "something" for a code in none of them.
const char* lexKeywordText(int code);
// The text of a test value's code, or none.
const char* lexValueText(int code);
