// Devices of a library file for the tests that build sections on their
// cells: the record read whole, and a cell or an input record found by its
// pin.
#pragma once

#include "library.h"

// The device's record; empty when the file or the device is missing.
inline DeviceRecord libraryDevice(const char* path, const char* name) {
    LibraryContext ctx;
    DeviceRecord d;
    if (libOpen(1, path, ctx) == 0 && libFindDevice(name, ctx) == 1 && libReadDevice(ctx) == 1) d = ctx.device;
    libClose(ctx);
    return d;
}

// The cell of the pin of the type (and of the polarity, unless -1); -1 when
// the device has none.
inline int cellOf(const DeviceRecord& d, int pin, int type, int pol = -1) {
    for (size_t i = 1; i < d.cells.size(); ++i)
        if (d.cells[i].pin == pin && d.cells[i].type == type && (pol < 0 || d.cells[i].pol == pol)) return int(i);
    return -1;
}

// The input record of the pin (and of the selection key, unless -1); -1
// when the device has none.
inline int inputOf(const DeviceRecord& d, int pin, int selkey = -1) {
    for (size_t i = 1; i < d.inputs.size(); ++i)
        if (d.inputs[i].pin == pin && (selkey < 0 || d.inputs[i].selkey == selkey)) return int(i);
    return -1;
}
