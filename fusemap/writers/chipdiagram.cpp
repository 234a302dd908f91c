// The chip diagram. Every line goes through the output layer and is flushed
// as it is written; the four-sided outline places pin 1 in the middle of the
// top side with the numbers rising counter-clockwise.
#include "chipdiagram.h"

#include <cstring>

#include "docfile.h"
#include "output.h"

namespace {

// A pin label is at most 20 characters. An inverted one keeps 19 characters of its name so that
// '!' plus the name still fit in 20.
constexpr int labelWidth = 20;

std::string fmt(const char* format, int width, const std::string& text) {
    // snprintf cuts any output beyond 127 characters; the labels of at most 20 characters fit well
    // within that.
    char buf[128];
    std::snprintf(buf, sizeof buf, format, width, text.c_str());
    return buf;
}

std::string repeat(const char* piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Puts a digit at position pos of a row, the row ending after it.
void placeDigit(std::string& row, size_t pos, char digit, char fill) {
    // Pads a short row with fill up to pos, then drops anything past pos, so the digit always ends
    // up at pos as the last character. For example, "ab" with pos 4 and fill ' ' gives "ab  7";
    // "abcdef" with pos 2 gives "ab7".
    if (row.size() < pos) row.append(pos - row.size(), fill);
    row.resize(pos);
    row += digit;
}

}  // namespace

std::string chipPinLabel(const SectionContext& sec, const DeviceRecord& device, int pin) {
    const SymbolEntry* found = nullptr;
    // The scan starts at entry 2 and keeps the last kind-2 symbol on the pin, so a later entry
    // wins over an earlier one.
    for (size_t i = 2; i < sec.entries.size(); ++i) {
        const SymbolEntry& e = sec.entries[i];
        if (symKind(e) == 2 && e.pin == pin) found = &e;
    }
    if (found) {
        const std::string name = found->name;
        if (found->flags & tfDpol) return '!' + name.substr(0, labelWidth - 1);
        return name.substr(0, labelWidth);
    }
    // Only when no signal sits on the pin is the input table searched, from record 1. The first
    // record with the pin decides, and any itype other than 2, 3, 4 and 19 gives an empty label.
    for (size_t i = 1; i < device.inputs.size(); ++i) {
        const InputRecord& in = device.inputs[i];
        if (in.pin != pin) continue;
        switch (in.itype) {
        case 2: return "GND";
        case 3: return "Vcc";
        case 4: return "Vee";
        case 19: return "NC";
        default: return "";
        }
    }
    return "";
}

void chipDrawDip(const SectionContext& sec, const LibraryContext& lib, FILE* stream) {
    const DeviceRecord& d = lib.device;
    const int n = d.general.npins;
    // Prints and then flushes. The two calls inside the pin loop leave their text unflushed until
    // this lambda ends the line.
    auto line = [&](auto... args) {
        wpMsgFprintf(stream, args...);
        std::fflush(stream);
    };
    wpMsgFprintf(stream, "\f");
    docBanner(stream, "Chip Diagram", 79, '=');
    line("\n%31c______________\n", ' ');
    std::string name = sec.design;
    // Centres the design name in the 14-character box; a name of 15 or more characters is cut to
    // 14. For "ABC", before is 5 and after is 6.
    if (name.size() >= 15) {
        name = name.substr(0, 14);
    } else {
        const size_t before = (14 - name.size()) / 2;
        name = std::string(before, ' ') + name + std::string(14 - name.size() - before, ' ');
    }
    line("%30c|%s|\n", ' ', name.c_str());
    // Each row pairs left pin 1+i with right pin n-i. With 20 pins, row 0 holds pins 1 and 20 and
    // row 9 holds pins 10 and 11.
    for (int i = 0; i < n / 2; ++i) {
        const int left = 1 + i, right = n - i;
        wpMsgFprintf(stream, "%25s", chipPinLabel(sec, d, left).c_str());
        wpMsgFprintf(stream, " x---|%-2d%10c%2d|---x ", left, ' ', right);
        line("%-25s\n", chipPinLabel(sec, d, right).c_str());
    }
    line("%30c|______________|\n\n", ' ');
}

int chipDrawQuad(const SectionContext& sec, const LibraryContext& lib, FILE* stream) {
    const DeviceRecord& d = lib.device;
    const int n = d.general.npins;
    const int q = n / 4;
    // Only an odd number of pins per side puts pin 1 in the middle.
    if (n % 4 != 0 || n > 68 || q % 2 == 0) return 0;
    // h is the number of pins on each half of the top side beside pin 1. s is the width of one
    // lead column: 3 characters below 68 pins and 2 at 68 pins, so that 17 leads fit on a side.
    // For 44 pins, h is 5 and s is 3.
    const int h = q / 2;
    const bool wide = n < 68;
    const int s = wide ? 3 : 2;
    int left = 1, right = n;
    auto label = [&](int pin) { return chipPinLabel(sec, d, pin); };
    auto flushed = [&]() { std::fflush(stream); };

    wpMsgFprintf(stream, "\f");
    docBanner(stream, "Chip Diagram", 79, '=');
    wpMsgFprintf(stream, "\n");
    flushed();

    // Pin 1 at the top, then the labels fanning out to the top side.
    wpMsgFprintf(stream, "%*c %s\n", 19, ' ', fmt("%*s", labelWidth, label(left)).c_str());
    flushed();
    left = 2;
    int c = 20;
    // Line k pairs left pin k+2 with right pin n-k, with 2k+1 bars between them. The indent c
    // shrinks by s on each line so the labels fan out. For 44 pins, the lines are 2/44 through
    // 6/40, indented 17, 14, 11, 8 and 5.
    for (int k = 0; k < h; ++k) {
        std::string text = fmt("%*s", labelWidth, label(left)) + repeat(wide ? "  |" : " |", 2 * k + 1) +
                           (wide ? "  " : " ") + label(right);
        c -= s;
        wpMsgFprintf(stream, "%*c%s\n", c, ' ', text.c_str());
        flushed();
        ++left;
        --right;
    }

    // The top side's leads and edge.
    c = 40 - (h + 1) * s;
    wpMsgFprintf(stream, "%*c", c, ' ');
    for (int k = 0; k < q; ++k) wpMsgFprintf(stream, "%*cx", s - 1, ' ');
    wpMsgFprintf(stream, "\n%*c", wide ? c + 1 : c, ' ');
    for (int k = 0; k < q; ++k) wpMsgFprintf(stream, "%s", wide ? "_|_" : "_|");
    wpMsgFprintf(stream, "%s", wide ? "_\n" : "__\n");
    flushed();

    // The top pin numbers, written downwards in two rows.
    {
        std::string a, b;
        // The top side reads right to left starting at pin left-1, wrapping from pin 1 to pin n.
        // For 44 pins, the order is 6, 5, 4, 3, 2, 1, 44, 43, 42, 41, 40, which is q = 11 numbers.
        int p = left - 1;
        for (int k = 0; k < q; ++k, p = p - 1 == 0 ? n : p - 1) {
            if (wide) {
                a += k == 0 ? " " : "  ";
                b += "  ";
            } else {
                a += " ";
                b += k == 0 ? "  " : " ";
            }
            // A two-digit number puts its tens in row a and its units directly below in row b, so
            // the number reads downwards. Single-digit pins leave a blank under the digit.
            if (p < 10) {
                a += char('0' + p);
                b += ' ';
            } else {
                a += char('0' + p / 10);
                placeDigit(b, a.size() - 1, char('0' + p % 10), ' ');
            }
        }
        if (wide) {
            wpMsgFprintf(stream, "%*c/%*s  |\n", c, ' ', s * q - 2, a.c_str());
            wpMsgFprintf(stream, "%*c|%*s  |\n", c - 1, ' ', s * q, b.c_str());
        } else {
            wpMsgFprintf(stream, "%*c/%*s  |\n", c - 1, ' ', s * q - 2, a.c_str());
            wpMsgFprintf(stream, "%*c|%*s  |\n", c - 2, ' ', s * q + 1, b.c_str());
        }
        flushed();
    }

    // The left and right sides, the design name in the middle row.
    const int nameLen = int(sec.design.size());
    // For 44 pins, the side rows pair left pins 7 to 17 with right pins 39 down to 29. Row k == h,
    // pins 12 and 34, carries the design name.
    for (int k = 0; k < q; ++k) {
        wpMsgFprintf(stream, "%*s", wide ? c - (s + 1) : c - (2 * s + 1), label(left).c_str());
        if (k == h) {
            // Centres the name between the two pin numbers. For 44 pins and a six-character name,
            // pad is (36-6+1)/2-3 = 12 blanks on each side.
            const int pad = ((q + 1) * s - nameLen + 1) / 2 - s;
            wpMsgFprintf(stream, " x-|%-2d", left);
            wpMsgFprintf(stream, "%*c", pad, ' ');
            wpMsgFprintf(stream, "%s", sec.design.c_str());
            wpMsgFprintf(stream, "%*c ", pad, ' ');
            wpMsgFprintf(stream, "%2d|-x ", right);
            wpMsgFprintf(stream, "%s\n", label(right).c_str());
        } else {
            wpMsgFprintf(stream, " x-|%-2d%*c%2d|-x ", left, wide ? s * q - 2 : s * q - 1, ' ', right);
            wpMsgFprintf(stream, "%-*s\n", labelWidth, label(right).c_str());
        }
        flushed();
        ++left;
        --right;
    }

    // The bottom pin numbers and edge.
    {
        std::string a, b;
        // The bottom numbers rise left to right from left, which is 18 to 28 for 44 pins.
        // Single-digit pins put '_' in row b so the bottom edge stays unbroken.
        int p = left;
        for (int k = 0; k < q; ++k, ++p) {
            a += wide ? "  " : " ";
            b += wide ? "__" : "_";
            a += char('0' + (p < 10 ? p : p / 10));
            placeDigit(b, a.size() - 1, p < 10 ? '_' : char('0' + p % 10), '_');
        }
        if (wide) {
            wpMsgFprintf(stream, "%*c|%*s  |\n", c - 1, ' ', s * q - 2, a.c_str());
            wpMsgFprintf(stream, "%*c|%*s__|\n", c - 1, ' ', s * q, b.c_str());
        } else {
            wpMsgFprintf(stream, "%*c|%*s  |\n", c - 2, ' ', s * q + 1, a.c_str());
            wpMsgFprintf(stream, "%*c|_%*s__|\n", c - 2, ' ', s * q, b.c_str());
        }
        flushed();
    }
    wpMsgFprintf(stream, "%*c", c, ' ');
    for (int k = 0; k < q; ++k) wpMsgFprintf(stream, "%s", wide ? "  |" : " |");
    wpMsgFprintf(stream, "\n%*c", c, ' ');
    for (int k = 0; k < q; ++k) wpMsgFprintf(stream, "%s", wide ? "  x" : " x");
    wpMsgFprintf(stream, "\n");
    flushed();

    // The labels fanning out from the bottom side, the last pin below.
    c = 20 - s * h;
    int bars = q - 2;
    for (int k = 0; k < h; ++k) {
        std::string text = fmt("%*s", labelWidth, label(left)) + repeat(wide ? "  |" : " |", bars) +
                           (wide ? "  " : " ") + label(right);
        bars -= 2;
        wpMsgFprintf(stream, "%*c%s\n", c, ' ', text.c_str());
        flushed();
        c += s;
        ++left;
        --right;
    }
    // What remains is the middle bottom pin, 23 for 44 pins, left-aligned at column 40.
    wpMsgFprintf(stream, "%*c%s\n\n", 39, ' ', fmt("%-*s", labelWidth, label(left)).c_str());
    flushed();
    return 1;
}
