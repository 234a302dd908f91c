// The point-by-point judgements of primecheck.h.
#include "primecheck.h"

// Input k sets bit inputs-1-k, so the first character is the highest minterm bit. '1' sets a base
// bit, '-' sets a free bit, and any other character except '0' returns no points. For example,
// with inputs=2, "1- 10" gives base 2 and free mask 1, and yields (3,0) then (2,0).
std::vector<std::pair<uint32_t, int>> rowPoints(const std::string& row, int inputs) {
    std::vector<std::pair<uint32_t, int>> v;
    uint32_t base = 0, freeMask = 0;
    for (int k = 0; k < inputs; ++k) {
        const uint32_t bit = 1u << (inputs - 1 - k);
        if (row[size_t(k)] == '1') base |= bit;
        else if (row[size_t(k)] == '-') freeMask |= bit;
        else if (row[size_t(k)] != '0') return v;
    }
    // Visits every subset of freeMask, from freeMask down to 0. The break follows the pass for 0,
    // because (0-1)&freeMask would wrap back to freeMask and the loop would never end.
    for (uint32_t sub = freeMask;; sub = (sub - 1) & freeMask) {
        for (size_t j = size_t(inputs) + 1; j < row.size(); ++j)
            if (row[j] == '1') v.push_back({base | sub, int(j) - inputs - 1});
        if (sub == 0) break;
    }
    return v;
}

// A row with an input character other than '0', '1' or '-' has no points, so it counts as inside.
// rowPrime accepts such rows only when no raised row is inside.
bool rowInside(const TruthTable& t, const std::string& row) {
    uint32_t base = 0, freeMask = 0;
    for (int k = 0; k < t.inputs; ++k) {
        const uint32_t bit = 1u << (t.inputs - 1 - k);
        if (row[size_t(k)] == '1') base |= bit;
        else if (row[size_t(k)] == '-') freeMask |= bit;
        else if (row[size_t(k)] != '0') return true;
    }
    for (uint32_t sub = freeMask;; sub = (sub - 1) & freeMask) {
        for (int j = 0; j < t.outputs; ++j)
            if (row[size_t(t.inputs + 1 + j)] == '1' && !t.on(base | sub, j)) return false;
        if (sub == 0) break;
    }
    return true;
}

// Outputs start after the blank, so output k-inputs is at index k+1. For example, with inputs=3
// and k=4, index 5 becomes '1'.
std::string rowRaised(const std::string& row, int inputs, int k) {
    std::string r = row;
    if (k < inputs) r[size_t(k)] = '-';
    else r[size_t(k + 1)] = '1';
    return r;
}

bool rowPrime(const TruthTable& t, const std::string& row) {
    if (!rowInside(t, row)) return false;
    for (int k = 0; k < t.inputs + t.outputs; ++k) {
        const std::string r = rowRaised(row, t.inputs, k);
        // The r != row test skips parts the row already has. Any strictly larger cube that is
        // still inside makes the row not prime.
        if (r != row && rowInside(t, r)) return false;
    }
    return true;
}

std::vector<std::string> allPrimes(const TruthTable& t) {
    std::vector<std::string> primes;
    uint32_t patterns = 1;
    // This loop tries 3^inputs input patterns, which is 729 for 6 inputs.
    for (int k = 0; k < t.inputs; ++k) patterns *= 3;
    for (uint32_t p = 0; p < patterns; ++p) {
        std::string in;
        // Base-3 digits map to '0', '1', '-', and the lowest digit goes to the first input, so the
        // first input character changes fastest.
        for (uint32_t q = p, k = 0; k < uint32_t(t.inputs); ++k, q /= 3) in += "01-"[q % 3];
        // outs starts at 1, so empty output sets are never tried. Bit j of outs is output j.
        for (uint32_t outs = 1; outs < (1u << t.outputs); ++outs) {
            std::string row = in + " ";
            for (int j = 0; j < t.outputs; ++j) row += (outs >> j) & 1 ? '1' : '0';
            if (rowPrime(t, row)) primes.push_back(row);
        }
    }
    return primes;
}
