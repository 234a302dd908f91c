// A small deterministic generator for the seeded random tests (the
// standard distributions differ between libraries).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct Draw {
    uint32_t state;
    int below(int n) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % uint32_t(n));
    }
    bool chance(int in) { return below(in) == 0; }
    template <typename T>
    void shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[size_t(below(int(i)))]);
    }
    template <typename T>
    const T& pick(const std::vector<T>& v) {
        return v[size_t(below(int(v.size())))];
    }
    char pickOf(const std::string& s) { return s[size_t(below(int(s.size())))]; }
};
