// Pass A's token reader. Words are identifiers (81; 83 when the last
// character is a digit) or numbers (82); "/*" and "//" start comments; a
// '$' in the first column makes the line a comment; "==" is one operator;
// any other character is an operator token (86) of its own.
#include "lexer.h"

#include <cctype>
#include <cstdio>

#include "errors.h"
#include "keywords.h"
#include "source.h"

namespace {

// Fatal code raised when the input ends inside a block comment.
constexpr int codeOpenComment = 45;

// Indexed by the LexModeId values, so the order must follow that enum. Entry 0 has no routines.
// The token mode recovers by skipping to the next ';' and every other mode by skipping the rest of
// the line.
const LexerMode modes[] = {
    {0, nullptr, nullptr},
    {1, lexReadToken, lexSkipStatement},
    {1, lexWordMode, lexSkipLine},
    {1, lexHeaderTextMode, lexSkipLine},
    {1, lexLineTokenMode, lexSkipLine},
    {1, lexLineTextMode, lexSkipLine},
};

// A stack of mode ids; stack[top] picks the entry of modes that lexTopMode returns.
struct LexerState {
    int stack[lexModeDepth] = {};
    int top = 0;
};
LexerState lex;

bool isWhite(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isWordChar(int c) { return c != EOF && (std::isalnum(c) || c == '_'); }

// Without an input frame this reports not at end; the readers check for a frame before relying on
// it.
bool atEnd() {
    InputFrame* f = srcFrame();
    return f && f->eof;
}

// The next character; the end of the input ends the line and marks the frame.
int next() {
    int c = srcGetc();
    if (c == EOF) srcReachEnd();
    return c;
}

// Appends the rest of the line to the line buffer and ends the line.
void skipRestOfLine() {
    // On end of input it returns without ending the line, so the partial line stays in the line
    // buffer.
    for (;;) {
        int c = next();
        if (c == EOF) return;
        if (c == '\n') {
            srcEndLine();
            return;
        }
        srcAddChar(c);
    }
}

void skipBlockComment() {
    bool star = false;
    for (;;) {
        int c = srcGetc();
        if (c == EOF) errFatal(codeOpenComment, nullptr);
        if (c == '\n') {
            srcEndLine();
            star = false;
            continue;
        }
        srcAddChar(c);
        if (c == '/' && star) return;
        star = c == '*';
    }
}

// The caller has already echoed first. The word runs while characters are letters, digits or '_',
// and the first other character is pushed back. "123" gives 82, "Q1" gives 83, and "1A" and "_"
// give 81, since a number needs every character to be a digit.
int readWord(int first, std::string& buffer) {
    bool number = std::isdigit(first) != 0;
    buffer.assign(1, static_cast<char>(first));
    for (;;) {
        int c = next();
        if (!isWordChar(c)) {
            srcUngetc(c);
            break;
        }
        srcAddChar(c);
        buffer += static_cast<char>(c);
        if (!std::isdigit(c)) number = false;
    }
    if (number) return tcNumber;
    return std::isdigit(static_cast<unsigned char>(buffer.back())) ? tcIndexed : tcIdent;
}

}  // namespace

void lexResetModes() {
    lex.top = 0;
    lex.stack[0] = lexModeToken;
}

// With lexModeDepth 20 the stack holds the bottom entry plus at most 19 pushed modes; one more
// push is fatal 1011.
void lexPushMode(int mode) {
    if (lex.top + 1 >= lexModeDepth) errFatal(1011, nullptr);
    lex.stack[++lex.top] = lexModeNone;
    lex.stack[lex.top] = mode;
}

// The bottom entry set by lexResetModes is never popped; trying is fatal 1012.
void lexPopMode() {
    if (lex.top <= 0) errFatal(1012, nullptr);
    --lex.top;
}

const LexerMode& lexTopMode() { return modes[lex.stack[lex.top]]; }
int lexTopModeId() { return lex.stack[lex.top]; }

// Returns 0 with the first non-blank character pushed back, 102 at end of input, or 101 at a
// newline when stopAtNewline is set. Blanks are echoed to the line buffer, while newlines end the
// line instead.
int lexSkipBlanks(bool stopAtNewline) {
    if (atEnd()) return tcEndOfFile;
    for (;;) {
        int c = next();
        if (c == EOF) return tcEndOfFile;
        if (c == '\n') {
            srcEndLine();
            if (stopAtNewline) return tcEndOfLine;
            continue;
        }
        if (isWhite(c)) {
            srcAddChar(c);
            continue;
        }
        srcUngetc(c);
        return 0;
    }
}

// The stop character, or the whitespace when stopAtWhite is set, is consumed and echoed but left
// out of the buffer; a newline that is not a stop is kept in it. Every path returns 95, even with
// an empty buffer at end of input. Reading "abc; x" with stop ';' leaves "abc" and the reader just
// after the ';'.
int lexReadText(std::string& buffer, int stop, bool stopAtWhite, bool discard) {
    if (!srcFrame()) errFatal(1014, nullptr);
    buffer.clear();
    if (atEnd()) return tcText;
    for (;;) {
        int c = next();
        if (c == EOF) return tcText;
        if (c == '\n')
            srcEndLine();
        else
            srcAddChar(c);
        if (c == stop) return tcText;
        if (stopAtWhite && isWhite(c)) return tcText;
        if (!discard) buffer += static_cast<char>(c);
    }
}

// Loops only past comments and comment lines; each call returns exactly one token.
int lexReadToken(std::string& buffer) {
    for (;;) {
        if (!srcFrame()) errFatal(1001, nullptr);
        buffer.clear();
        if (atEnd()) return tcEndOfFile;
        if (lexSkipBlanks(false) == tcEndOfFile) return tcEndOfFile;
        // Taken after the blanks are skipped, so '$' marks a comment line only when the column is
        // still 0 at that point.
        bool firstOfLine = srcFrame()->column == 0;
        int c = next();
        if (c == EOF) return tcEndOfFile;
        srcAddChar(c);
        if (c == '$' && firstOfLine) {
            skipRestOfLine();
            continue;
        }
        if (std::isalpha(c) || c == '_' || std::isdigit(c)) return readWord(c, buffer);
        // One character of lookahead: anything but '*' or '/' is pushed back, and '/' alone
        // becomes an operator token.
        if (c == '/') {
            int d = next();
            if (d == '*') {
                srcAddChar(d);
                skipBlockComment();
                continue;
            }
            if (d == '/') {
                srcAddChar(d);
                skipRestOfLine();
                continue;
            }
            srcUngetc(d);
            buffer.assign(1, '/');
            return tcUnknownOp;
        }
        // "==" comes back as one two-character operator text; a lone '=' pushes its lookahead
        // back.
        if (c == '=') {
            int d = next();
            if (d == '=') {
                srcAddChar(d);
                buffer.assign(2, '=');
                return tcUnknownOp;
            }
            srcUngetc(d);
            buffer.assign(1, '=');
            return tcUnknownOp;
        }
        buffer.assign(1, static_cast<char>(c));
        return tcUnknownOp;
    }
}

// Reads one blank-delimited word; the blank that ends it is consumed.
int lexWordMode(std::string& buffer) {
    int r = lexSkipBlanks(false);
    if (r == tcEndOfFile) return r;
    return lexReadText(buffer, ' ', true, false);
}

int lexHeaderTextMode(std::string& buffer) {
    int r = lexSkipBlanks(false);
    if (r == tcEndOfFile) return r;
    return lexReadText(buffer, ';', false, false);
}

// Unlike the token mode, a newline comes back as 101 so line-oriented grammar rules can see line
// ends.
int lexLineTokenMode(std::string& buffer) {
    int r = lexSkipBlanks(true);
    if (r != 0) return r;
    return lexReadToken(buffer);
}

int lexLineTextMode(std::string& buffer) { return lexReadText(buffer, '\n', false, false); }

// Recovery for the token mode: discards everything through the next ';'.
void lexSkipStatement() {
    std::string discard;
    if (lexSkipBlanks(false) == tcEndOfFile) return;
    lexReadText(discard, ';', false, true);
}

void lexSkipLine() {
    std::string discard;
    lexReadText(discard, '\n', false, true);
}
