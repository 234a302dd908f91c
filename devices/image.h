// The library file image: the bytes of vorn.dl built from descriptions, its
// writing in one piece, and the dump that prints a library file back as text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "describe.h"

// Header, directory (one entry per device and a closing entry of zeros),
// then the device records: 13 segment descriptors, the general record and
// the tables in segment order. False with the reason when a number does not
// fit the format.
bool imgBuild(const DescLibrary& lib, std::vector<uint8_t>& bytes, std::string& error);
// The bytes of one device record.
std::vector<uint8_t> imgDeviceRecord(const DescDevice& device);
// Writes the file through a temporary beside it, so a failure leaves no
// partial file and an earlier file stays as it was.
bool imgWrite(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// Prints the library through the passes' reader: header, directory entries,
// and for every loadable device its segments, general record and tables.
// Returns 0, or 1 when the file cannot be read as a library.
int imgDump(const char* path, FILE* out);
// Prints every record type with its fields: offset, width, name, readers.
void imgFields(FILE* out);
