// Test vectors written into the design's JEDEC file (option j): a pin list,
// one V field per simulated vector, the vector count and a new transmission
// checksum. The vectors go to a copy of the run's own (<dir>tmpkest<pid>-<n>.im)
// while the run lasts; the JEDEC file itself is replaced only by a complete
// new file, at the run's commit (simCommitOutputs).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "files.h"

struct DeviceRecord;

void jedReset();  // what a run left unfinished is removed

// The JEDEC file's name, as pass C names it: <dir><design>.jed, or after
// the source with option n.
std::string jedFileName(const std::string& design);

// What the JEDEC file must hold to receive the vectors: the design, device
// and fuse map of the absolute file (its first section).
struct JedecExpected {
    uint16_t mapKind = 0;  // pfMap...: what the absolute file says of its map
    std::string part;      // the device
    std::string name;      // the Name text (the first header text)
    uint32_t nfuses = 0;
    uint16_t fuseSum = 0;  // the JEDEC fuse checksum
    uint32_t fuseCrc = 0;
};
// Before jedPrepare: the file is compared with it as it is read, and the
// vectors go into it only when it matches. Without it the contents are not
// compared (the file is still checked to be unchanged at the end).
void jedExpect(const JedecExpected& expected);

// Before jedPrepare: pins that no ORDER column names but that the
// simulation took at a level (pin, '0' or '1'); their V field characters.
void jedAssumePins(std::vector<std::pair<int, char>> levels);

// Before the input is parsed: the pin array with the device's power pins,
// the copy of the JEDEC file without its earlier P, V and QV fields, and
// the P field. The file's identity is noted as it is read.
void jedPrepare(const DeviceRecord& device, const std::string& design);
// The pin marks of the set-up made again, the power-pin check with them
// (a later ORDER of the virtual build). Nothing before jedPrepare.
void jedResetPins();
// The V field of the vector just simulated: each ORDER column's pin shows
// the column's simulated value as the pin's level (a register's preload
// value is one as written), X where the simulation refused the test value
// (message 21); every other pin its set-up mark.
void jedVectorRecord();
// The new JEDEC file written from the copy with the QV field and the
// transmission checksum, beside the file under a name of the run's own,
// where it waits for the commit; from here the run holds the file's lock.
// A file that is not the design's, or that is no longer the file that was
// read (another compile or run replaced or changed it meanwhile), is left
// as it is: fatal 4 names it and says why.
void jedFinish();
// The new file waiting for the commit and the name it replaces; false when
// none waits.
bool jedReplacement(FileRename* replacement);
// After the commit renamed it: the copy is deleted and the lock let go.
void jedReplaced();
// The fatal path (and a commit that failed): the copy and the new file are
// closed and removed, the lock let go, the JEDEC file stays as it was.
void jedAbandon();
// The copy's name, once jedPrepare made it.
const std::string& jedTemporaryName();

// The vectors recorded so far.
uint32_t jedVectorCount();
// The 16-bit transmission checksum of a text from STX on (a newline counts
// as its CR and LF).
uint16_t jedChecksum(const std::string& text);
