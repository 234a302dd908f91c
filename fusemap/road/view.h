// What a writer of pass C writes from, handed to it by the driver: the
// section and its device, the section's fuse map, the options of the call,
// the time the call started and the names of its files. A writer reads it
// and changes none of it.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>

#include "fusemap.h"
#include "section.h"

struct WriterView {
    const SectionContext& sec;
    const LibraryContext& lib;
    const FuseState& map;         // the fuse map, built by the driver before a writer of it
    const PassCOptions& options;  // the option letters and the FORMAT letters
    std::time_t started = 0;      // the "Created" time of every header
    std::string source;           // the source path (argument slot 5)
    std::string toolDir;          // the tool directory (slot 1)
    std::string serial;           // the serial text (slot 7)

    const DeviceRecord& device() const { return lib.device; }
    // The map holds this section's build: never the map of an earlier one.
    bool mapBuilt() const { return sec.fuseMapBuilt && map.built; }
    std::span<const uint8_t> fuseBytes() const { return fuseBytesOf(map); }
    // <dir><base><ext>: beside the source, after its base name.
    std::string besideSource(const char* ext) const;
    // A download file, named as the JEDEC file: after the source with
    // option n, else after the design name ("no_name" gives warning 9 first).
    std::string downloadName(const char* ext) const;
};
