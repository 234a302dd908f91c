// Devices of several modes (variants): which mode a section took and why,
// told in the listing, and the checks of one output cell for one use and of
// the pins that a registered mode keeps for its clock and output enable.
#pragma once

#include <string>

#include "mapping.h"
#include "reader/section.h"

// Forgets the mode: at every call, and as a section starts on the device
// its VB header names.
void modeReset();
// The node map of the device loaded chose variant v.
void modeNoteVariant(const std::string& from, const VariantRecord& v);
// After the device of the section settled: the listing line of the mode
// taken and of the first thing in the design that asked for it.
void modeReportListing();

// After the usage checks of the node map: error 31 for a register and a
// combinational output of one pin, error 32 for an enable written for a
// register that the device enables by a pin.
void modeCheckOneUse(ExpandContext& ctx);
// Pins that no equation of the device can read (the clock and the /OE of
// the registers): error 33 for a read, error 34 for the read-back that took
// the section into that mode, warning 35 for a name declared on them with
// another polarity than their role.
void modeCheckReservedPins(ExpandContext& ctx);

// Errors 11, 12 and 14 on a mode device that the design named: where the
// mode lacks what the design asks and the part has it, the text tells the
// mode, what it lacks and the part's device, which chooses a mode that has
// it; else the plain message (withPin: after "pin/node N").
void modeReportSymbol(int code, const SymbolEntry& s, bool withPin);
// Error 37: the needs that took the design to the variant with registers
// and the read of a pin that variant keeps; ends the pass.
void modeReportNoMode(const VariantAsk& needs, const VariantAsk& kept);
// Warning 38 for each pin of a mode device that the design declares and
// does not write, where the mode drives it (a combinational cell always on,
// no input) and the part has a mode that leaves it an input.
void modeCheckDrivenPins(const ExpandContext& ctx);
