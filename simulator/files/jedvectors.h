// Test vectors written into the design's JEDEC file (option j): a pin list,
// one V field per simulated vector, the vector count and a new transmission
// checksum. The vectors go to a copy of the run's own (<dir>tmpkest<pid>-<n>.im)
// while the run lasts; the JEDEC file itself is replaced only by a complete
// new file.
#pragma once

#include <cstdint>
#include <string>

struct DeviceRecord;

void jedReset();  // what a run left unfinished is removed

// The JEDEC file's name, as pass C names it: <dir><design>.jed, or after
// the source with option n.
std::string jedFileName(const std::string& design);

// Before the input is parsed: the pin array with the device's power pins,
// the copy of the JEDEC file without its earlier P, V and QV fields, and
// the P field.
void jedPrepare(const DeviceRecord& device, const std::string& design);
// The pin marks of the set-up made again, the power-pin check with them
// (a later ORDER of the virtual build). Nothing before jedPrepare.
void jedResetPins();
// The V field of the vector just simulated: each ORDER column's pin shows
// the column's simulated value in the sense ORDER wrote it (0 and 1 as
// they are while the vector preloads registers); every other pin its
// set-up mark.
void jedVectorRecord(bool preloadVector = false);
// The JEDEC file rewritten from the copy with the QV field and the
// transmission checksum; the copy is deleted.
void jedFinish();
// The fatal path: the copy and an unfinished new file are closed and
// removed, the JEDEC file stays as it was.
void jedAbandon();
// The copy's name, once jedPrepare made it.
const std::string& jedTemporaryName();

// The vectors recorded so far.
uint32_t jedVectorCount();
// The 16-bit transmission checksum of a text from STX on (a newline counts
// as its CR and LF).
uint16_t jedChecksum(const std::string& text);
