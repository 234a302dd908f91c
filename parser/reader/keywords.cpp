// The keyword, operator and number-prefix tables of pass A. The keyword
// table is in byte order of its texts for the binary search; the dot-words
// mark generated token streams and can never come from the lexer, because
// '.' is always a token of its own.
#include "keywords.h"

#include <cctype>
#include <cstring>
#include <string>

// lexFindKeyword searches this table with strcmp, so an entry's place follows its text, not its
// code. For example, "declare" (37) stands before "default" (36), and "demorgan" carries 11.
const KeywordEntry lexKeywords[lexKeywordCount] = {
    {"!", 0},          {"\"", 1},        {"#", 2},          {"$", 3},
    {"&", 4},          {"==", 5},        {"'", 6},          {"(", 7},
    {")", 8},          {",", 9},         {".", 10},         {".kest", 12},
    {".esq", 13},      {".fdel", 14},    {".feedback", 15}, {".fini", 16},
    {".nsq", 17},      {".odel", 18},    {".of", 19},       {".pend", 20},
    {".xend", 21},     {":", 22},        {";", 23},         {"=", 24},
    {">", 25},         {"[", 26},        {"]", 27},         {"append", 28},
    {"assembly", 29},  {"assy", 30},     {"b", 31},         {"company", 32},
    {"condition", 33}, {"d", 34},        {"date", 35},      {"declare", 37},
    {"default", 36},   {"demorgan", 11}, {"designer", 39},  {"device", 40},
    {"exit", 41},      {"extern", 42},   {"field", 43},     {"fld", 44},
    {"format", 45},    {"function", 46}, {"global", 47},    {"group", 48},
    {"grp", 49},       {"h", 50},        {"if", 51},        {"init_to", 52},
    {"loc", 53},       {"location", 54}, {"min", 55},       {"msg", 56},
    {"name", 57},      {"next", 58},     {"next ", 59},     {"node", 60},
    {"o", 61},         {"out", 62},      {"partno", 63},    {"pin", 64},
    {"pinnode", 65},   {"present", 66},  {"property", 38},  {"register_select", 68},
    {"rev", 67},       {"revision", 69}, {"sequence", 70},  {"sequenced", 71},
    {"sequencejk", 72}, {"sequencers", 73}, {"sequencet", 74}, {"table", 75},
    {"troff", 76},     {"tron", 77},     {"{", 78},         {"}", 79},
};

// This table is only searched linearly by lexFindInTable, so its order does not matter. Its codes
// are the same as those of the same texts in lexKeywords.
const KeywordEntry lexOperators[lexOperatorCount] = {
    {"!", 0},  {"\"", 1}, {"#", 2},  {"$", 3},  {"&", 4},  {"'", 6},  {"(", 7},
    {")", 8},  {",", 9},  {".", 10}, {":", 22}, {";", 23}, {"[", 26}, {"]", 27},
    {"=", 24}, {"==", 5}, {">", 25}, {"{", 78}, {"}", 79},
};

// The number prefixes share their codes with the one-letter keywords b, d, h and o.
const KeywordEntry lexPrefixes[lexPrefixCount] = {{"b", 31}, {"d", 34}, {"h", 50}, {"o", 61}};

namespace {

std::string lowered(const char* text) {
    // A null text becomes "". tolower is given the byte as an unsigned char, so bytes above 0x7F
    // are well defined.
    std::string s = text ? text : "";
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The match ignores case because the key is lowered first. A key shorter than two characters
// returns nullptr without searching, so the single-character entries such as "!" or "b" are never
// found here, only through lexFindInTable.
const KeywordEntry* lexFindKeyword(const char* text) {
    std::string key = lowered(text);
    if (key.size() < 2) return nullptr;
    int lo = 0, hi = lexKeywordCount - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = std::strcmp(key.c_str(), lexKeywords[mid].text);
        if (c == 0) return &lexKeywords[mid];
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// This is a linear, case-insensitive comparison. A null text becomes "", which equals no entry of
// the tables shown.
const KeywordEntry* lexFindInTable(const KeywordEntry* table, int count, const char* text) {
    std::string key = lowered(text);
    for (int i = 0; i < count; ++i)
        if (key == table[i].text) return &table[i];
    return nullptr;
}

// This is the reverse lookup from a code to its text: the first keyword entry with that code, then
// the operators. A code found in neither table gets a generic phrase, so a message always has text
// to show.
const char* lexKeywordText(int code) {
    for (const KeywordEntry& k : lexKeywords)
        if (k.code == code) return k.text;
    for (const KeywordEntry& k : lexOperators)
        if (k.code == code) return k.text;
    return "keyword or operator";
}
