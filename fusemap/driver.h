// Pass C's driver: the entry VorncProc, the main sequence, the option
// letters, the run over the sections of VC<id> and the order of a section's
// steps and outputs, the download-format check and the clean-up.
#pragma once

#include <ctime>
#include <string>

#include "road/section.h"
#include "road/view.h"

int passOptions(const char* letters);
// FORMAT letters of the section header: h, i and j add their options.
void drvFormatLetters(const std::string& fmt);
// The device families and the routing-table choice by the device name.
DeviceFamily drvFamilies(const std::string& part);

enum class Download { jedec, hl, asciiHex, other };
// 1 when the device's `dlfmt` allows the kind, else 0 with warning 7.
int drvCheckDownload(Download kind, const LibraryContext& lib);

void drvRun();
// 0 after an end-of-section marker, -1 after the end-of-file marker.
int drvSection();

// VC<id> and the declarations file; the .abs file once its name is set.
void tmpRemoveInput();
void tmpRemoveOutput();

// What the writers write from: the current section of the call, its fuse
// map, the options, the start time and the names of the files.
WriterView drvView();

// The time the main routine started; tests fix the clock.
std::time_t drvStartTime();
void drvSetClock(std::time_t (*clock)());
