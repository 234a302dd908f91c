// The writers' file handling.
#include "outfile.h"

#include "errors.h"
#include "files.h"
#include "messages.h"
#include "pass.h"

void outWriteFile(const std::string& name, const std::function<void(FILE*)>& write) {
    FILE* f = fileOpen(name, "wt");
    // Raised before the try, so a file that never opened is not removed.
    if (!f) errFatal(vcmsg::couldNotOpen, name.c_str());
    try {
        write(f);
        // Flushing first lets a failed buffered write count, not only a failing close.
        const bool failed = std::fflush(f) != 0 || std::ferror(f);
        if (fileClose(f) != 0 || failed) errFatal(vcmsg::diskWrite, name.c_str());
    } catch (const PassFatal&) {
        if (fileIsOpen(f)) fileClose(f);
        fileRemoveOutput(name);
        throw;
    }
}

void outCloseStream(FILE*& stream, const std::string& name) {
    FILE* f = stream;
    if (!f) return;
    // Cleared before any check, so a fatal error leaves no stale handle behind.
    stream = nullptr;
    bool failed = std::fflush(f) != 0 || std::ferror(f);
    if (fileClose(f) != 0) failed = true;
    if (failed) errFatal(vcmsg::diskWrite, name.c_str());
}
