// The combinational core of the engine: the product terms of every cell
// evaluated sixteen columns a word over the column sets, each output's OR
// (with an optional exclusive OR of two term groups) handed to its macrocell
// feature, and the whole pass repeated until no output changes, at most 20
// times.
#pragma once

#include <cstdint>
#include <vector>

constexpr int engSettleLimit = 20;

// What a cell's terms read and own, built once per load: the owner columns
// with their terms, and the column state its terms last saw, so that a
// settling step evaluates only the terms whose columns changed.
struct CellPlan {
    std::vector<int> owners;              // owner columns below the signal count, lowest first
    std::vector<uint32_t> ownerFirst;     // per owner: its first entry in ownerTerms; one more at the end
    std::vector<uint16_t> ownerTerms;     // per owner: its rows of the frame, in frame order
    std::vector<uint16_t> reads;          // the columns any of its terms reads, a word per column word
    std::vector<uint16_t> termReads;      // the columns each term reads, as many words apiece
    std::vector<uint16_t> seen;           // colX, colValid, colOne, fbCols, fbDone as its terms last read them
    bool current = false;                 // every term evaluated since the load
};

struct SettleState {
    std::vector<int8_t> ptVal;        // per term: its value at its last evaluation
    std::vector<int8_t> ptDecided;    // per term: 1 when it cannot change any more in this settling
    std::vector<uint16_t> fbDone;     // feedback columns brought up to date in this settling
    std::vector<CellPlan> plans;      // per cell slot; empty until the first settling after a load
    std::vector<uint16_t> changed;    // the read columns of the cell being evaluated that changed
    int iterations = 0;               // of the last settling
};
extern SettleState engSet;

void engSettleReset();
// The per-term arrays for that many terms and the feedback set of width
// words; the cell plans are built again at the next settling.
void engSettleAlloc(int terms, int width);

// Settles the combinational logic; message 20 for every ORDER signal still
// unstable after the last iteration.
void engSettle(int phase);
// Cell-side evaluation of every signal, marking the settled feedbacks.
void engMarkDone(int phase);
// The cell-side evaluation of one signal: its unsettled flag.
int engEvalCell(int signal, int phase);
// The terms of a cell's frame whose columns changed since it was last
// evaluated (all of them at trace level 3, which lists each term), then its
// outputs (true when one is unsettled).
void engEvalTerms(int cell);
bool engEvalCellOutputs(int cell, int phase);
// Sets cur of the signal when its pin's input type takes a value directly.
void engSetInputValue(int signal, int value);
