// The simulation input is read as a stream: a window of its bytes is kept,
// refilled as the reader moves on and reloaded where a loop or a macro call
// moves back, so the memory a run takes does not grow with its input. A
// position is a byte offset into the file, so going back to one is exact.
#include "source.h"

#include <algorithm>

#include "errors.h"
#include "messages.h"
#include "runfiles.h"

namespace {

constexpr int codeCannotRead = 23;  // could not read file
constexpr uint32_t windowBytes = 1u << 16;
// Kept before the position when the window moves on, for the push-back and
// the look back along a line.
constexpr uint32_t historyBytes = 1u << 12;
// Bytes first read between two notes of a position's file line.
constexpr uint32_t markBytes = 1u << 10;

struct SourceState {
    InputFrame frames[srcFrameDepth];
    int depth = 0;
    std::string line;  // the line buffer
};
SourceState src;

InputFrame* top() { return src.depth > 0 ? &src.frames[src.depth - 1] : nullptr; }

// The window from the given offset on, as far as the file goes; a file that
// cannot be read there (cut short since it was opened) is fatal 23.
void load(InputFrame& f, uint32_t from) {
    const size_t want = f.size > from ? std::min<size_t>(windowBytes, f.size - from) : 0;
    f.window.resize(want);
    if (std::fseek(f.stream.get(), static_cast<long>(from), SEEK_SET) != 0 ||
        std::fread(f.window.data(), 1, want, f.stream.get()) != want)
        errFatal(codeCannotRead, f.name.c_str());
    f.windowStart = from;
}

// The byte at an offset below the file's size; the window moves to hold it
// with what lies just before it.
unsigned char byteAt(InputFrame& f, uint32_t at) {
    if (at < f.windowStart || at - f.windowStart >= f.window.size()) load(f, at > historyBytes ? at - historyBytes : 0);
    return static_cast<unsigned char>(f.window[at - f.windowStart]);
}

bool inFile(const InputFrame& f, uint32_t at) { return at < f.size; }

// The character at an offset and the offset after it.
int charAt(InputFrame& f, uint32_t at, uint32_t* next) {
    const unsigned char c = byteAt(f, at);
    *next = at + 1;
    if (c != '\r') return c;
    if (inFile(f, at + 1) && byteAt(f, at + 1) == '\n') *next = at + 2;
    return '\n';
}

// The offset of the character before the position (a CR LF pair is one).
uint32_t before(InputFrame& f, uint32_t at) {
    if (at >= 2 && byteAt(f, at - 1) == '\n' && byteAt(f, at - 2) == '\r') return at - 2;
    return at - 1;
}

// The line ends among the bytes from one offset up to another: each LF,
// and each CR that no LF follows.
uint32_t lineEnds(InputFrame& f, uint32_t from, uint32_t to) {
    uint32_t ends = 0;
    for (uint32_t p = from; p < to; ++p) {
        const unsigned char b = byteAt(f, p);
        if (b == '\n' || (b == '\r' && !(inFile(f, p + 1) && byteAt(f, p + 1) == '\n'))) ++ends;
    }
    return ends;
}

// The file line of an offset within the file, counted from the reader's
// position or from the nearest note before the offset, whichever is closer.
uint32_t lineOf(InputFrame& f, uint32_t at) {
    if (at >= f.pos) return f.fileLine + lineEnds(f, f.pos, at);
    FileLineMark from{0, 1};
    const auto next = std::upper_bound(f.marks.begin(), f.marks.end(), at,
                                       [](uint32_t pos, const FileLineMark& m) { return pos < m.pos; });
    if (next != f.marks.begin()) from = *(next - 1);
    if (f.pos - at < at - from.pos) return f.fileLine - lineEnds(f, at, f.pos);
    return from.line + lineEnds(f, from.pos, at);
}

}  // namespace

void srcReset() { src = SourceState{}; }

void srcOpen(const std::string& name) {
    if (src.depth == srcFrameDepth) errFatal(1001, saParser);
    // A regular file of bounded size only.
    FILE* stream = runOpenInput(name, runInputLimit);
    InputFrame& f = src.frames[src.depth++];
    f = InputFrame{};
    f.name = name;
    f.stream.reset(stream);
    if (std::fseek(stream, 0, SEEK_END) != 0) errFatal(codeCannotRead, name.c_str());
    const long size = std::ftell(stream);
    if (size < 0) errFatal(codeCannotRead, name.c_str());
    f.size = static_cast<uint32_t>(size);
    load(f, 0);
    src.line.clear();
    errSetColumn(0);
}

