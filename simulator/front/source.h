// The input frames of the simulation input: the file read as a stream
// through a window of its bytes, the character reader with one character of
// push-back, the line buffer that collects the current line for the listing,
// its line number and column, and the positions that loops and macro calls
// move back to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

constexpr int srcFrameDepth = 20;
constexpr size_t srcLineLimit = 1024;
constexpr int srcEnd = -1;  // the reader's end of the file

struct SrcFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// A position is the byte offset of a character in the file; CR LF and a
// lone CR each read as one newline.
struct FileLineMark {
    uint32_t pos;
    uint32_t line;
};
struct InputFrame {
    std::string name;
    std::unique_ptr<FILE, SrcFileCloser> stream;
    uint32_t size = 0;            // bytes of the file when it was opened
    std::vector<char> window;     // the bytes from windowStart on, as far as read
    uint32_t windowStart = 0;
    uint32_t pos = 0;             // position of the next character: what srcTell answers
    uint32_t line = 1;
    uint32_t column = 0;  // characters of the current line read so far
    uint32_t fileLine = 1;  // the file's line that holds pos, kept as the reader moves
    // Positions with their file lines, noted about every KiB as the reader
    // first passes them: a seek back counts lines from the nearest.
    std::vector<FileLineMark> marks;
    uint32_t nextMark = 0;
    bool eof = false;
};

void srcReset();
// Pushes a frame reading the file (runOpenInput: a regular file of at most
// runInputLimit bytes; else fatal 1 or 23 with the name). A read that fails
// later is fatal 23 with the name.
void srcOpen(const std::string& name);
void srcPopFrame();
void srcClose();  // pops the current frame
InputFrame* srcFrame();  // the current frame, or none
bool srcIsOpen();

// The next character, appended to the line buffer unless it is a newline;
// srcEnd at the end of the file. A line of more than 1024 characters is
// fatal 28.
int srcGet();
// The character just read goes back to the input (and off the line buffer).
void srcUnget(int c);
// The character that many after the next one, without reading it; srcEnd
// past the end of the file.
int srcPeek(uint32_t ahead = 0);
// The character just before the position, srcEnd at the start of the file.
int srcBefore();
bool srcAtEof();
void srcSetEof();

const std::string& srcLineText();
uint32_t srcLine();
uint32_t srcColumn();
// The end of a line has been processed: the next line starts.
void srcNextLine();
// Lines of the listing that take line numbers of their own.
void srcAddLines(uint32_t count);

// Input positions for loops and macro calls; a seek clears the end of file.
uint32_t srcTell();
void srcSeek(uint32_t pos);
// The line of the file that holds the position, counted from 1 (the line
// numbers of the listing go on counting through loops and field lines). A
// position near the reader's costs next to nothing.
uint32_t srcFileLine(uint32_t pos);
// The position of the last character c before pos on pos's line, if any.
bool srcFindBackOnLine(uint32_t pos, char c, uint32_t* at);
