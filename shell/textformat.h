// printf into a std::string, cut as a fixed buffer of a given size cuts it:
// the passes' listings, records and message lines are bounded that way.
#pragma once

#include <cstddef>
#include <string>

// At most limit - 1 characters of the formatted text.
std::string txtFormat(size_t limit, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
