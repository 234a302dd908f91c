// The input frames of pass A and the source line buffer: characters are
// read from the frame's stream, kept in the line buffer with their tabs
// expanded, and every end of a line goes through the end-of-line hook.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int srcFrameCount = 20;
constexpr int srcLineLimit = 256;  // a line must stay below this many columns

struct InputFrame {
    std::string name;  // own copy of the file name
    FILE* stream;
    uint32_t line;     // from 1
    int32_t column;    // characters of the current line in the buffer
    int32_t value;     // stored at open (40 for the source); not read
    uint8_t eof;
    std::string ahead; // characters read ahead and handed out first, in order
};

void srcReset();
// Opens the file as a new frame; fatal 1 when it cannot be opened. A UTF-8
// byte-order mark at its very start (editors write one) is skipped.
void srcOpen(const char* name, int32_t value);
InputFrame* srcFrame();  // the current frame, or null
// The current line (tabs expanded); terminated at the column by the hook.
char* srcLineBuffer();

// The next character of the current frame (EOF at its end), and one back.
int srcGetc();
void srcUngetc(int c);
// Appends a character to the line; fatal 39 at the line length limit.
void srcAddChar(int c);
// Ends the current line through the end-of-line hook.
void srcEndLine();
// The end of the input: ends the line and marks the frame.
void srcReachEnd();
// Ends a line still being read: on the fatal path, and after the parse for
// messages queued after the last line.
void srcFinishLine();
// Closes the frame's stream (the frame stays, with no stream).
void srcCloseStream();
