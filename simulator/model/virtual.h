// The virtual-device build's own model data. A virtual device has no wiring
// in the library: a symbol's extension gives its feature code, its cell index
// is its frame, and clocks, resets and enables are found by the symbols'
// names. These are the lookups of that build, the clock resolution, the fresh
// input indices and the register-type check.
#pragma once

#include "lookups.h"

// The feature code of an extension text; 0 for none or one not in the table.
int vrtExtensionCode(const char* ext);
// The code of a symbol's own extension.
int vrtSymbolCode(int s);
// Kind code of a pseudo-signal name ("_CLOCK" 5, "_GND" 2, ...), 0 for others.
int vrtPseudoKind(const char* name);

bool vrtHasCell(int s);    // lcell 0 or more
bool vrtHasInput(int s);   // lin 0 or more
bool vrtUsed(int s);
// Input indices given past those of the absolute file.
void vrtStartFreshInputs();
void vrtFreshInput(int s);   // only when the symbol has none

// The lookups by name ("the same name": the symbol names compared exactly).
int vrtFindOwner(int s);
int vrtFindCellOfType(int s, int code);
int vrtFindInputOfType(int s, int code);
int vrtFindConnected(int s, int type);
// The control product term t read for s: t's own frame, its first literal.
enum VrtReader { vrtClock, vrtLatch, vrtReset, vrtPreset, vrtEnable };
ArchControl vrtPtControl(int s, int t, VrtReader reader);
void vrtRebindCell(int s, int type);

// A clock found by name made the signal that really clocks: a clock symbol
// that no equation reads and whose frame holds one literal is replaced by
// that literal. Marks the clock in isClock.
void vrtResolveClock(int& clk, int& kind);

// Some symbol carries a register extension code.
bool vrtRegistersPresent();
// Warning 34 for each name group that has a clock, clock enable or clock
// multiplexer but no register extension.
void vrtCheckRegisterTypes();
