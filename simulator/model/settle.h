// The combinational core of the engine: the product terms of every cell
// evaluated sixteen columns a word over the column sets, each output's OR
// (with an optional exclusive OR of two term groups) handed to its macrocell
// feature, and the whole pass repeated until no output changes, at most 20
// times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int engSettleLimit = 20;

// What a cell's terms read and own, built once per load: the owner columns
// with their terms, the columns they read (registered with the column
// readers, which note every change of one) and the done marks of the
// feedbacks they last saw, so that a settling step evaluates only the terms
// whose columns changed, passes over a cell where none did, and gives its
// owners the OR they last had while none of its terms changed.
struct CellPlan {
    std::vector<int> owners;              // owner columns below the signal count, lowest first
    std::vector<uint32_t> ownerFirst;     // per owner: its first entry in ownerTerms; one more at the end
    std::vector<uint16_t> ownerTerms;     // per owner: its rows of the frame, in frame order
    std::vector<uint16_t> reads;          // the columns any of its terms reads, a word per column word
    std::vector<uint16_t> readWords;      // the column words where it reads any
    std::vector<uint16_t> termReads;      // the columns each term reads, as many words apiece
    std::vector<uint16_t> seenDone;       // fbDone of the columns it reads, as its terms last saw it
    bool current = false;                 // every term evaluated since the load
    bool orCurrent = false;               // ownerValue and ownerUnstable hold the OR of the terms as they are
    std::vector<int8_t> ownerValue;       // per owner: the value of its OR
    std::vector<uint8_t> ownerUnstable;   // per owner: its unstable flag
};

struct SettleState {
    std::vector<int8_t> ptVal;        // per term: its value at its last evaluation
    std::vector<int8_t> ptDecided;    // per term: 1 when it cannot change any more in this settling
    std::vector<int32_t> ptWitness;   // per term: a column that holds it at L, or -1
    std::vector<uint16_t> fbDone;     // feedback columns brought up to date in this settling
    std::vector<CellPlan> plans;      // per cell slot; empty until the first settling after a load
    std::vector<size_t> termCells;    // the cell slots that hold terms, lowest first
    int termWords = 0;                // words of each of var, dat and pol in a term
    std::vector<uint16_t> changed;    // the read columns of the cell being evaluated that changed
    int iterations = 0;               // of the last settling
    // Per signal, the outputs evaluated before it in a pass whose cell-side
    // routines read its value (an enable, a control, a clock): they start at
    // lateFirst[s] in lateReaders, which ends at lateFirst[s + 1].
    std::vector<uint32_t> lateFirst;
    std::vector<int> lateReaders;
    std::vector<int> lateSignals;     // the signals that have such readers
    std::vector<int8_t> lateSeen;     // per late signal: its value when the pass began
    int traceLevel = 0;               // of the settling that runs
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
// Within a settling: the terms of a cell's frame whose columns changed since
// it was last evaluated (all of them at trace level 3, which lists each
// term), then its outputs (true when one is unsettled).
void engEvalTerms(int cell);
bool engEvalCellOutputs(int cell, int phase);
// Sets cur of the signal when its pin's input type takes a value directly.
void engSetInputValue(int signal, int value);
