// Pass A's driver: the entry VornaProc, the main sequence, the option
// letters, the per-call reset and the source's open and close.
#pragma once

#include <string>

#include "reader/options.h"

int passOptions(const char* letters);
// Opens VA<id>, parses it to its end, closes and deletes it.
void prsParseSource(char* jobId);
void prsCloseSource();
// The temporary names of this call, once built from the job id.
const std::string& prsSourceName();
const std::string& prsOutputName();
