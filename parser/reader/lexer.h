// The token reader of pass A and its lexer modes: the grammar engine asks
// the top mode for its next token, and syntax-error recovery asks it to skip.
#pragma once

#include <cstdint>
#include <string>

enum LexModeId { lexModeNone = 0, lexModeToken = 1, lexModeWord = 2, lexModeHeaderText = 3,
                 lexModeLineToken = 4, lexModeLineText = 5 };

struct LexerMode {
    uint8_t actions;                    // 0: the engine runs no actions
    int (*token)(std::string& buffer);  // returns the raw token kind
    void (*skip)();                     // skips what recovery gives up
};

constexpr int lexModeDepth = 20;

void lexResetModes();
void lexPushMode(int mode);
void lexPopMode();
const LexerMode& lexTopMode();
int lexTopModeId();

// Raw reading over the current input frame.
int lexSkipBlanks(bool stopAtNewline);
int lexReadText(std::string& buffer, int stop, bool stopAtWhite, bool discard);
int lexReadToken(std::string& buffer);

// The token and skip routines of the modes.
int lexWordMode(std::string& buffer);
int lexHeaderTextMode(std::string& buffer);
int lexLineTokenMode(std::string& buffer);
int lexLineTextMode(std::string& buffer);
void lexSkipStatement();
void lexSkipLine();
