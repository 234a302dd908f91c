// Devices of several modes (variants): which mode a section took and why,
// told in the listing, and the checks of one output cell for one use and of
// the pins that a registered mode keeps for its clock and output enable.
#pragma once

#include <string>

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
