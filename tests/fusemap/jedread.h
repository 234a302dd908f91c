// A JEDEC file read back for the tests: the fuses of its L fields (every
// fuse not named 0, as the writer leaves rows of 0 out) and whether its
// fuse checksum is the one of those fuses.
#pragma once

#include <gtest/gtest.h>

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
