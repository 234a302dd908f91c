// The token codes of pass A and the tables the token fetch looks words up
// in: keywords (binary search), operators (in table order) and the letters
// of the number bases.
#pragma once

// Keyword and operator codes.
enum TokenCode : int {
    tcNot = 0, tcQuote = 1, tcOr = 2, tcXor = 3, tcAnd = 4, tcCompare = 5, tcApostrophe = 6,
    tcOpenParen = 7, tcCloseParen = 8, tcComma = 9, tcDot = 10, tcDemorgan = 11, tcKest = 12,
    tcEsq = 13, tcFdel = 14, tcFeedback = 15, tcFini = 16, tcNsq = 17, tcOdel = 18, tcOf = 19,
    tcPend = 20, tcXend = 21, tcColon = 22, tcSemicolon = 23, tcEquals = 24, tcGreater = 25,
    tcOpenBracket = 26, tcCloseBracket = 27, tcAppend = 28, tcAssembly = 29, tcAssy = 30,
    tcBinary = 31, tcCompany = 32, tcCondition = 33, tcDecimal = 34, tcDate = 35, tcDefault = 36,
    tcDeclare = 37, tcProperty = 38, tcDesigner = 39, tcDevice = 40, tcExit = 41, tcExtern = 42,
    tcField = 43, tcFld = 44, tcFormat = 45, tcFunction = 46, tcGlobal = 47, tcGroup = 48,
    tcGrp = 49, tcHex = 50, tcIf = 51, tcInitTo = 52, tcLoc = 53, tcLocation = 54, tcMin = 55,
    tcMsg = 56, tcName = 57, tcNext = 58, tcNextBlank = 59, tcNode = 60, tcOctal = 61, tcOut = 62,
    tcPartno = 63, tcPin = 64, tcPinnode = 65, tcPresent = 66, tcRev = 67, tcRegisterSelect = 68,
    tcRevision = 69, tcSequence = 70, tcSequenced = 71, tcSequenceJK = 72, tcSequenceRS = 73,
    tcSequenceT = 74, tcTable = 75, tcTroff = 76, tcTron = 77, tcOpenBrace = 78, tcCloseBrace = 79,
    // Kinds of the token reader and pseudo-tokens of the grammar.
    tcIdent = 81, tcNumber = 82, tcIndexed = 83, tcUnknownOp = 86, tcAny = 90, tcNameTok = 93,
    tcExtMarker = 94, tcText = 95, tcRangeStart = 96, tcRangeEnd = 97, tcBitNumber = 98,
    tcLineNumber = 99, tcEndOfLine = 101, tcEndOfFile = 102, tcFiller = 103,
};

struct KeywordEntry {
    const char* text;
    int code;
};

constexpr int lexKeywordCount = 80;
constexpr int lexOperatorCount = 19;
constexpr int lexPrefixCount = 4;
extern const KeywordEntry lexKeywords[lexKeywordCount];
extern const KeywordEntry lexOperators[lexOperatorCount];
extern const KeywordEntry lexPrefixes[lexPrefixCount];

// The keyword of a word (any case, at least two characters), or null.
const KeywordEntry* lexFindKeyword(const char* text);
// The entry of an operator or prefix table (any case), or null.
const KeywordEntry* lexFindInTable(const KeywordEntry* table, int count, const char* text);
// The keyword or operator text of a code, else "keyword or operator".
const char* lexKeywordText(int code);
