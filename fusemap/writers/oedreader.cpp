// The declarations file as tokens: words of letters, digits, '&' and '_'
// (keywords by a table, numbers when all digits), every other character a
// token of its own. Each statement becomes one directive line; a DECLARE
// line takes its form from the type its property has in declare.def.
#include "oedreader.h"

#include <cctype>
#include <new>
#include <vector>

#include "declaredef.h"
#include "errors.h"
#include "files.h"
#include "fitterpla.h"
#include "road/messages.h"
#include "road/view.h"
#include "output.h"
#include "pass.h"

namespace {

// Error 21 is reported on each syntax error and warning 23 when a vector's item count differs from
// declare.def; a byte of value endOfText ends the input just as EOF does.
constexpr int codeOedError = 21;
constexpr int codeVectorSize = 23;
constexpr int endOfText = 26;

// A keyword's spelling and the token code that classify returns for it. Several codes are shared
// (NO and S_NON are both 0, YES and S_COM both 1), so the code alone does not tell which word was
// read.
struct Keyword {
    const char* word;
    int code;
};

// Words are compared ignoring case. Most of them are read only by the
// netlist converter.
constexpr Keyword keywords[] = {
    {"end", oed::kwEnd},         {"Instance", oed::kwInstance},   {"InternalNet", oed::kwInternalNet},
    {"ExternalNet", oed::kwExternalNet}, {"InputNet", oed::kwInputNet}, {"INSERT", oed::kwInsert},
    {"XILINX", oed::kwXilinx},   {"DECLARE", oed::kwDeclare},     {"BLOCK_REP", oed::kwBlockRep},
    {"INIT_TO", oed::kwInitTo},  {"PARAMETER", oed::kwParameter}, {"S_I", 1000},
    {"S_O", 2000},               {"S_NODE", 4000},                {"PROPERTY", oed::kwProperty},
    {"YES", 1},                  {"NO", 0},                       {"S_NON", 0},
    {"S_COM", 1},                {"S_DFF", 2},                    {"S_DQF", 5},
    {"S_IO", 14},                {"S_DQ", 8},                     {"S_INT", 2561},
    {"CYPRESS", oed::kwCypress}, {"PHILIPS", oed::kwPhilips},
};

// The tokenizer state shared by every reader here. tok and text are the current token; prevText is
// the token before it, which is what the copiers read after oedExpect or oedNextToken has moved
// past it.
struct OedState {
    int tok = oed::end;
    std::string text, prevText;
    int line = 0;
    std::vector<DclEntity> table;  // declare.def, loaded at the first DECLARE that needs it
};
OedState oedState;

// Called with fgetc results, so EOF is also passed here and is not a word character.
bool isWordChar(int c) { return std::isalnum(c) || c == '&' || c == '_'; }

// Equal only when both strings end together: "end" matches "END", but "en" does not match "end"
// because b still has a character left.
bool sameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

// The digit test comes first, so "12" is always a number and never a keyword. Otherwise the first
// keyword in table order that matches decides the code.
int classify(const std::string& w) {
    bool digits = true;
    for (char c : w) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits) return oed::number;
    for (const Keyword& k : keywords)
        if (sameIgnoringCase(w, k.word)) return k.code;
    return oed::word;
}

// A number of the vector line in its base, as lower-case hexadecimal. Digits
// that the base does not have, a base without a conversion, or a value past
// 64 bits leave the digits as they are.
std::string convertNumber(const std::string& digits, char base) {
    // Only the letters d, h and o (either case) give a radix; any other quoted base letter leaves
    // the digits as written.
    int radix = 0;
    switch (base) {
    case 'd': case 'D': radix = 10; break;
    case 'h': case 'H': radix = 16; break;
    case 'o': case 'O': radix = 8; break;
    default: return digits;
    }
    unsigned long long v = 0;
    // The test rejects a digit the radix lacks, and any step where v * radix + d would pass 64
    // bits. Number tokens hold only decimal digits, so "255" in base 'd' gives "ff", "17" in base
    // 'o' gives "f", and "19" in base 'o' stays "19".
    for (char c : digits) {
        const int d = c - '0';
        if (d >= radix || v > (~0ull - unsigned(d)) / unsigned(radix)) return digits;
        v = v * unsigned(radix) + unsigned(d);
    }
    // 24 bytes hold the 16 hex digits of any 64-bit value plus the terminator.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llx", v);
    return buf;
}

void put(FILE* pla, const std::string& text) { fplaPut(pla, text); }

