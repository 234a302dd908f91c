// Pass A's driver: the entry VornaProc, the main sequence, the option
// letters, the per-call reset and the source's open and close.
#pragma once

#include <string>

struct PassAOptions {
    bool listing = false;
    bool qForm = false;
    bool oneHot = false;
    bool yFlag = false;
    int minLevel = 1;   // default minimization level, 0 to 4
    int demorgan = 0;   // default DeMorgan level, 0 to 2
    std::string qName;  // <base>.pld for the file(line) form
};
extern PassAOptions vaOptions;

int passOptions(const char* letters);
// Opens VA<id>, parses it to its end, closes and deletes it.
void prsParseSource(char* jobId);
void prsCloseSource();
// The temporary names of this call, once built from the job id.
const std::string& prsSourceName();
const std::string& prsOutputName();
