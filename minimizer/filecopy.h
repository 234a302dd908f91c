// The copy of VM<id> to VC<id>: the two streams, section heads copied byte
// for byte, term records read into frames and written back, the markers,
// the finish and the pass-through rename. Every short read is fatal 11 with
// the VM name, every failed write fatal 5 with the VC name.
#pragma once

#include <string>

#include "termframe.h"

void cpyReset();

// Builds the VM name from the job id and opens it "rb" (fatal 1).
void cpyOpenInput();
// Builds the VC name and creates it "wb" (fatal 1).
void cpyOpenOutput();
// Reads a section header and its texts into the header buffer (fatal 3 on a
// magic other than 12222).
void cpyReadHeader();
// Back to the start of VM<id>, after the first header was looked at.
void cpyRewindInput();
// Reads a header and writes it, its texts and its symbol entries unchanged;
// slot 4 becomes the header's device part. Counts the section.
void cpyCopySectionHead();
// A record into frame: 1, or 0 at the end of a section, -1 at the end of
// the file (the marker is not kept).
enum { cpyEndOfFile = -1, cpyEndOfSection = 0, cpyRecord = 1 };
int cpyReadRecord(TermFrame& frame);
void cpyWriteRecord(const TermFrame& frame);
void cpyWriteMarker(uint16_t flags);
// Closes VM, flushes and closes VC, deletes VM<id>.
void cpyFinish();
// VM<id> becomes VC<id> by a rename; a failure deletes VC<id> and tries
// once more, then is a counted error 1 with the VC name.
void cpyPassThrough();

// The first header read: its `fmt` and the number of section heads copied.
bool cpyNoMinimizing();
int cpySectionCount();
const std::string& cpyInputName();
const std::string& cpyOutputName();

// The fatal path: VM<id> and, once it was named, VC<id> are deleted.
void tmpRemoveInput();
void tmpRemoveOutput();
