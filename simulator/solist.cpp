// The listings of a run and the end of each input line.
#include "solist.h"

#include <string>

#include "driver.h"
#include "errors.h"
#include "files.h"
#include "messages.h"
#include "output.h"
#include "source.h"

namespace {

// Both listing streams, with the names they were created under so that a failed close can name its
// file.
struct ListingState {
    FILE* so = nullptr;
    FILE* wo = nullptr;
    std::string soName, woName;
};
ListingState lst;

FILE* create(const std::string& name) {
    FILE* f = fileOpen(name, "wt");
    if (!f) errFatal(smOpen, name.c_str());
    return f;
}

// The stream is cleared before closing, so a second call returns at once; flush and error flag are
// read first, and the fatal error comes only after the file is closed.
void finish(FILE*& stream, const std::string& name) {
    if (!stream) return;
    FILE* f = stream;
    stream = nullptr;
    const bool bad = std::fflush(f) != 0 || std::ferror(f);
    fileClose(f);
    if (bad) errFatal(smWrite, name.c_str());
}

}  // namespace

void lstListingsReset() { lst = ListingState{}; }

void lstOpenListing() {
    lst.soName = simFileName(".so");
    lst.woName = simFileName(".wo");
    lst.so = create(lst.soName);
    lst.wo = create(lst.woName);
    std::fputs("#WAVEFORM\n", lst.wo);
}

void lstCloseListings() {
    finish(lst.so, lst.soName);
    finish(lst.wo, lst.woName);
}

FILE* lstSo() { return lst.so && fileIsOpen(lst.so) ? lst.so : nullptr; }
FILE* lstWo() { return lst.wo && fileIsOpen(lst.wo) ? lst.wo : nullptr; }

void lstEndOfLine() {
    if (!srcIsOpen()) return;
    // The line is printed with its number ahead of its queued messages; clearing the queue keeps
    // them from reappearing under the next line.
    if (errQueued() > 0) {
        wpMsgFprintf(stdout, "%4u: %s\n", srcLine(), srcLineText().c_str());
        errFlushQueue(stdout);
        errQueueClear();
    }
    srcNextLine();
}
