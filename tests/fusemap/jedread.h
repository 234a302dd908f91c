// A JEDEC file read back for the tests: the fuses of its L fields (every
// fuse not named 0, as the writer leaves rows of 0 out) and whether its
// fuse checksum is the one of those fuses.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

struct JedFuses {
    std::vector<int> fuses;
    unsigned checksum = 0;  // the *C field
    unsigned computed = 0;  // the sum of the fuses, 8 to a byte

    std::string bits(uint32_t first, uint32_t count) const {
        std::string s;
        for (uint32_t n = first; n < first + count && n < fuses.size(); ++n) s += char('0' + fuses[n]);
        return s;
    }
};

inline JedFuses jedReadFuses(const std::string& jed) {
    JedFuses out;
    const size_t qf = jed.find("*QF");
    if (qf == std::string::npos) return out;
    out.fuses.assign(std::stoul(jed.substr(qf + 3)), 0);
    for (size_t p = jed.find("*L"); p != std::string::npos; p = jed.find("*L", p + 2)) {
        size_t end = 0;  // five digits, more on a map of 100000 fuses or more
        size_t n = std::stoul(jed.substr(p + 2, 8), &end);
        for (size_t k = p + 3 + end; k < jed.size() && (jed[k] == '0' || jed[k] == '1') && n < out.fuses.size(); ++k)
            out.fuses[n++] = jed[k] - '0';
    }
    for (size_t n = 0; n < out.fuses.size(); ++n) out.computed += unsigned(out.fuses[n]) << (n & 7);
    out.computed &= 0xFFFF;
    const size_t c = jed.find("*C");
    if (c != std::string::npos) out.checksum = unsigned(std::stoul(jed.substr(c + 2, 4), nullptr, 16));
    return out;
}

// A JEDEC file's test-vector fields as a reader of the format finds them:
// the fields between STX and ETX, each told by its first character after
// blanks and line ends.
struct VectorFields {
    std::vector<std::string> pins;     // P: the pin numbers listed
    std::vector<std::string> vectors;  // V: the pin characters, in order
    std::vector<int> numbers;          // V: the vector numbers
    std::vector<std::string> counts;   // QV: the counts given
};

inline VectorFields readVectorFields(const std::string& jed) {
    VectorFields v;
    const size_t stx = jed.find('\2'), etx = jed.find('\3');
    if (stx == std::string::npos || etx == std::string::npos) return v;
    const std::string body = jed.substr(stx + 1, etx - stx - 1);
    size_t at = body.find('*');  // the header runs to the first '*'
    while (at != std::string::npos) {
        const size_t next = body.find('*', at + 1);
        std::string field = body.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        field.erase(0, field.find_first_not_of(" \r\n\t"));
        while (!field.empty() && std::isspace(static_cast<unsigned char>(field.back()))) field.pop_back();
        std::istringstream words(field.size() > 1 ? field.substr(1) : "");
        if (!field.empty() && field[0] == 'P') {
            for (std::string w; words >> w;) v.pins.push_back(w);
        } else if (!field.empty() && field[0] == 'V') {
            int number = 0;
            std::string pins;
            words >> number >> pins;
            v.numbers.push_back(number);
            v.vectors.push_back(pins);
        } else if (field.compare(0, 2, "QV") == 0) {
            v.counts.push_back(field.substr(2));
        }
        at = next;
    }
    return v;
}
