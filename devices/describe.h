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
    DeviceRecord record;           // its general record and tables (not its segments)
    std::vector<bool> generalGiven = std::vector<bool>(libGeneralLayout.fields.size());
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
