// Formatted text bounded as a fixed buffer bounds it, file bytes quoted for
// a message and a line of input echoed in a listing.
#include "textformat.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

std::string txtFormat(size_t limit, const char* fmt, ...) {
    std::string text(limit, '\0');
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text.data(), limit, fmt, ap);
    va_end(ap);
    text.resize(std::strlen(text.c_str()));
    return text;
}

namespace {

bool printing(unsigned char b) { return b >= 0x20 && b < 0x7F; }
// A listing echoes text as written: a tab, a line end (of a string that
// runs over lines; a line holds none), and bytes from 0x80 up (the UTF-8 of
// a name or comment such as "M\xc3\xbcller"), stand as they are.
bool listedAsIs(unsigned char b) { return printing(b) || b == '\t' || b == '\n' || b >= 0x80; }

// The bytes, each that keep() takes as it stands and any other as \xNN.
template <typename Keep>
std::string shown(std::string_view bytes, Keep keep) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (keep(b)) text += c;
        else text += txtFormat(8, "\\x%02x", unsigned(b));
    }
    return text;
}

}  // namespace

std::string txtPrintable(std::string_view bytes) {
    return shown(bytes, [](unsigned char b) { return printing(b) && b != '\\'; });
}

std::string txtListed(std::string_view line) { return shown(line, listedAsIs); }

size_t txtListedColumn(std::string_view line, size_t column) {
    size_t at = column;
    for (size_t i = 0; i < column && i < line.size(); ++i)
        if (!listedAsIs(static_cast<unsigned char>(line[i]))) at += 3;
    return at;
}
