// printf into a std::string, cut as a fixed buffer of a given size cuts it:
// the passes' listings, records and message lines are bounded that way.
// And a file's bytes as a message quotes them, a line of input as a
// listing echoes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// At most limit - 1 characters of the formatted text.
std::string txtFormat(size_t limit, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Bytes of a file as a message quotes them: a printing ASCII character as it
// stands, any other byte and the backslash as \x and two lower-case hex
// digits (a NUL as \x00), so that no byte cuts, breaks or hides the text.
std::string txtPrintable(std::string_view bytes);
// A line of input as a listing echoes it: a printing ASCII character, the
// backslash, the tab, a line end and the bytes from 0x80 up (UTF-8 text) as
// they stand, so that a line of text is echoed byte for byte; a control byte
// or a NUL as txtPrintable shows it.
std::string txtListed(std::string_view line);
// Where the byte at a column of the line (or past its end) stands in
// txtListed(line): every byte before it that is shown as \xNN widens it.
size_t txtListedColumn(std::string_view line, size_t column);
