// tfdump: prints a term-frame file (VM<id>, VC<id> or an absolute file) as
// readable text: per section the header fields and texts, every symbol
// entry field, and each frame's header with its rows as bit strings.
#include <cstdio>
#include <string>

#include "termframe.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tfdump FILE\n");
        return 2;
    }
    TfContents contents;
    std::string error;
    const bool complete = tfReadPath(argv[1], &contents, &error);
    std::fputs(tfFormatText(contents).c_str(), stdout);
    if (!complete) {
        std::fprintf(stderr, "tfdump: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
