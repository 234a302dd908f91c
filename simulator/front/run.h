// The options of a run, the switch between the two builds and the names of
// the run's files, as the entry set them for every stage to read.
#pragma once

#include <cstdint>
#include <string>

// Option flags (one word, cleared by the reset).
enum SimOption : uint16_t {
    optJedec = 0x01,        // j: the test vectors go into the JEDEC file
    optListing = 0x02,      // l or w: the listings .so and .wo
    optSourceNames = 0x04,  // n: the JEDEC file is named after the source
    optVerbose = 0x08,      // v: output to the standard streams, listing lines echoed
};

uint16_t simOptions();
bool simOption(SimOption option);
void simSetOption(SimOption option);
void simClearOption(SimOption option);  // the device step drops j for some devices

// The one switch between the two builds: set by the entry that was called
// (not part of the reset), read inline on every evaluation.
extern bool simVirtualBuild;
inline bool simVirtual() { return simVirtualBuild; }
void simSelectBuild(bool isVirtual);

// Splits the source path (slot 5) into the directory part and base name.
void simSplitSource(const char* sourcePath);
// <dir><base><ext>, from the split of the source path (slot 5): the
// simulator's own files.
std::string simFileName(const char* ext);
// A file the compiler writes for this source, named as the compiler names
// it: after the source, or after a name such as the design's, in the
// source's directory. The absolute file and the JEDEC file.
std::string simCompiledName(const char* ext);
std::string simCompiledName(const std::string& name, const char* ext);
const std::string& simDirectory();
const std::string& simBaseName();

// The options and names of the run cleared (the build switch stays).
void simResetRun();
