// Pass M's driver: the entry's main routine, the option letters, the
// per-call reset, the listing, the device and the two ways of handing the
// term records to the minimizer (one record at a time, or every record of a
// level and section together).
#pragma once

struct PassMOptions {
    bool listingOn = false;   // l
    bool recordMode = false;  // r: one record at a time whatever the device
    bool jointMode = false;   // k s
    bool quickForm = false;   // q
};
extern PassMOptions vmOptions;

int passOptions(const char* letters);
// The device of the first section: its architecture chooses the path.
int drvArchitecture();
// True when the records of a section are minimized together.
bool drvJointPath();

struct LibraryContext;
// Reads the device record of the entry the context found; a record that
// cannot be read ends the pass with fatal 8 naming the entry. The driver's
// own load goes through the shared reader, which names the device asked for.
void drvReadDeviceRecord(LibraryContext& ctx);
