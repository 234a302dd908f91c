// Fuzz target of the term-frame reader: every input is read as a VM, VC or
// absolute file and rendered as text; a file read to its end marker is
// written back and must read back to the same text. With VORN_TF_SEEDS set
// to a directory, the hand-built test files are written there first as
// the seed corpus.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "termframe.h"
#include "tfsamples.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("VORN_TF_SEEDS")) {
        for (const TfSample& s : tfSamples()) {
            std::ofstream out(std::string(dir) + "/" + s.name, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TfContents contents;
    std::string error;
    const bool complete = tfReadFile({data, size}, &contents, &error);
    const std::string text = tfFormatText(contents);
    if (!complete) return 0;
    const std::vector<uint8_t> again = tfSampleFile(contents);
    TfContents reread;
    if (!tfReadFile(again, &reread, &error) || tfFormatText(reread) != text) {
        std::fprintf(stderr, "written back, the file reads otherwise: %s\n", error.c_str());
        std::abort();
    }
    return 0;
}