void srcPopFrame() {
    if (src.depth > 0) src.frames[--src.depth] = InputFrame{};
}

void srcClose() { srcPopFrame(); }

InputFrame* srcFrame() { return top(); }
bool srcIsOpen() { return top() != nullptr; }

int srcGet() {
    InputFrame* f = top();
    if (!f || !inFile(*f, f->pos)) return srcEnd;
    int c;
    // Most characters are plain ones in the window.
    const uint32_t off = f->pos - f->windowStart;
    if (f->pos >= f->windowStart && off < f->window.size() && (c = static_cast<unsigned char>(f->window[off])) != '\r')
        ++f->pos;
    else
        c = charAt(*f, f->pos, &f->pos);
    if (c == '\n')
        ++f->fileLine;
    else {
        if (src.line.size() >= srcLineLimit) errFatal(smTooLong, nullptr);
        src.line.push_back(static_cast<char>(c));
        errSetColumn(static_cast<int>(++f->column));
    }
    if (f->pos >= f->nextMark) {
        f->marks.push_back({f->pos, f->fileLine});
        f->nextMark = f->pos + markBytes;
    }
    return c;
}

void srcUnget(int c) {
    InputFrame* f = top();
    if (!f || c == srcEnd || f->pos == 0) return;
    f->pos = before(*f, f->pos);
    uint32_t next = 0;
    if (charAt(*f, f->pos, &next) == '\n')
        --f->fileLine;
    else if (!src.line.empty()) {
        src.line.pop_back();
        errSetColumn(static_cast<int>(--f->column));
    }
}

int srcPeek(uint32_t ahead) {
    InputFrame* f = top();
    if (!f) return srcEnd;
    const uint32_t off = f->pos - f->windowStart;
    if (ahead == 0 && f->pos >= f->windowStart && off < f->window.size() && f->window[off] != '\r')
        return static_cast<unsigned char>(f->window[off]);
    uint32_t at = f->pos;
    for (;;) {
        if (!inFile(*f, at)) return srcEnd;
        uint32_t next = 0;
        const int c = charAt(*f, at, &next);
        if (ahead-- == 0) return c;
        at = next;
    }
}

int srcBefore() {
    InputFrame* f = top();
    if (!f || f->pos == 0) return srcEnd;
    uint32_t next = 0;
    return charAt(*f, before(*f, f->pos), &next);
}

bool srcAtEof() {
    InputFrame* f = top();
    return !f || f->eof;
}

void srcSetEof() {
    if (InputFrame* f = top()) f->eof = true;
}

const std::string& srcLineText() { return src.line; }
uint32_t srcLine() { return top() ? top()->line : 0; }
uint32_t srcColumn() { return top() ? top()->column : 0; }

void srcNextLine() {
    src.line.clear();
    if (InputFrame* f = top()) {
        f->column = 0;
        ++f->line;
    }
    errSetColumn(0);
}

void srcAddLines(uint32_t count) {
    if (InputFrame* f = top()) f->line += count;
}

uint32_t srcTell() { return top() ? top()->pos : 0; }

void srcSeek(uint32_t pos) {
    InputFrame* f = top();
    if (!f) return;
    const uint32_t to = pos < f->size ? pos : f->size;
    f->fileLine = lineOf(*f, to);
    f->pos = to;
    f->eof = false;
}

bool srcFindBackOnLine(uint32_t pos, char c, uint32_t* at) {
    InputFrame* f = top();
    if (!f) return false;
    for (uint32_t p = pos < f->size ? pos : f->size; p-- > 0;) {
        const unsigned char b = byteAt(*f, p);
        if (b == static_cast<unsigned char>(c)) {
            *at = p;
            return true;
        }
        if (b == '\n' || b == '\r') break;
    }
    return false;
}

uint32_t srcFileLine(uint32_t pos) {
    InputFrame* f = top();
    if (!f) return 0;
    return lineOf(*f, pos < f->size ? pos : f->size);
}
