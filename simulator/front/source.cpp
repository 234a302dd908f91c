// The simulation input is read into memory when it is opened, so a position
// is an offset into its text and going back to one is exact.
#include "source.h"

#include "errors.h"
#include "messages.h"
#include "runfiles.h"

namespace {

constexpr int codeCannotRead = 23;  // could not read file

struct SourceState {
    InputFrame frames[srcFrameDepth];
    int depth = 0;
    std::string line;  // the line buffer
};
SourceState src;

// CR LF and a lone CR each end a line as LF does.
std::string textLines(const std::string& raw) {
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r') {
            text.push_back(raw[i]);
            continue;
        }
        text.push_back('\n');
        if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
    return text;
}

InputFrame* top() { return src.depth > 0 ? &src.frames[src.depth - 1] : nullptr; }

}  // namespace

void srcReset() { src = SourceState{}; }

void srcOpen(const std::string& name) {
    if (src.depth == srcFrameDepth) errFatal(1001, saParser);
    // Read whole and closed at once: a regular file of bounded size only.
    std::string text;
    FILE* stream = runOpenInput(name, runInputLimit);
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, stream)) > 0;) text.append(buf, n);
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (failed) errFatal(codeCannotRead, name.c_str());
    InputFrame& f = src.frames[src.depth++];
    f = InputFrame{};
    f.name = name;
    f.text = textLines(text);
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
    if (!f || f->pos >= f->text.size()) return srcEnd;
    const char c = f->text[f->pos++];
    if (c != '\n') {
        if (src.line.size() >= srcLineLimit) errFatal(smTooLong, nullptr);
        src.line.push_back(c);
        errSetColumn(static_cast<int>(++f->column));
    }
    return static_cast<unsigned char>(c);
}

void srcUnget(int c) {
    InputFrame* f = top();
    if (!f || c == srcEnd || f->pos == 0) return;
    --f->pos;
    if (f->text[f->pos] != '\n' && !src.line.empty()) {
        src.line.pop_back();
        errSetColumn(static_cast<int>(--f->column));
    }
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

uint32_t srcTell() { return top() ? static_cast<uint32_t>(top()->pos) : 0; }

void srcSeek(uint32_t pos) {
    InputFrame* f = top();
    if (!f) return;
    f->pos = pos < f->text.size() ? pos : f->text.size();
    f->eof = false;
}
