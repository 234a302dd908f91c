// Pass A's input frames and source line buffer.
#include "source.h"

#include "errors.h"
#include "files.h"
#include "listfile.h"

namespace {

constexpr int codeCouldNotOpen = 1;
constexpr int codeLineTooLong = 39;

struct SourceState {
    InputFrame frames[srcFrameCount] = {};
    int depth = 0;
    char line[srcLineLimit + 1] = {};
};
SourceState src;

// Fatal before writing, so the column never passes srcLineLimit and the buffer's extra byte stays
// free for the terminator.
void store(char c) {
    InputFrame* f = srcFrame();
    if (f->column >= srcLineLimit) errFatal(codeLineTooLong, nullptr);
    src.line[f->column++] = c;
    errSetColumn(f->column);
}

// The UTF-8 byte-order mark EF BB BF opening a file goes; any other
// start is read as it stands.
void skipByteOrderMark(InputFrame& f) {
    // The bytes read are kept in `ahead`, so a start that is not the mark is handed out again by
    // srcGetc; reading stops at the first byte that differs.
    static const char mark[] = "\xEF\xBB\xBF";
    for (int i = 0; i < 3; ++i) {
        const int c = std::fgetc(f.stream);
        if (c == EOF) break;
        f.ahead += static_cast<char>(c);
        if (f.ahead.back() != mark[i]) return;
    }
    // Only a full three-byte match equals the mark; one or two matching bytes before EOF stay in
    // `ahead`.
    if (f.ahead == mark) f.ahead.clear();
}

}  // namespace

void srcReset() {
    for (auto& f : src.frames) f = InputFrame{};
    src.depth = 0;
    src.line[0] = '\0';
}

void srcOpen(const char* name, int32_t value) {
    // The frame array is full: fatal 1013.
    if (src.depth >= srcFrameCount) errFatal(1013, nullptr);
    FILE* stream = fileOpen(name ? name : "", "r");
    if (!stream) errFatal(codeCouldNotOpen, name);
    InputFrame& f = src.frames[src.depth++];
    f = InputFrame{};
    f.name = name;
    f.stream = stream;
    f.line = 1;
    f.value = value;
    errSetLine(1);
    errSetColumn(0);
    skipByteOrderMark(f);
}

InputFrame* srcFrame() { return src.depth > 0 ? &src.frames[src.depth - 1] : nullptr; }
char* srcLineBuffer() { return src.line; }

int srcGetc() {
    InputFrame* f = srcFrame();
    if (!f || !f->stream) return EOF;
    if (!f->ahead.empty()) {
        // Cast through unsigned char, so a byte above 127 never comes out negative and is never
        // mistaken for EOF.
        const int c = static_cast<unsigned char>(f->ahead.front());
        f->ahead.erase(0, 1);
        return c;
    }
    return std::fgetc(f->stream);
}

void srcUngetc(int c) {
    InputFrame* f = srcFrame();
    if (!f || !f->stream || c == EOF) return;
    // While read-ahead bytes remain, a pushed-back character must go in front of them, or it would
    // come out after them.
    if (!f->ahead.empty())
        f->ahead.insert(f->ahead.begin(), static_cast<char>(c));
    else
        std::ungetc(c, f->stream);
}

void srcAddChar(int c) {
    InputFrame* f = srcFrame();
    if (!f) return;
    // A tab pads with spaces to the next multiple of 8: from column 3 it adds 5 spaces, from
    // column 8 it adds 8.
    if (c == '\t') {
        do store(' ');
        while (f->column % 8 != 0);
        return;
    }
    store(static_cast<char>(c));
}

void srcEndLine() {
    InputFrame* f = srcFrame();
    if (!f) return;
    // The newline would be the line's next character: a full buffer is too long.
    if (f->column >= srcLineLimit) errFatal(codeLineTooLong, nullptr);
    lstSourceLine(src.line);
}

void srcReachEnd() {
    InputFrame* f = srcFrame();
    if (!f || f->eof) return;
    srcEndLine();
    // Set after ending the line, so a second call ends nothing.
    f->eof = 1;
}

void srcFinishLine() {
    InputFrame* f = srcFrame();
    if (!f) return;
    // At the end of input, with an empty line and no queued messages, there is nothing to print.
    if (f->eof && f->column == 0 && errQueued() == 0) return;
    lstSourceLine(src.line);
}

void srcCloseStream() {
    InputFrame* f = srcFrame();
    if (f && f->stream) {
        fileClose(f->stream);
        f->stream = nullptr;
    }
}
