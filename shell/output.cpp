// List-box output layer. Formatted text goes to the caller's list box line by
// line (the pending line holds what no newline has ended yet), to a file as
// it stands, or with option v to the standard streams.
#include "output.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>

namespace {

struct OutputState {
    HWND list = nullptr;
    char pending[wpPendingSize] = {};
    char format[wpFormatSize] = {};
    int mode = 0;  // 1: standard streams; survives the per-call reset
};
OutputState out;

bool isConsole(FILE* stream) {
    int fd = fileno(stream);
    return fd >= 0 && fd == fileno(stdout);
}

// Appends a piece to the pending line; when it would not fit, the pending
// part is added as a line of its own first, so no text is lost.
void appendPending(HWND list, char* pending, const char* piece) {
    size_t have = std::strlen(pending);
    size_t add = std::strlen(piece);
    while (have + add > wpPendingSize - 1) {
        size_t room = wpPendingSize - 1 - have;
        std::strncat(pending, piece, room);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pending));
        pending[0] = '\0';
        piece += room;
        add -= room;
        have = 0;
    }
    std::strcat(pending, piece);
}

int toList(HWND list, char* pending, char* text) {
    int length = static_cast<int>(std::strlen(text));
    char* p = text;
    while (char* nl = std::strchr(p, '\n')) {
        *nl = '\0';
        appendPending(list, pending, p);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pending));
        pending[0] = '\0';
        p = nl + 1;
    }
    appendPending(list, pending, p);
    auto count = static_cast<std::uint16_t>(SendMessage(list, LB_GETCOUNT, 0, 0));
    if (count != 0) SendMessage(list, LB_SETCURSEL, count - 1, 0);
    return length;
}

int formatArgs(const char* format, va_list ap) {
    int n = std::vsnprintf(out.format, sizeof out.format, format, ap);
    if (n < 0) {
        out.format[0] = '\0';
        return 0;
    }
    return n < wpFormatSize ? n : wpFormatSize - 1;  // a longer text is cut
}

}  // namespace

void wpSetWindow(HWND listWnd) {
    out.list = listWnd;
    out.pending[0] = '\0';
}

HWND wpGetWindow() { return out.list; }
void wpClearLine() { out.pending[0] = '\0'; }
void wpSetMode(int mode) { out.mode = mode; }
int wpGetMode() { return out.mode; }
void wpResetList() { SendMessage(out.list, LB_RESETCONTENT, 0, 0); }

int wpMsgFprintf(FILE* stream, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = formatArgs(format, ap);
    va_end(ap);
    if (out.mode == 1)
        std::fputs(out.format, stream);
    else
        _wpFprintf(out.list, out.pending, stream, out.format);
    return n;
}

void wpPutText(FILE* stream, const char* text) {
    if (!stream || !text) return;
    if (!isConsole(stream)) {
        std::fputs(text, stream);
        return;
    }
    for (size_t left = std::strlen(text); left > 0;) {
        const int piece = static_cast<int>(left < wpFormatSize - 1 ? left : wpFormatSize - 1);
        wpMsgFprintf(stream, "%.*s", piece, text);
        text += piece;
        left -= static_cast<size_t>(piece);
    }
}

int wpMsgPrintf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = formatArgs(format, ap);
    va_end(ap);
    if (out.mode == 1) {
        if (n == 1)
            std::putc(out.format[0], stdout);
        else
            std::puts(out.format);
    } else {
        _wpPrintf(out.list, out.pending, out.format);
    }
    return n;
}

extern "C" {

__attribute__((visibility("default"))) int _wpFprintf(HWND listWnd, char* pending, FILE* stream, char* text) {
    if (!stream || !text || !pending) return 0;
    if (isConsole(stream)) return toList(listWnd, pending, text);
    return std::fputs(text, stream);
}

__attribute__((visibility("default"))) int _wpPrintf(HWND listWnd, char* pending, char* text) {
    if (!text || !pending) return 0;
    return toList(listWnd, pending, text);
}

}
