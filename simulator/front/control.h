// Conditions (IF, ELSE, ENDIF, WHILE, ENDW, DO, UNTIL), FOR loops and OUT,
// with the nesting stack that tells whether a statement takes effect.
// Variables with SET and COMP are variables.*, macros macros.*.
#pragma once

#include <cstdint>

void ctlReset();
// ORDER forgets the nesting, the variables, the macros and the calls.
void ctlOrderReset();

// Statements take effect: no frame, or the innermost frame is active and,
// for IF and WHILE, its condition holds.
bool stmtActive();
int ctlDepth();  // open frames

constexpr int ctlMaxDepth = 20;
// A run reads loop bodies and macro bodies again at most this often and
// simulates at most this many vectors (fatal 9 "endless loop", "too many
// vectors"). The fuzz build lowers both so that no single input runs for
// seconds.
#ifdef VORN_FUZZ_BOUNDS
constexpr long ctlMaxPasses = 1L << 10;
constexpr int ctlMaxVectors = 1 << 11;
#else
constexpr long ctlMaxPasses = 1L << 18;
constexpr int ctlMaxVectors = 1 << 18;
#endif

struct ForLoop {
    const char* index = nullptr;
    uint16_t start = 0, end = 0, current = 0;
    int32_t step = 1;
    uint32_t body = 0;  // input position after the FOR's ':'
};
// The loop of that index among the open FOR frames, innermost first.
const ForLoop* ctlFindLoop(const char* name);
// The input goes back to a body once more: counted against the run's limit.
void ctlCountPass();

// The quote of a number in a condition or SET: CALL clears the flags.
void ctlClearNumericFlags();
bool ctlLevelsQuote();  // the number was written between double quotes
