// The scanners: the main scanner (main and statement-line modes), the vector
// scanner, and the raw-text scanner of header texts, strings and skips.
// Every character read goes to the line buffer; each newline and the end of
// the file end the line (the listing's end-of-line processing).
#include "lexer.h"

#include <cstdio>

#include "callouts.h"
#include "errors.h"
#include "messages.h"
#include "source.h"
#include "tables.h"
#include "textformat.h"

namespace {

constexpr size_t rawTextLimit = 1025;

struct LexerState {
    LexMode stack[lexModeDepth] = {modeMain};
    int level = 0;
};
LexerState lex;

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isNameChar(int c) { return isLetter(c) || isDigit(c) || c == '_'; }
bool isPrintable(int c) { return c > ' ' && c < 0x7f; }

void badCharacter(int c) {
    char text[16];
    std::snprintf(text, sizeof text, "'h'%x", c);
    errQueue(smCharacter, text);
}

// The end of the file: the last line is ended once, then every scanner
// answers EOF.
int endOfFile() {
    simCallouts().endOfLine(true);
    srcSetEof();
    return tcEof;
}

// The end of the file in a mode that reads lines: a last line without its
// newline is ended as a newline would end it (its vector is simulated, its
// statement closed), and the next scan answers EOF.
int endOfFileInLine() {
    const bool lineHeld = !srcLineText().empty();
    const int code = endOfFile();
    return lineHeld ? tcEol : code;
}

// The next character of a token scan; a newline has ended its line first.
int scanGet() {
    const int c = srcGet();
    if (c == '\n') simCallouts().endOfLine(false);
    return c;
}

// After "/*": everything up to and including "*/" is skipped. The end of
// the file inside it is fatal: what the comment swallowed was meant to be
// read.
void skipComment() {
    const uint32_t opened = srcTell();
    int prev = 0;
    for (;;) {
        int c = srcGet();
        if (c == srcEnd) {
            srcSeek(opened);  // the message names the line the comment begins on
            errFatal(smSyntax, "end of file inside a comment");
        }
        if (c == '\n') {
            simCallouts().endOfLine(false);
            prev = 0;
            continue;
        }
        if (prev == '*' && c == '/') return;
        prev = c;
    }
}

// A '/' has been read: a comment is skipped (true), else the character
// after the '/' goes back.
bool slashComment() {
    int d = srcGet();
    if (d == '*') {
        skipComment();
        return true;
    }
    srcUnget(d);
    return false;
}

int mainScan(std::string& text, bool eolTokens) {
    text.clear();
    if (srcAtEof()) return tcEof;
    for (;;) {
        int c = scanGet();
        if (c == srcEnd) return eolTokens ? endOfFileInLine() : endOfFile();
        if (c == '\n') {
            if (eolTokens) return tcEol;
            continue;
        }
        if (isBlank(c)) continue;
        if (c == '/') {
            if (slashComment()) continue;
            text.assign(1, '/');
            return tcPunct;
        }
        if (isNameChar(c)) {
            bool letters = false;
            for (; isNameChar(c); c = srcGet()) {
                letters = letters || !isDigit(c);
                text.push_back(static_cast<char>(c));
            }
            srcUnget(c);
            if (!letters) return tcNumber;
            return isDigit(static_cast<unsigned char>(text.back())) ? tcIndexed : tcIdent;
        }
        if (isPrintable(c)) {
            text.assign(1, static_cast<char>(c));
            return tcPunct;
        }
        badCharacter(c);
    }
}

int mainToken(std::string& text) { return mainScan(text, false); }
int lineToken(std::string& text) { return mainScan(text, true); }

int vectorToken(std::string& text) {
    text.clear();
    if (srcAtEof()) return tcEof;
    for (;;) {
        int c = scanGet();
        if (c == srcEnd) return endOfFileInLine();
        if (c == '\n') return tcEol;
        if (isBlank(c)) {
            while (c != '\n' && isBlank(c)) c = srcGet();
            srcUnget(c);
            text.assign(1, ' ');
            return tcBlanks;
        }
        if (c == '/') {
            if (slashComment()) continue;
            text.assign(1, '/');
            return tcVectorSlash;
        }
        if (isPrintable(c)) {
            text.assign(1, static_cast<char>(c));
            return tcChar;
        }
        badCharacter(c);
    }
}

// Raw text up to the terminator, which is read but is not part of the text.
int rawText(std::string& text, int terminator) {
    text.clear();
    if (srcAtEof()) return tcEof;
    for (;;) {
        int c = srcGet();
        if (c == srcEnd) {
            text.clear();  // a text cut off by the end of the file is lost with it
            return endOfFile();
        }
        if (c == terminator) return tcText;
        if (c == '\n') simCallouts().endOfLine(false);
        if (text.size() == rawTextLimit) errFatal(smTooLong, nullptr);
        text.push_back(static_cast<char>(c));
    }
}

int headerToken(std::string& text) { return rawText(text, ';'); }
// A string is listed as it stands in every line that shows it: a NUL or a
// control byte in it is shown as \xNN, which keeps it whole and visible. A
// line end in it stays one (a string that runs over lines prints so).
int stringToken(std::string& text) {
    const int code = rawText(text, '"');
    if (code == tcText) text = txtListed(text);
    return code;
}

void skipStatement() {
    for (int c; (c = srcGet()) != srcEnd;) {
        if (c == ';') return;
        if (c == '\n') simCallouts().endOfLine(false);
    }
}

void skipLine() {
    for (int c; (c = srcGet()) != srcEnd;) {
        if (c == '\n') {
            srcUnget(c);
            return;
        }
    }
}

const LexerMode modes[] = {
    /* null   */ {false, nullptr, nullptr},
    /* main   */ {true, mainToken, skipStatement},
    /* vector */ {true, vectorToken, skipLine},
    /* header */ {true, headerToken, skipLine},
    /* string */ {true, stringToken, skipLine},
    /* line   */ {true, lineToken, skipLine},
};

}  // namespace

void lexReset() { lex = LexerState{}; }

void lexPushMode() {
    if (lex.level == lexModeDepth - 1) errFatal(1011, saParser);
    lex.stack[++lex.level] = modeNull;
}

void lexSetMode(LexMode mode) { lex.stack[lex.level] = mode; }

void lexPushModeOf(LexMode mode) {
    lexPushMode();
    lexSetMode(mode);
}

void lexPopMode() {
    if (lex.level == 0) errFatal(1012, saParser);
    --lex.level;
}

void lexResetModes() { lex.stack[lex.level] = modeMain; }
LexMode lexCurrentMode() { return lex.stack[lex.level]; }
LexMode lexModeBelow() { return lex.level > 0 ? lex.stack[lex.level - 1] : modeNull; }
const LexerMode& lexMode() { return modes[lex.stack[lex.level]]; }
int lexModeLevel() { return lex.level; }

void lexSkip() {
    if (srcAtEof()) return;
    if (const auto skip = lexMode().skip) skip();
}
