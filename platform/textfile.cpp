// Text-mode translation through a glibc cookie stream over the real file.
#include "textfile.h"

#include <cstring>
#include <string>

namespace {

// The cookie behind one translated stream; fopencookie hands it to every callback below, and
// textClose frees it together with the underlying stream.
struct TextFile {
    FILE* raw = nullptr;
    bool pendingCR = false;  // a CR read at the end of the last read
};

// Builds the result one byte at a time until size bytes are produced or the underlying stream
// ends, and returns how many were produced. A return of 0 is how a glibc cookie read reports end
// of file.
ssize_t textRead(void* cookie, char* buf, size_t size) {
    auto* tf = static_cast<TextFile*>(cookie);
    size_t out = 0;
    while (out < size) {
        int c;
        if (tf->pendingCR) {
            tf->pendingCR = false;
            c = '\r';
        } else {
            c = std::fgetc(tf->raw);
            if (c == EOF) break;
        }
        if (c == '\r') {
            // CR LF and a lone CR (old Macintosh files) both end a line.
            int n = std::fgetc(tf->raw);
            // An LF right after the CR is consumed with it, so CR LF yields one newline. Any other
            // byte is pushed back to be read next, so "a\r\rb" reads as "a\n\nb".
            if (n != '\n' && n != EOF) std::ungetc(n, tf->raw);
            c = '\n';
        }
        buf[out++] = static_cast<char>(c);
    }
    return static_cast<ssize_t>(out);
}

// Each run of bytes between newlines is copied unchanged, and each newline is replaced by CR LF.
// On success it reports size, the bytes taken from the caller, not the bytes written: "ab\nc"
// writes five bytes and returns 4. Any short fwrite returns -1.
ssize_t textWrite(void* cookie, const char* buf, size_t size) {
    auto* tf = static_cast<TextFile*>(cookie);
    size_t start = 0;
    for (size_t i = 0; i < size; ++i) {
        if (buf[i] != '\n') continue;
        // The i > start test skips empty runs, such as the gap between two adjacent newlines.
        if (i > start && std::fwrite(buf + start, 1, i - start, tf->raw) != i - start) return -1;
        if (std::fwrite("\r\n", 1, 2, tf->raw) != 2) return -1;
        start = i + 1;
    }
    // The bytes after the last newline, or the whole buffer when it has no newline.
    if (size > start && std::fwrite(buf + start, 1, size - start, tf->raw) != size - start) return -1;
    return static_cast<ssize_t>(size);
}

int textClose(void* cookie) {
    auto* tf = static_cast<TextFile*>(cookie);
    // The result of fclose is kept so it can be returned after the cookie is freed.
    int r = std::fclose(tf->raw);
    delete tf;
    return r;
}

}  // namespace

FILE* OpenTextFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    if (std::strchr(mode, 'b')) return std::fopen(path, mode);
    std::string m(mode);
    // The real file is opened in binary mode so that only the cookie functions do the translation;
    // "r" becomes "rb" and "w+" becomes "w+b".
    m += 'b';
    FILE* raw = std::fopen(path, m.c_str());
    if (!raw) return nullptr;
    // No fclose here on failure, because WrapTextFile closes raw itself when it cannot build the
    // stream.
    return WrapTextFile(raw, mode);
}

FILE* WrapTextFile(FILE* raw, const char* mode) {
    if (!raw || !mode) return nullptr;
    auto* tf = new TextFile{raw, false};
    // With a null seek function the glibc stream cannot seek; every seek on it fails.
    cookie_io_functions_t io{textRead, textWrite, nullptr, textClose};
    std::string m;
    // fopencookie is given the mode with every 'b' and 't' removed, so "rt" becomes "r".
    for (const char* c = mode; *c; ++c)
        if (*c != 'b' && *c != 't') m += *c;
    FILE* f = fopencookie(tf, m.c_str(), io);
    // On failure both the raw stream and the cookie are released, so the caller's stream is
    // consumed whether or not this succeeds.
    if (!f) {
        std::fclose(raw);
        delete tf;
    }
    return f;
}
