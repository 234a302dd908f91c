// Formatted text bounded as a fixed buffer bounds it.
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
