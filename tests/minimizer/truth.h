// An independent evaluator of covers written as PLA rows: every minterm of up
// to 20 inputs gets the set of outputs that some row turns on. The rows are
// read here character by character, apart from the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TruthTable {
    int inputs = 0;
    int outputs = 0;
    int words = 1;                 // 64-bit words per minterm
    std::vector<uint64_t> bits;    // (1 << inputs) * words

    TruthTable(int in, int out) : inputs(in), outputs(out), words((out + 63) / 64) {
        bits.assign((size_t(1) << in) * size_t(words), 0);
    }
    bool on(uint32_t minterm, int output) const {
        return (bits[minterm * size_t(words) + size_t(output) / 64] >> (output % 64)) & 1;
    }
    // Adds one row: inputs '0', '1', '-' (input 0 is the highest bit of the
    // minterm, as written), then outputs; every output character in `chars`
    // turns its output on. Blanks and '|' are skipped.
    void addRow(const std::string& row, const std::string& chars);
    // Every row of a PLA text (header lines and comments skipped).
    void addText(const std::string& pla, const std::string& chars);
};

// The .i/.o counts and the .type of a PLA text ("fd" when absent).
struct PlaHead {
    int inputs = -1, outputs = -1;
    std::string type = "fd";
};
PlaHead plaHead(const std::string& pla);
// The rows of a PLA text with blanks, tabs and '|' taken out, a row that goes
// on over several lines joined until it has `width` characters.
std::vector<std::string> plaRows(const std::string& pla, size_t width);

// Rows of any number of inputs packed into bit words, for covers too wide to
// tabulate: which outputs a minterm turns on, and whether two rows meet.
struct PackedRows {
    struct Row {
        std::vector<uint64_t> care, value, out;
    };
    int inputs = 0, outputs = 0;
    std::vector<Row> rows;

    PackedRows(int in, int out) : inputs(in), outputs(out) {}
    // Every row of a PLA text whose output characters in `chars` turn outputs on.
    void addText(const std::string& pla, const std::string& chars);
    // Outputs on for a minterm given as one bit per input (input k is bit k).
    std::vector<uint64_t> on(const std::vector<uint64_t>& minterm) const;
    // Some row of this set and some row of the other share a minterm and an output.
    bool meets(const PackedRows& other) const;
};
