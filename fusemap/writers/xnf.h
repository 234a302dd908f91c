// The XNF netlist converter of a section on a device whose name begins with
// "ga": each signal is classified and given a primitive pattern (a convert
// map) by the rule table, AND and OR gates are built from the product terms,
// everything is joined by numbered nets, the XILINX declarations of the
// declarations file are applied, and the netlist is written to
// <dir><base>.xnf with a byte copy <dir><base>.nox. Nothing calls it.
#pragma once

#include <cstdio>
#include <string>

#include "road/view.h"

// Primitive codes of the converter's table.
namespace xnf {
constexpr int ipad = 300, opad = 301, bpad = 302, ibuf = 303, inff = 304, inlat = 305, obuf = 310, obuft = 311,
              outff = 312, outfft = 313, tbuf = 314, buf = 316, gclk = 317, aclk = 318, bufgs = 319, bufgp = 320,
              dff = 321, lff = 322, tff = 324, andGate = 350, inv = 365, initToS = 366, initToR = 367,
              orGate = 400, rom4 = 410, rom5 = 411, ram4 = 412, ram5 = 413, fast = 800, slow = 801,
              nodelay = 802;
// Flags of a user block.
constexpr int flagXilinx = 1, flagBlockRep = 2, flagParameter = 4;
// Capacities of the tables.
constexpr size_t maxSignals = 200, maxRules = 100, maxMaps = 100;
constexpr size_t maxSignalName = 19, maxMapName = 19, maxNetLabel = 9, maxInstanceName = 23, maxNetName = 39;
}  // namespace xnf

void xnfReset();
// The primitive's code (names compared ignoring case), -1 when it has none.
int xnfPrimitiveCode(const std::string& name);
// The name of a primitive code, "" when none has it.
std::string xnfPrimitiveName(int code);

// The entry: 1 when the device is not converted (no file is written), else
// the result of the copy to the .nox file (0 when it was made). A missing
// data file of the tool directory is fatal 1 with its name.
int xnfConvert(const WriterView& view);
// The records between the header and "EOF" (the data files read first).
void xnfWriteNetlist(FILE* stream, const WriterView& view);
// Joins the pin of the named instance to the net; polarity 0 inverted. A
// pin that does not allow inversion is reached through an inverter. An
// unknown instance or pin is error 18, and nothing is connected.
void xnfConnect(const std::string& net, const std::string& instance, const std::string& pin, int polarity);

// The data files of the tool directory: <device>.mac (user blocks),
// <device>.map (convert maps) and vorn2xil.map (rules); and the XILINX
// declarations of the declarations file, applied to the netlist.
void xnfReadBlocks(const std::string& device);
void xnfReadMaps(const std::string& device);
void xnfReadRules();
void xnfReadDeclarations(const WriterView& view);
// For every BLOCK_REP declaration, the signals at the block's output pins
// become outputs (an input's kind 2000, a register code 0 becomes 1).
void xnfMarkBlockOutputs(const WriterView& view);

// Dumps of the tables on the output.
void xnfDumpMaps();
void xnfDumpBlockInputs(const std::string& block);
void xnfDumpRules();
