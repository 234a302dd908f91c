// Pass M: copies VM<id> to VC<id> section by section, rewriting the body of
// every record of level 2 to 4 with its minimized cover, either one record
// at a time or all records of one level and section together; renames VM
// to VC when the first header says no output needs minimizing.
#include "driver.h"

#include <cstdio>
#include <list>
#include <memory>
#include <vector>

#include "errors.h"
#include "filecopy.h"
#include "files.h"
#include "library.h"
#include "listing.h"
#include "cubes/memnodes.h"
#include "loop/messages.h"
#include "loop/minimize.h"
#include "output.h"
#include "pass.h"
#include "paths.h"

PassMOptions vmOptions;

namespace {

constexpr int codeOutOfMemory = vmOutOfMemory;

struct DriverState {
    FILE* listing = nullptr;
    std::unique_ptr<LibraryContext> device;
    int arch = 0;
    bool joint = false;
    // Copies of the records on their way through a run, in file order.
    std::list<TermFrame> workList;
};
DriverState drv;

void cleanup() {
    drv.listing = nullptr;  // closed with every other stream
    tmpRemoveInput();
    tmpRemoveOutput();
}

int option(char letter, const char* rest) {
    switch (letter) {
    case 'k':
        if (*rest == 's') vmOptions.jointMode = true;
        return 1;
    case 'l': vmOptions.listingOn = true; return 0;
    case 'q':
        vmOptions.quickForm = true;
        errSetQForm(true, "");
        return 0;
    case 'r': vmOptions.recordMode = true; return 0;
    case 'v': wpSetMode(1); return 2;
    case 'z': return 1;
    default: return 0;
    }
}

// The listing after the source, opened for appending; failing, a counted
// error and no listing.
void openListing() {
    const std::string source = passArg(argSourcePath) ? passArg(argSourcePath) : "";
    const std::string path = pathMakeName(pathDirPart(source), source, ".lst");
    drv.listing = lstOpenListing(path, true);
    if (drv.listing) {
        std::fputs("\n", drv.listing);
        return;
    }
    vmOptions.listingOn = false;
    errReport(vmCannotOpen, path.c_str());
}

void closeListing() {
    // As before the listing was a copy of the job's, a write error here
    // is not one of the pass.
    if (drv.listing) lstCloseListing();
    errSetListing(nullptr);
    drv.listing = nullptr;
    vmOptions.listingOn = false;
}

void openDevice() {
    drv.device = std::make_unique<LibraryContext>();
    libClear(*drv.device);
    libOpenDevice(*drv.device, passArg(argDeviceName));
    drv.arch = drv.device->device.general.arch;
}

}  // namespace

void drvReadDeviceRecord(LibraryContext& ctx) {
    if (!libReadDevice(ctx)) errFatal(vmBadLibrary, ctx.entry.part.c_str());
}

namespace {

// A level beyond 4 is a record no pass writes.
void checkLevel(const TermFrame& record) {
    if ((record.header.fflags & tfMinMask) > 4) vmInternal(vmUnknownLevel);
}

bool minimizable(const TermFrame& record, int level) {
    return (record.header.fflags & tfMinMask) == level && record.header.cnt > 0;
}

// The next record: the one just run again while its second row group waits,
// else the next from VM<id>.
int nextRecord(TermFrame& record, bool again) { return again ? cpyRecord : cpyReadRecord(record); }

void sectionEnd() {
    cpyWriteMarker(tfEndOfSection);
    cpyCopySectionHead();
}

// One record at a time: levels 0 and 1 and records without rows go out as
// read; a record of level 2 to 4 is copied onto workList, minimized alone,
// written and its memory swept.
void recordPath() {
    TermFrame record;
    bool again = false;
    for (;;) {
        const int got = nextRecord(record, again);
        if (got == cpyEndOfFile) return;
        if (got == cpyEndOfSection) {
            sectionEnd();
            continue;
        }
        const int level = record.header.fflags & tfMinMask;
        if (level <= 1 || record.header.cnt == 0) {
            cpyWriteRecord(record);
            continue;
        }
        checkLevel(record);
        minResetRun();
        const bool second = again;
        if (!second) drv.workList.push_back(record);
        TermFrame* run[] = {&drv.workList.back()};
        minimizeRun(run, level);
        again = !second && minSecondGroupPending();
        if (!again) {
            cpyWriteRecord(drv.workList.front());
            drv.workList.pop_front();
        }
        memFreeAll();
    }
}

// Every record of a section onto workList; one run per level 2, 3 and 4
// over the records of that level; then all of them out in file order.
void jointPath() {
    for (;;) {
        int got;
        TermFrame record;
        while ((got = cpyReadRecord(record)) == cpyRecord) {
            if (record.header.cnt > 0) checkLevel(record);
            drv.workList.push_back(std::move(record));
            record = TermFrame{};
        }
        for (int level = 2; level <= 4; ++level) {
            std::vector<TermFrame*> run;
            for (TermFrame& r : drv.workList)
                if (minimizable(r, level)) run.push_back(&r);
            if (run.empty()) continue;
            minResetRun();
            minimizeRun(run, level);
            // A record with two row groups alone in its level: its second group.
            if (minSecondGroupPending()) {
                minResetRun();
                minimizeRun(run, level);
            }
        }
        for (const TermFrame& r : drv.workList) cpyWriteRecord(r);
        drv.workList.clear();
        memFreeAll();
        if (got == cpyEndOfFile) return;
        sectionEnd();
    }
}

// Start: VM<id> opened and its first header read; no minimizing asked for
// means the rename and nothing else.
bool start() {
    cpyOpenInput();
    cpyReadHeader();
    if (cpyNoMinimizing()) {
        cpyPassThrough();
        return false;
    }
    cpyRewindInput();
    cpyOpenOutput();
    cpyCopySectionHead();
    return true;
}

void drive() {
    if (!start()) return;
    memInit();
    openDevice();
    drv.joint = (drv.arch == 3 || drv.arch == 5 || vmOptions.jointMode) && !vmOptions.recordMode;
    if (drv.joint)
        jointPath();
    else
        recordPath();
    cpyWriteMarker(tfEndOfFile);
    cpyFinish();
}

// Nothing of a call outlives it: the registry's blocks, the records and
// the device go back to the heap, after a fatal error as well.
void release() {
    memFreeAll();
    drv = DriverState{};
}

}  // namespace

PassInfo thePass = {PassKind::M, "vm", vmMessages, vmMessageCount, codeOutOfMemory, 0, "VORNM", cleanup, nullptr, nullptr};

int passOptions(const char* letters) {
    passScanOptions(letters, option, false);  // pass A has named the upper-case letters
    return 0;
}

int drvArchitecture() { return drv.arch; }
bool drvJointPath() { return drv.joint; }

void passReset() {
    wpClearLine();
    vmOptions = PassMOptions{};
    release();
    cpyReset();
    minResetCall();
}

int passMain(int argc, char** argv) {
    (void)argc;  // the vector ends at its null entry, whatever the count says
    errProgressStart();
    passCopyArgs(argv);
    passOptions(passArg(argOptions));
    if (vmOptions.listingOn) openListing();
    drive();
    if (vmOptions.listingOn) closeListing();
    errProgressEnd();
    if (errCount() != 0) errFatal(-1, nullptr);
    return 0;
}

extern "C" __attribute__((visibility("default"))) int VornmProc(HWND listWnd, HWND statusWnd, int argc, char** argv) {
    const int result = passEntry(listWnd, statusWnd, argc, argv, false, nullptr);
    release();
    return result;
}
