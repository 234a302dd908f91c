// The listing of pass A. A page holds 54 lines, counted as the source line
// number plus the lines messages added; every page starts with a header
// naming the source, the page and the creation time.
#include "listfile.h"

#include <cstring>
#include <ctime>

#include "errors.h"
#include "files.h"
#include "listing.h"
#include "options.h"
#include "output.h"
#include "pass.h"
#include "paths.h"
#include "source.h"

namespace {

constexpr int codeCouldNotOpen = 1;
constexpr int codeDiskWrite = 17;

// extra is added to the source line number in the page-break test. flushing keeps lstCountLine
// from counting message lines that lstSourceLine has already counted.
struct ListState {
    FILE* stream = nullptr;
    std::string name;
    int page = 0;
    std::string created;
    int extra = 0;          // lines that messages added
    bool flushing = false;  // the queue of a line is being printed
    bool quiet = false;
};
ListState lst;

// An absent source path yields an empty string.
std::string sourcePath() {
    const char* s = passArg(argSourcePath);
    return s ? s : "";
}

// quiet suppresses fatal 17, so a write failure during the fatal path does not raise it again.
void flushOrFail() {
    if (!lst.stream) return;
    if ((std::fflush(lst.stream) != 0 || std::ferror(lst.stream)) && !lst.quiet)
        errFatal(codeDiskWrite, lst.name.c_str());
}

}  // namespace

void lstPagesReset() { lst = ListState{}; }
bool lstOn() { return lst.stream != nullptr; }
FILE* lstStream() { return lst.stream; }
void lstSetQuiet(bool on) { lst.quiet = on; }

// Weekday, month, day right-aligned in three columns, hh:mm:ss and year; % 7 and % 12 keep the
// table indices in range. localtime_r is the POSIX form.
std::string lstDateText(long long when) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = static_cast<std::time_t>(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[tm.tm_wday % 7], months[tm.tm_mon % 12],
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
    return buf;
}

// The stamp is taken once, so every page header carries the same creation time. A failed open is
// fatal 1.
void lstCreate() {
    std::string src = sourcePath();
    std::string name = pathMakeName(pathDirPart(src), src, ".lst");
    FILE* f = lstOpenListing(name, false);
    if (!f) errFatal(codeCouldNotOpen, name.c_str());
    lst.stream = f;
    lst.name = name;
    lst.page = 1;
    lst.created = lstDateText(static_cast<long long>(std::time(nullptr)));
    lstPageHeader();
}

void lstPageHeader() {
    if (!lst.stream) return;
    // Pages after the first begin with a form feed.
    if (lst.page >= 2) wpMsgFprintf(lst.stream, "\f\n");
    std::string base;
    pathSplit(sourcePath(), nullptr, &base, nullptr);
    wpMsgFprintf(lst.stream, "LISTING FOR LOGIC DESCRIPTION FILE: %s%s", base.c_str(), ".pld");
    // Pads before "Page": a base name of 3 characters gives 72 - 46 = 26 blanks, and one of 29
    // characters or more gives none.
    int blanks = 72 - (static_cast<int>(base.size()) + 43);
    if (blanks > 0) wpMsgFprintf(lst.stream, "%*s", blanks, "");
    wpMsgFprintf(lst.stream, "Page %d\n\n", lst.page++);
    wpMsgFprintf(lst.stream, "Created %s\n\n", lst.created.c_str());
    flushOrFail();
}

void lstSourceLine(char* line) {
    InputFrame* f = srcFrame();
    if (!f) return;
    line[f->column] = '\0';
    const int queued = errQueued();
    if (lst.stream) {
        if (queued > 0) lst.extra += queued + 1;
        if ((static_cast<long long>(f->line) + lst.extra) % lstPageLength == 0) lstPageHeader();
        wpMsgFprintf(lst.stream, "%3d:%s\n", static_cast<int>(f->line), line);
    }
    // The queued messages go to stdout, after the echo unless option q is set, and to the listing.
    // flushing is set around the flush because these lines were already counted above.
    if (queued > 0) {
        if (!vaOptions.qForm) wpMsgFprintf(stdout, "%3d:%s\n", static_cast<int>(f->line), line);
        lst.flushing = true;
        errFlushQueue(stdout);
        if (lst.stream) errFlushQueue(lst.stream);
        lst.flushing = false;
    }
    // The queue is cleared and the position moves to column 0 of the next line whether or not a
    // listing is open.
    errQueueClear();
    flushOrFail();
    f->column = 0;
    ++f->line;
    errSetLine(static_cast<int>(f->line));
    errSetColumn(0);
}

void lstCountLine() {
    if (!lst.flushing) ++lst.extra;
}

// The stream is cleared first, so lstOn reports false and the header and line writers skip the
// listing even when the close fails.
void lstFinish() {
    if (!lst.stream) return;
    lst.stream = nullptr;
    if (!lstCloseListing()) errFatal(codeDiskWrite, lst.name.c_str());
}
