// The keyword, test-value and punctuation tables of the simulation
// language, in the order they are searched.
#include "tables.h"

#include <cctype>
#include <cstring>

// The search stops at the first match. Several spellings share a code (fld and field, rev and
// revision, assy and assembly, loc and location), and lexKeywordText returns the first spelling
// listed, so tcField reads as "fld".
const TableEntry lexKeywords[] = {
    {"msg", tcMsg},         {"for", tcFor},         {"repeat", tcRepeat},     {"fld", tcField},
    {"field", tcField},     {"while", tcWhile},     {"preload", tcPreload},   {"name", tcName},
    {"partno", tcPartno},   {"rev", tcRev},         {"revision", tcRev},      {"date", tcDate},
    {"designer", tcDesigner}, {"company", tcCompany}, {"assy", tcAssy},       {"assembly", tcAssy},
    {"device", tcDevice},   {"format", tcFormat},   {"order", tcOrder},       {"location", tcLocation},
    {"loc", tcLocation},    {"base", tcBase},       {"vectors", tcVectors},   {"macro", tcMacro},
    {"mend", tcMend},       {"hex", tcHex},         {"octal", tcOctal},       {"decimal", tcDecimal},
    {"binary", tcBinary},   {"exit", tcExit},       {"stuckh", tcStuckh},     {"stuckl", tcStuckl},
    {"trace", tcTrace},     {"if", tcIf},           {"else", tcElse},         {"endif", tcEndif},
    {"do", tcDo},           {"until", tcUntil},     {"simoff", tcSimoff},     {"simon", tcSimon},
    {"var", tcVar},         {"set", tcSet},         {"endf", tcEndf},         {"endw", tcEndw},
    {"comp", tcComp},       {"out", tcOut},         {"call", tcCall},
};
const int lexKeywordCount = sizeof lexKeywords / sizeof lexKeywords[0];

// All the letters are upper-case, so lexFindInTable's upper-casing lets 'h' find tvH.
const TableEntry lexValues[] = {
    {"H", tvH}, {"L", tvL}, {"Z", tvZ}, {"X", tvX}, {"P", tvP}, {"C", tvC},
    {"K", tvK}, {"N", tvN}, {"0", tv0}, {"1", tv1}, {"*", tvStar}, {"R", tvR},
};
const int lexValueCount = sizeof lexValues / sizeof lexValues[0];

// ';' has code 22, which tcText shares, so lexKeywordText(tcText) gives ";".
const TableEntry lexPunctuation[] = {
    {";", tcSemicolon}, {"(", tcLParen}, {")", tcRParen},  {".", tcDot},     {"'", tcQuote},
    {"\"", tcDQuote},   {":", tcColon},  {",", tcComma},   {"!", tcBang},    {"[", tcLBracket},
    {"]", tcRBracket},  {"=", tcEquals}, {"%", tcPercent}, {"<", tcLess},    {">", tcGreater},
    {"#", tcHash},      {"$", tcDollar}, {"+", tcPlus},    {"-", tcMinus},   {"*", tcStar},
    {"/", tcSlash},     {"&", tcAmp},
};
const int lexPunctuationCount = sizeof lexPunctuation / sizeof lexPunctuation[0];

namespace {

// A linear search that returns the first entry with the code.
const TableEntry* findCode(const TableEntry* table, int count, int code) {
    for (int i = 0; i < count; ++i)
        if (table[i].code == code) return &table[i];
    return nullptr;
}

}  // namespace

// Only one-character entries can match. A character outside the tables, such as srcEnd (-1), finds
// none. Upper-casing affects only letters, so punctuation is looked up as it stands.
const TableEntry* lexFindInTable(const TableEntry* table, int count, int character) {
    if (character >= 'a' && character <= 'z') character = character - 'a' + 'A';
    for (int i = 0; i < count; ++i)
        if (static_cast<unsigned char>(table[i].text[0]) == character && table[i].text[1] == '\0') return &table[i];
    return nullptr;
}

// Texts of one character are left to the value table. Each character is lower-cased and compared
// with the lower-case table text; a match needs both to end together. So "REPEAT" finds repeat,
// while "rep" and "repeats" find nothing.
const TableEntry* lexFindKeyword(const char* text) {
    if (!text || std::strlen(text) < 2) return nullptr;
    for (int i = 0; i < lexKeywordCount; ++i) {
        const char* k = lexKeywords[i].text;
        const char* t = text;
        while (*k && std::tolower(static_cast<unsigned char>(*t)) == *k) ++k, ++t;
        if (*k == '\0' && *t == '\0') return &lexKeywords[i];
    }
    return nullptr;
}

const char* lexKeywordText(int code) {
    const TableEntry* e = findCode(lexKeywords, lexKeywordCount, code);
    if (!e) e = findCode(lexPunctuation, lexPunctuationCount, code);
    if (!e) e = findCode(lexValues, lexValueCount, code);
    // A code found in none of the three tables, such as tcIdent, reads as "something".
    return e ? e->text : "something";
}

// Looked up once per code.
const char* lexValueText(int code) {
    struct Texts {
        const char* text[256] = {};
    };
    // Built on the first call as a static local, so each later call is one array read. A code
    // outside 0 to 255, or one that is no test value, gives none.
    static const Texts texts = [] {
        Texts t;
        for (int c = 0; c < 256; ++c)
            if (const TableEntry* e = findCode(lexValues, lexValueCount, c)) t.text[c] = e->text;
        return t;
    }();
    return code >= 0 && code < 256 ? texts.text[code] : nullptr;
}
