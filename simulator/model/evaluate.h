// Evaluation of the macrocell features: registers, latches, feedbacks, I/O
// registers, the counter bit and combinatorial outputs, the output buffer
// with its enables, and the edge and level tests of clocks. Phases: 0 before
// the clock and at set-up, 1 ordinary settling, 2 at the clock edge, 3 after.
#pragma once

#include <cstdint>

// Cell-side routines return the unsettled flag; input-side ones return 0.
int mdlEvalComb(int s, int phase);
int mdlEvalD(int s, int phase);
int mdlEvalDt(int s, int phase);
int mdlEvalDe(int s, int phase);
int mdlEvalT(int s, int phase);
int mdlEvalLatch(int s, int phase);
int mdlEvalSr(int s, int phase);
int mdlEvalJk(int s, int phase);
int mdlEvalDi(int s, int phase);
int mdlEvalDl(int s, int phase);
int mdlEvalDfb(int s, int phase);
int mdlEvalLfb(int s, int phase);
int mdlEvalTfb(int s, int phase);
int mdlEvalIo(int s, int phase);
int mdlEvalInt(int s, int phase);
int mdlEvalCounter(int s, int phase);
int mdlEvalIod(int s, int phase);
int mdlEvalIol(int s, int phase);
int mdlEvalIot(int s, int phase);
int mdlEvalMode(int s, int phase);   // flip-flop mode: checks its code only

// The pin value of an output: polarity, enables, and the feedback column of
// its macrocell. f is 1 for the D, T and latch registers.
int8_t mdlOutputBuffer(int s, int f, int8_t v, int e1, int e2, int e3);
// Whether that buffer shows the complement of the value it is given, and the
// flag f of a cell-side feature code.
bool mdlBufferInverts(int s, int f);
int mdlRegisterFlag(int cellCode);
int8_t mdlTristate(int s, int8_t p, int e1, int e2, int e3);
bool mdlEdge(int s, int kind);
bool mdlLevel(int s, int kind);
bool mdlEdgeOrLow(int s, int kind);
int8_t mdlPinDrive(int pin);
// Virtual devices: the first ORDER signal of the same name tested "0" or "1".
int8_t mdlPinDriveByName(int signal);
int8_t mdlDValue(int s, int d);

// The value tables: NOR, (NOT a) AND b, and buffer (value, enable).
int8_t mdlNor(int8_t a, int8_t b);
int8_t mdlNotAnd(int8_t a, int8_t b);
int8_t mdlBuffer(int8_t value, int8_t enable);
// One clock of the SR and JK registers from the held value; a value other
// than L, H and X at S/J or R/K holds.
int8_t mdlSrNext(int8_t s, int8_t r, int8_t held);
int8_t mdlJkNext(int8_t j, int8_t k, int8_t held);
