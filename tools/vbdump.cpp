// vbdump: prints an intermediate file VB<id> as readable text: the header
// fields and texts of each design block, its symbols with their fields, and
// each equation as its token stream.
#include <cstdio>
#include <string>

#include "output/vbfile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vbdump VBFILE\n");
        return 2;
    }
    VbContents contents;
    std::string error;
    const bool complete = vbReadPath(argv[1], &contents, &error);
    std::fputs(vbFormatText(contents).c_str(), stdout);
    if (!complete) {
        std::fprintf(stderr, "vbdump: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
