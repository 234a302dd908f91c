// Formatted text bounded as a fixed buffer bounds it, and file bytes quoted
// for a message.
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

std::string txtPrintable(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') text += c;
        else text += txtFormat(8, "\\x%02x", unsigned(b));
    }
    return text;
}
