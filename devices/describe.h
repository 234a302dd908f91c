// Device descriptions: the text files in devices/ that name every field of
// every record of a device, read into the records the library file holds.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library.h"

struct DescDevice {
    std::string file;
    int line = 0;                  // of its "device:" line
    std::string like;              // the device it starts from, or empty
    LibraryDirEntry entry;         // part and flags; size and offset are the builder's
    GeneralRecord general;
    std::vector<bool> generalGiven = std::vector<bool>(libGeneralLayout.fields.size());
    std::vector<ExtensionRecord> extensions;
    std::vector<FitterExtRecord> fitterExts;
    std::vector<InputRecord> inputs;
    std::vector<CellRecord> cells;
    std::vector<FormatOp> formatOps;
    std::vector<FuseRange> fuseRanges;
    std::vector<ConnectionRecord> connections;
    std::vector<FitterArgRecord> fitterArgs;
    std::vector<VariantRecord> variants;
    std::array<bool, libSegmentCount> tableGiven{};  // tables of its own, not lent by like
};

struct DescLibrary {
    LibraryHeader header{libMagic, 0, "", ""};
    bool headerGiven = false;
    std::vector<DescDevice> devices;
};

// Reads one description text into lib. False with "file:line: reason".
bool descParse(std::string_view text, const std::string& file, DescLibrary& lib, std::string& error);
bool descParseFile(const std::string& path, DescLibrary& lib, std::string& error);
// Completes the devices that start from another ("like") and checks what
// concerns the whole library: names, the directory's bound, record 0 of the
// cell and input tables, table sizes.
bool descResolve(DescLibrary& lib, std::string& error);

// The extension codes of the design language by name (code columns take them).
int descCodeOf(std::string_view name);  // -1 when the name is not one

// Calls f(segment, layout, table) for every table of a device.
template <class Dev, class Fn>
void descForEachTable(Dev& d, Fn&& f) {
    f(segExtension, libExtensionLayout, d.extensions);
    f(segFitterExt, libFitterExtLayout, d.fitterExts);
    f(segInput, libInputLayout, d.inputs);
    f(segCell, libCellLayout, d.cells);
    f(segFormatOp, libFormatOpLayout, d.formatOps);
    f(segFuseRange, libFuseRangeLayout, d.fuseRanges);
    f(segConnection, libConnectionLayout, d.connections);
    f(segFitterArg, libFitterArgLayout, d.fitterArgs);
    f(segVariant, libVariantLayout, d.variants);
}