// "word word ... " of a DECLARE list up to its ']' (or the end of the file);
// the first item is expected right away.
std::string readList(FILE* in, int* n) {
    // Each oedExpect consumes the item, so its text is read from prevText. The closing ']' is left
    // as the current token for the caller.
    oedExpect(oed::word, in);
    std::string list = oedState.prevText + " ";
    *n = 1;
    while (oedState.tok != ']' && oedState.tok != oed::end) {
        oedExpect(oed::word, in);
        list += oedState.prevText + " ";
        ++*n;
    }
    return list;
}

// A statement opened by CYPRESS becomes "#$ CYPRESS PROPERTY ...", one opened by PHILIPS becomes
// "#$ DEVICE ..." and marks the device as given, and any other becomes "#$ PROPERTY name ...".
void copyProperty(FILE* in, FILE* pla, bool* deviceGiven) {
    OedState& s = oedState;
    oedExpect(oed::kwProperty, in);
    if (s.tok == oed::kwCypress) {
        oedExpect(oed::kwCypress, in);
        put(pla, "#$ " + s.prevText + " ");
        put(pla, "PROPERTY ");
    } else if (s.tok == oed::kwPhilips) {
        oedExpect(oed::kwPhilips, in);
        put(pla, "#$ DEVICE ");
        *deviceGiven = true;
    } else {
        put(pla, "#$ PROPERTY ");
        oedExpect(s.tok == oed::kwXilinx ? oed::kwXilinx : oed::word, in);
        put(pla, s.prevText + " ");
    }
    // noted holds the code of the token whose text is about to be written, so the spacing choice
    // depends on both it and the token that follows.
    int noted = s.tok;
    oedNextToken(in);
    put(pla, s.prevText);
    if (noted == oed::word && !*deviceGiven) put(pla, " ");
    // Tokens are copied until the next PROPERTY, DECLARE or the end of input. Any ';' is therefore
    // written as text. A blank always follows ',', and follows another token when a word or number
    // comes next, except after '.', '-' or ':', so "A:B" stays joined.
    while (s.tok != oed::end && s.tok != oed::kwProperty && s.tok != oed::kwDeclare) {
        noted = s.tok;
        oedNextToken(in);
        put(pla, s.prevText);
        const bool valueFollows = s.tok == oed::word || s.tok == oed::number;
        if (noted == ',' || (noted != '.' && noted != '-' && noted != ':' && valueFollows)) put(pla, " ");
    }
    put(pla, "\n");
}

// A vector line: "[list]", then the INIT_TO tokens with every number
// converted from its base ('d' until a quoted letter sets another) to
// hexadecimal. Two values in a row keep a blank between them.
void copyVector(FILE* in, FILE* pla, const std::string& property, int count) {
    // count is the size that declare.def gives the property. A different item count only warns;
    // the list is still written.
    OedState& s = oedState;
    int n = 0;
    const std::string list = readList(in, &n);
    if (n != count) errWarn(codeVectorSize, property.c_str());
    put(pla, "[" + list + "]");
    // When input ends inside the statement, the line is left without its newline.
    if (s.tok == oed::end) return;
    oedExpect(']', in);
    char base = 'd';
    bool lastValue = false;
    while (s.tok != ';' && s.tok != oed::end) {
        // A quoted token such as 'h' switches the base for all later numbers. Only its first
        // letter is used, and an empty text keeps the current base.
        if (s.tok == '\'') {
            oedExpect('\'', in);
            oedNextToken(in);
            base = s.prevText.empty() ? base : s.prevText[0];
            oedExpect('\'', in);
            continue;
        }
        const int code = s.tok;
        oedNextToken(in);
        const bool value = code == oed::number || code == oed::word;
        if (value && lastValue) put(pla, " ");
        put(pla, code == oed::number ? convertNumber(s.prevText, base) : s.prevText);
        lastValue = value;
    }
    if (s.tok == oed::end) return;
    oedExpect(';', in);
    put(pla, "\n");
}

