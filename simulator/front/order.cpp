// The ORDER table of a run and the vector header built from it: a rule of
// '=' and up to 14 lines of names, each name standing over its column (a
// field's over its group), ending on the last line, with a '!' above a
// signal written inverted.
#include "order.h"

#include <algorithm>

#include "errors.h"
#include "messages.h"

// Read inline by every stage through the accessors of the header.
OrderState ordTable;

namespace {

OrderState& ord = ordTable;

constexpr int valueIndent = 6;  // the "%04d: " before the values of a vector line

struct Group {
    int first;      // its first entry
    int width;      // columns
    int col;        // column of its first value
    int chunk;      // characters of the name a line
    int span;       // characters the group may use on a line
    bool inverted;  // written with '!'
    std::string name;
};

// The column groups from entry 0: a field named in ORDER is one group of
// its members' columns, any other signal a group of one.
std::vector<Group> groups(int lineLength) {
    std::vector<Group> out;
    for (int i = 0; i < ord.count;) {
        const OrderEntry& e = ord.entries[i];
        const int width = std::clamp<int>(e.width, 1, ord.count - i);
        Group g{i, width, e.col, width, width, false, {}};
        const bool declaredPositive = e.symbol && (e.symbol->flags & tfDpol) == 0;
        g.inverted = (e.polMatch != 0) != declaredPositive;
        g.name = width > 1 && e.field ? e.field->name : e.symbol ? e.symbol->name : "";
        if (width > 1) {
            // A name longer than the columns is written whole when it fits
            // before the next group, else in chunks of the width.
            const int next = i + width;
            const int room = next < ord.count ? ord.entries[next].col - e.col - 1 : lineLength + 1 - e.col - 7;
            const int length = static_cast<int>(g.name.size());
            if (length > width && length <= room) g.chunk = length;
            g.span = std::max(width, room);
        }
        out.push_back(g);
        i += width;
    }
    return out;
}

void putAt(std::string& line, int at, char c) {
    if (at >= 0 && at < static_cast<int>(line.size())) line[static_cast<size_t>(at)] = c;
}

}  // namespace

// The entries' item nodes go back with every other node at the per-call reset.
void ordReset() { ord = OrderState{}; }

void ordInit(int symbols) {
    ordReset();
    ord.entries.resize(static_cast<size_t>(symbols) + 1);
}

void ordShowTestValues() {
    for (int i = 0; i < ord.count; ++i) ord.entries[i].actual = ord.entries[i].test;
}

void vecHeaderBuild() {
    ord.header.clear();
    if (ord.count == 0) return;
    const OrderEntry& last = ord.entries[ord.count - 1];
    const int length = std::max(0, last.col + std::max<int>(last.width, 1) + 9);
    std::vector<std::string>& lines = ord.header;
    lines.push_back(std::string(static_cast<size_t>(length), '='));
    lines.push_back(std::string(static_cast<size_t>(length), ' '));
    const std::vector<Group> all = groups(length);
    for (const Group& g : all) {
        const int left = valueIndent + g.col;
        int lineNo = 1;
        if (g.inverted) {
            putAt(lines[1], left + g.width / 2, '!');
            lineNo = 2;
        }
        const int chunk = g.chunk;
        for (size_t at = 0; at < g.name.size() && lineNo < ordHeaderLines; at += static_cast<size_t>(chunk), ++lineNo) {
            while (static_cast<int>(lines.size()) <= lineNo) lines.push_back(std::string(static_cast<size_t>(length), ' '));
            const std::string piece = g.name.substr(at, static_cast<size_t>(chunk));
            const int start = left + (chunk - static_cast<int>(piece.size())) / 2;
            for (size_t k = 0; k < piece.size(); ++k) putAt(lines[lineNo], start + static_cast<int>(k), piece[k]);
        }
    }
    // Every name ends on the last line: a group whose centre there is blank
    // moves down, its '!' with it.
    const int lastLine = static_cast<int>(lines.size()) - 1;
    for (const Group& g : all) {
        const int left = valueIndent + g.col;
        const int span = g.span;
        const int centre = left + (g.width - 1) / 2;
        for (int moves = 0; moves < lastLine - 1; ++moves) {
            if (centre >= length || lines[lastLine][static_cast<size_t>(centre)] != ' ') break;
            for (int l = lastLine; l >= 2; --l)
                for (int c = left; c < left + span && c < length; ++c) lines[l][c] = lines[l - 1][c];
            for (int c = left; c < left + span && c < length; ++c) lines[1][c] = ' ';
        }
    }
}
