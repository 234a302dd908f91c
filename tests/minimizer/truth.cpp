// The evaluator of truth.h.
#include "truth.h"

#include <sstream>

// Any input character other than '0' or '1' counts as free here, unlike rowPoints, which rejects
// it. Rows shorter than inputs+outputs after stripping are dropped, and so are rows that turn on
// no output.
void TruthTable::addRow(const std::string& row, const std::string& chars) {
    std::string s;
    for (char c : row)
        if (c != ' ' && c != '\t' && c != '|' && c != '\r' && c != '\n') s += c;
    if (int(s.size()) < inputs + outputs) return;
    uint32_t base = 0, freeMask = 0;
    // Input k maps to bit inputs-1-k, so that written order reads as the minterm's binary value.
    for (int k = 0; k < inputs; ++k) {
        const uint32_t bit = 1u << (inputs - 1 - k);
        if (s[size_t(k)] == '1') base |= bit;
        else if (s[size_t(k)] != '0') freeMask |= bit;
    }
    std::vector<uint64_t> out(size_t(words), 0);
    bool any = false;
    for (int j = 0; j < outputs; ++j)
        if (chars.find(s[size_t(inputs + j)]) != std::string::npos) {
            // Output j goes to word j/64, bit j%64, which is the layout on() reads back.
            out[size_t(j) / 64] |= uint64_t(1) << (j % 64);
            any = true;
        }
    if (!any) return;
    // The row's output words are ORed into every minterm the free inputs cover, using the same
    // subset walk as rowPoints.
    for (uint32_t sub = freeMask;; sub = (sub - 1) & freeMask) {
        uint64_t* m = &bits[size_t(base | sub) * size_t(words)];
        for (int w = 0; w < words; ++w) m[w] |= out[size_t(w)];
        if (sub == 0) break;
    }
}

void TruthTable::addText(const std::string& pla, const std::string& chars) {
    for (const std::string& row : plaRows(pla, size_t(inputs + outputs))) addRow(row, chars);
}

// Text after '#' is dropped and blank lines are skipped. A line starting with '.' closes any
// partial row and is discarded itself. Characters accumulate across lines until at least width are
// present. A single long line can make a row longer than width, and a leftover partial row is
// still returned at the end.
std::vector<std::string> plaRows(const std::string& pla, size_t width) {
    std::vector<std::string> rows;
    std::istringstream in(pla);
    std::string line, row;
    while (std::getline(in, line)) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        if (line[first] == '.') {
            if (!row.empty()) rows.push_back(row);
            row.clear();
            continue;
        }
        for (char c : line.substr(first))
            if (c != ' ' && c != '\t' && c != '|' && c != '\r') row += c;
        if (row.size() >= width) {
            rows.push_back(row);
            row.clear();
        }
    }
    if (!row.empty()) rows.push_back(row);
    return rows;
}

// Only the first token of each line is tested, so a later .i, .o or .type line overrides an
// earlier one.
PlaHead plaHead(const std::string& pla) {
    PlaHead h;
    std::istringstream in(pla);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == ".i") l >> h.inputs;
        else if (key == ".o") l >> h.outputs;
        else if (key == ".type") l >> h.type;
    }
    return h;
}

// Unlike TruthTable, input k is bit k%64 of word k/64, so the lowest bit comes first. care marks
// '0' and '1' inputs, and value marks '1'. Any other character is a don't-care. Rows that turn no
// output on are dropped.
void PackedRows::addText(const std::string& pla, const std::string& chars) {
    const size_t inWords = size_t(inputs + 63) / 64, outWords = size_t(outputs + 63) / 64;
    for (const std::string& s : plaRows(pla, size_t(inputs + outputs))) {
        if (int(s.size()) < inputs + outputs) continue;
        Row r{std::vector<uint64_t>(inWords, 0), std::vector<uint64_t>(inWords, 0), std::vector<uint64_t>(outWords, 0)};
        for (int k = 0; k < inputs; ++k) {
            const uint64_t bit = uint64_t(1) << (k % 64);
            if (s[size_t(k)] == '0' || s[size_t(k)] == '1') r.care[size_t(k) / 64] |= bit;
            if (s[size_t(k)] == '1') r.value[size_t(k) / 64] |= bit;
        }
        bool any = false;
        for (int j = 0; j < outputs; ++j)
            if (chars.find(s[size_t(inputs + j)]) != std::string::npos) {
                r.out[size_t(j) / 64] |= uint64_t(1) << (j % 64);
                any = true;
            }
        if (any) rows.push_back(std::move(r));
    }
}

std::vector<uint64_t> PackedRows::on(const std::vector<uint64_t>& minterm) const {
    std::vector<uint64_t> out(size_t(outputs + 63) / 64, 0);
    for (const Row& r : rows) {
        bool match = true;
        // XOR exposes each input where the minterm differs from value, and care masks out the
        // don't-cares. The minterm needs at least care.size() words.
        for (size_t w = 0; w < r.care.size() && match; ++w) match = ((minterm[w] ^ r.value[w]) & r.care[w]) == 0;
        if (match)
            for (size_t w = 0; w < out.size(); ++w) out[w] |= r.out[w];
    }
    return out;
}

// Every pair of rows is checked, first for a shared output and then for agreement on inputs both
// rows care about. For example, a row with input 0 as '1' and a row with input 0 as '0' never
// meet.
bool PackedRows::meets(const PackedRows& other) const {
    for (const Row& a : rows)
        for (const Row& b : other.rows) {
            bool shareOut = false;
            for (size_t w = 0; w < a.out.size(); ++w) shareOut = shareOut || (a.out[w] & b.out[w]);
            if (!shareOut) continue;
            bool meet = true;
            for (size_t w = 0; w < a.care.size() && meet; ++w)
                meet = ((a.value[w] ^ b.value[w]) & a.care[w] & b.care[w]) == 0;
            if (meet) return true;
        }
    return false;
}