// The next two tokens are taken as entity and property whatever their kind. Types 1 and 5 write
// the list (type 1 with its item count first) and type 3 writes a vector. Any other type,
// including -1 for an undeclared pair, writes nothing and skips to the ';', which the main loop
// then passes.
void copyDeclare(FILE* in, FILE* pla) {
    OedState& s = oedState;
    oedExpect(oed::kwDeclare, in);
    oedNextToken(in);
    const std::string entity = s.prevText;
    oedNextToken(in);
    const std::string property = s.prevText;
    int count = 0;
    const int type = dclFindDeclared(entity, property, &count);
    if (type == 1 || type == 5 || type == 3) {
        put(pla, "#$ PROPERTY " + entity + " " + property + " ");
        oedExpect(':', in);
        oedExpect('[', in);
    }
    if (type == 1 || type == 5) {
        int n = 0;
        const std::string list = readList(in, &n);
        if (type == 1) put(pla, std::to_string(n) + " ");
        put(pla, list + "\n");
        if (s.tok == oed::end) return;
        oedExpect(']', in);
        oedExpect(';', in);
    } else if (type == 3) {
        copyVector(in, pla, property, count);
    } else {
        while (s.tok != ';' && s.tok != oed::end) oedNextToken(in);
    }
}

}  // namespace

// Drops the loaded declare.def table as well, whereas oedStart keeps it.
void oedReset() { oedState = OedState{}; }

void oedStart() {
    OedState& s = oedState;
    s.tok = oed::end;
    s.text.clear();
    s.prevText.clear();
    s.line = 0;
}

// prevText takes the current text before anything is read. Blanks, tabs and newlines are skipped,
// and only newlines are counted. At the end of input the text is not changed. A word runs to the
// first non-word character, which is pushed back for the next call.
int oedNextToken(FILE* stream) {
    OedState& s = oedState;
    s.prevText = s.text;
    int c;
    for (;;) {
        c = std::fgetc(stream);
        if (c == '\n') ++s.line;
        if (c != ' ' && c != '\t' && c != '\n') break;
    }
    if (c == EOF || c == endOfText) return s.tok = oed::end;
    if (!isWordChar(c)) {
        s.text.assign(1, static_cast<char>(c));
        return s.tok = c;
    }
    s.text.clear();
    while (c != EOF && isWordChar(c)) {
        s.text += static_cast<char>(c);
        c = std::fgetc(stream);
    }
    if (c != EOF) std::ungetc(c, stream);
    return s.tok = classify(s.text);
}

// A mismatch is reported and the two texts are shown, but the token is consumed anyway, so parsing
// goes on past the error.
void oedExpect(int code, FILE* stream) {
    if (oedState.tok != code) {
        errReport(codeOedError, "syntax error");
        fplaShow("(" + oedState.prevText + ")(" + oedState.text + ")");
    }
    oedNextToken(stream);
}

int oedToken() { return oedState.tok; }
const std::string& oedText() { return oedState.text; }
const std::string& oedPrevText() { return oedState.prevText; }
int oedLine() { return oedState.line; }

// An unopened file is fatal. An allocation failure while parsing closes the file before the fatal
// out-of-memory error.
void dclLoadTable() {
    const char* tools = passArg(argToolDir);
    const std::string name = dclDefPath(tools ? tools : "");
    FILE* f = fileOpen(name, "r");
    if (!f) errFatal(vcmsg::couldNotOpen, name.c_str());
    try {
        oedState.table.clear();
        dclParseEntities(f, dclMaxTable, &oedState.table, true);
    } catch (const std::bad_alloc&) {
        fileClose(f);
        errFatal(vcmsg::outOfMemory, "");
    }
    fileClose(f);
}

// The table is loaded at the first lookup. count receives the property's value, the item count of
// a vector, and -1 means no such property.
int dclFindDeclared(const std::string& entity, const std::string& property, int* count) {
    if (oedState.table.empty()) dclLoadTable();
    const DclProperty* p = dclFindProperty(dclFindEntity(oedState.table, entity.c_str()), property.c_str());
    if (!p) return -1;
    if (count) *count = p->value;
    return p->type;
}

// Only a memory failure while building the name is fatal. The stream is returned as fileOpen gives
// it.
FILE* fplaOpenOed(const WriterView& v) {
    std::string name;
    try {
        name = v.besideSource(".oed");
    } catch (const std::bad_alloc&) {
        errFatal(vcmsg::outOfMemory, "initialization");
    }
    return fileOpen(name, "rt");
}

// Each copier returns with the first token of the next statement current. Tokens outside a
// PROPERTY or DECLARE statement are skipped one at a time.
void fplaCopyOed(FILE* in, FILE* pla, bool* deviceGiven) {
    OedState& s = oedState;
    oedStart();
    oedNextToken(in);
    while (s.tok != oed::end) {
        if (s.tok == oed::kwProperty)
            copyProperty(in, pla, deviceGiven);
        else if (s.tok == oed::kwDeclare)
            copyDeclare(in, pla);
        else
            oedNextToken(in);
    }
}
