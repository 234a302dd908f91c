// The combinational core of the engine: the product terms of every cell
// evaluated sixteen columns a word over the column sets, each output's OR
// (with an optional exclusive OR of two term groups) handed to its macrocell
// feature, and the whole pass repeated until no output changes, at most 20
// times.
#pragma once

#include <cstdint>
#include <vector>

constexpr int engSettleLimit = 20;

struct SettleState {
    std::vector<int8_t> ptVal;        // per term: its value in this vector
    std::vector<int8_t> ptDecided;    // per term: 1 when it cannot change any more in this settling
    std::vector<uint16_t> fbDone;     // feedback columns brought up to date in this settling
    std::vector<uint16_t> ownerSet;   // owner columns of the frame being evaluated
    int iterations = 0;               // of the last settling
};
extern SettleState engSet;

void engSettleReset();
// The per-term arrays for that many terms and the two sets of width words.
void engSettleAlloc(int terms, int width);
// Per vector: every term not evaluated.
void engClearTerms();

// Settles the combinational logic; message 20 for every ORDER signal still
// unstable after the last iteration.
void engSettle(int phase);
// Cell-side evaluation of every signal, marking the settled feedbacks.
void engMarkDone(int phase);
// The cell-side evaluation of one signal: its unsettled flag.
int engEvalCell(int signal, int phase);
// The terms of a cell's frame, then its outputs (true when one is unsettled).
void engEvalTerms(int cell);
bool engEvalCellOutputs(int cell, int phase);
// Sets cur of the signal when its pin's input type takes a value directly.
void engSetInputValue(int signal, int value);
